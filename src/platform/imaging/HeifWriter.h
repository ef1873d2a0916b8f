#pragma once

#include "platform/imaging/FileImageEncoderError.h"
#include "platform/imaging/MetadataTransfer.h"

#include <QByteArray>
#include <QImage>

#include <optional>
#include <variant>

// HEIC encoding through libheif's HEVC encoder (x265), with the EXIF and XMP
// blocks and colour profile of the source.
namespace HeifWriter {

bool hasEncoder();

// `quality` is a fraction of 1. Fails with code 3 when no HEVC encoder is
// available or the encoder refuses the image.
std::variant<QByteArray, FileImageEncoderError> encode(const QImage &image, double quality,
                                                       const MetadataTransfer::Blocks &metadata);

} // namespace HeifWriter
