#pragma once

#include <QList>
#include <QString>

#include <optional>

// The output format of a resize or conversion step. Stored by the case names.
enum class ImageFormat
{
    original,
    jpeg,
    png,
    heic
};

// original, jpeg, png, heic: the order of every format picker.
const QList<ImageFormat> &allImageFormats();
QString imageFormatName(ImageFormat format);
std::optional<ImageFormat> imageFormatFromName(const QString &name);
// "Original", "JPEG", "PNG", "HEIC".
QString imageFormatDisplayName(ImageFormat format);
