#include "services/ThumbnailLoader.h"
#include "utilities/ContinueOn.h"

#include "services/ThumbnailService.h"

ThumbnailLoader::ThumbnailLoader(QObject *parent) : QObject(parent) {}

void ThumbnailLoader::load(const QString &path, ThumbnailService &service)
{
    cancel();
    const quint64 generation = m_generation;
    m_loading = true;
    // The continuation runs on the UI thread and is dropped when the loader is
    // gone; the generation check silences superseded loads.
    continueOn(service.thumbnail(path), this, [this, generation](const std::optional<QImage> &image) {
        if (generation != m_generation)
            return;
        m_loading = false;
        m_thumbnail = image.value_or(QImage());
        Q_EMIT thumbnailChanged(m_thumbnail);
    });
}

void ThumbnailLoader::cancel()
{
    ++m_generation;
    m_loading = false;
}
