/*
 * Loads a preview view's full-size picture: loadImage advances a shared generation token, tries
 * the cache, then queues a decode on the worker and passes its result to finish. loadImage itself
 * changes no published value; it queues those updates, so they land once the event loop runs.
 * finish keeps only a result whose token is still the newest, and falls back to the thumbnail
 * service when the decode gave nothing.
 */
#include "preview/ImagePreviewLoader.h"

#include "preview/PreviewImageCache.h"
#include "services/FileCacheKey.h"
#include "services/ThumbnailService.h"
#include "utilities/ContinueOn.h"

#include <QPromise>

ImagePreviewLoader::ImagePreviewLoader(std::shared_ptr<PreviewImageCache> cache, Decoder decoder, QObject *parent)
    : QObject(parent), m_cache(std::move(cache)), m_decoder(std::move(decoder))
{
}

ImagePreviewLoader::~ImagePreviewLoader()
{
    // A decode still running sees a token that no request carries and drops its result.
    m_token->fetch_add(1);
}

void ImagePreviewLoader::loadImage(const QString &path, ThumbnailService &thumbnails)
{
    // Drops any decode still queued for an earlier request before the early returns below.
    m_worker.cancelPending();

    if (path.isEmpty()) {
        // A new generation also for "nothing": a decode already running for
        // the previous picture must not show it after the view was cleared.
        m_token->fetch_add(1);
        QMetaObject::invokeMethod(
            this,
            [this] {
                setPreviewImage(nullptr);
                setCurrentURL(QString());
                setLoading(false);
            },
            Qt::QueuedConnection);
        return;
    }

    // A picture already shown and finished for this path needs no new load.
    if (m_currentURL == path && m_previewImage && !m_isLoading)
        return;

    // fetch_add gives the old value, so from 5 the counter becomes 6 and this request carries 6.
    const quint64 token = m_token->fetch_add(1) + 1;
    QMetaObject::invokeMethod(
        this,
        [this, path] {
            setCurrentURL(path);
            setLoading(true);
        },
        Qt::QueuedConnection);

    const FileCacheKey key = FileCacheKey::of(path);
    ThumbnailService *thumbnailService = &thumbnails;
    if (m_cache) {
        if (PreviewImagePtr cached = m_cache->find(key)) {
            // A cache hit still goes through a queued finish, after the URL and loading updates
            // queued above.
            QMetaObject::invokeMethod(
                this, [this, token, cached, path, thumbnailService] { finish(token, cached, path, thumbnailService); },
                Qt::QueuedConnection);
            return;
        }
    }

    auto promise = std::make_shared<QPromise<PreviewImagePtr>>();
    QFuture<PreviewImagePtr> future = promise->future();
    promise->start();
    m_worker.submit([tokenRef = m_token, token, path, key, decoder = m_decoder, cache = m_cache, promise] {
        // A job that ends without a result is dropped by the continuation.
        if (tokenRef->load() != token) {
            promise->finish();
            return;
        }
        // The image layer's own decode builds the smaller copies as it goes.
        PreviewImagePtr preview = decoder ? PreviewImage::make(decoder(path)) : PreviewImage::load(path);
        // Checked again after the decode, so a superseded result is neither cached nor delivered.
        if (tokenRef->load() != token) {
            promise->finish();
            return;
        }
        if (preview && cache)
            cache->insert(key, preview);
        promise->addResult(preview);
        promise->finish();
    });
    continueOn(future, this, [this, token, path, thumbnailService](const PreviewImagePtr &image) {
        finish(token, image, path, thumbnailService);
    });
}

void ImagePreviewLoader::finish(quint64 token, const PreviewImagePtr &image, const QString &path,
                                ThumbnailService *thumbnails)
{
    // A newer request or an empty path moved the token on, so this result is stale.
    if (!isCurrent(token))
        return;
    if (image) {
        setPreviewImage(image);
        setLoading(false);
        return;
    }
    // With no full picture, the thumbnail service's image stands in, under the same token check.
    continueOn(thumbnails->thumbnail(path), this, [this, token](const std::optional<QImage> &thumbnail) {
        // A newer load owns isLoading now.
        if (!isCurrent(token))
            return;
        setPreviewImage(thumbnail ? PreviewImage::make(*thumbnail) : nullptr);
        setLoading(false);
    });
}

void ImagePreviewLoader::setPreviewImage(const PreviewImagePtr &image)
{
    m_previewImage = image;
    Q_EMIT previewImageChanged();
    Q_EMIT changed();
}

void ImagePreviewLoader::setLoading(bool loading)
{
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
    Q_EMIT changed();
}

void ImagePreviewLoader::setCurrentURL(const QString &path)
{
    m_currentURL = path;
    Q_EMIT currentURLChanged();
    Q_EMIT changed();
}
