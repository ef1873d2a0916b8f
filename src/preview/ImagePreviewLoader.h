#pragma once

#include "preview/LatestJobWorker.h"
#include "preview/PreviewImage.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class PreviewImageCache;
class ThumbnailService;

// Loads the one full-size picture a preview view shows. Each preview view
// owns one loader for as long as it lives.
//
// Phases and threads:
//  - loadImage() runs on the UI thread and only compares paths, looks in the
//    shared picture cache and hands a decode to the loader's worker; the
//    published values change afterwards, from the UI thread's event loop.
//  - the decode (the image layer at full size, then the smaller copies the
//    widgets paint from) runs on the worker, one at a time; a newer request
//    takes back a decode that has not started, and a running one is let
//    finish and then dropped.
//  - every request carries a generation token; a result is published only
//    while its token is still the newest. The token is an atomic, read by
//    the worker and written on the UI thread.
//  - when the full decode gives nothing, the small thumbnail of the
//    thumbnail service is shown instead; when that gives nothing too, the
//    loader ends with no picture and not loading (the views' failure text).
class ImagePreviewLoader : public QObject
{
    Q_OBJECT
public:
    // Decodes a file at full size; a null image when it cannot.
    using Decoder = std::function<QImage(const QString &path)>;

    // `cache` may be null (nothing shared); `decoder` replaces the image
    // layer (tests pass slow or failing fakes).
    explicit ImagePreviewLoader(std::shared_ptr<PreviewImageCache> cache = {}, Decoder decoder = {},
                                QObject *parent = nullptr);
    ~ImagePreviewLoader() override;

    // Shows the picture at `path`; an empty path shows nothing. Returns at once.
    void loadImage(const QString &path, ThumbnailService &thumbnails);

    PreviewImagePtr previewImage() const { return m_previewImage; }
    bool isLoading() const { return m_isLoading; }
    // The path of the most recent load that was started; empty for none.
    QString currentURL() const { return m_currentURL; }

Q_SIGNALS:
    void previewImageChanged();
    void isLoadingChanged();
    void currentURLChanged();
    // After every write of any of the three.
    void changed();

private:
    void finish(quint64 token, const PreviewImagePtr &image, const QString &path, ThumbnailService *thumbnails);
    bool isCurrent(quint64 token) const { return m_token->load() == token; }
    void setPreviewImage(const PreviewImagePtr &image);
    void setLoading(bool loading);
    void setCurrentURL(const QString &path);

    std::shared_ptr<PreviewImageCache> m_cache;
    Decoder m_decoder;
    // Shared with the worker's jobs, which may outlive the loader.
    std::shared_ptr<std::atomic<quint64>> m_token = std::make_shared<std::atomic<quint64>>(0);
    PreviewImagePtr m_previewImage;
    bool m_isLoading = false;
    QString m_currentURL;
    LatestJobWorker m_worker;
};
