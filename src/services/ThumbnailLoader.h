#pragma once

#include <QImage>
#include <QObject>
#include <QString>

class ThumbnailService;

// The per-cell thumbnail holder of the explorer's grid: asks the service for
// one file's thumbnail and publishes it on the thread the loader lives on (the
// UI thread). Each load supersedes the previous one: a superseded or cancelled
// load never publishes, whichever decode finishes last. A load whose file
// cannot be decoded publishes a null image, which clears the one shown.
class ThumbnailLoader : public QObject
{
    Q_OBJECT
public:
    explicit ThumbnailLoader(QObject *parent = nullptr);

    // Cancels the current load, if any, and starts loading `path`. Returns at
    // once; thumbnailChanged follows when the image is ready. The service must
    // outlive the load.
    void load(const QString &path, ThumbnailService &service);
    // Drops the current load; the image shown stays. The decode already
    // started still finishes and is cached for the next request.
    void cancel();

    // The last published image; null at first and after a failed load.
    const QImage &thumbnail() const { return m_thumbnail; }
    bool isLoading() const { return m_loading; }

Q_SIGNALS:
    void thumbnailChanged(const QImage &thumbnail);

private:
    quint64 m_generation = 0; // identifies the current load; bumped by load() and cancel()
    bool m_loading = false;
    QImage m_thumbnail;
};
