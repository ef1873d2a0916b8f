#pragma once

#include "platform/ImageProperties.h"

#include <QImage>
#include <QString>

#include <optional>

// HEIC/HEIF through libheif. Decoding applies libheif's default
// transformations (the container's rotation, mirroring and clean-aperture
// crop), so images come out upright and the EXIF orientation, which in HEIF
// only repeats the container's rotation, is never applied on top.
namespace HeifReader {

void initialize();

// True when the first bytes of the file are an ISO-BMFF "ftyp" box with a
// HEIF brand.
bool hasHeifSignature(const QString &path);

// The thumbnail item when the file has one that is large enough, else the
// primary image decoded and scaled down.
QImage thumbnail(const QString &path, int maxPixelSize);
QImage image(const QString &path, int maxPixelSize);
// The size is the primary image's as shown (after the container's rotation);
// the orientation is therefore always 1.
std::optional<ImageProperties> properties(const QString &path);

} // namespace HeifReader
