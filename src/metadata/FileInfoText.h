#pragma once

#include "models/DisplayItem.h"
#include "models/FileMetadata.h"

#include <QString>

// The texts of the "File Info" sheet that are derived from the item and its
// image facts. Every one-file fact is the primary file's (the single item, or
// the photo file of a pair).
namespace FileInfoText {

// "Folder"; "RAW Image (EXT)"; "Photo (EXT)"; else EXT alone (EXT: the
// extension in capitals, empty when there is none).
QString kindText(const DisplayItem &item);
// A single item: its formatted size, "--" for a folder. A pair: the total,
// " total (", each file's "name: size" joined by ", ", then ")".
QString sizeText(const DisplayItem &item);
// The birth time of the first file, read from the disk now, in the long date
// and medium time style; "--" when the file system has none or the file is gone.
QString fileDateText(const DisplayItem &item);
// The folder holding the primary file.
QString locationText(const DisplayItem &item);
// The type name with its first letter in capitals ("Photo", "Raw", ...).
QString typeBadgeText(FileType type);
// A byte count as the panes show it.
QString byteCountText(qint64 bytes);

// "6000 × 4000 pixels"; empty unless both sides are known.
QString dimensionsText(const FileMetadata &metadata);
QString dateTakenText(const FileMetadata &metadata);
QString apertureText(double fNumber);        // "f/2.8"
QString focalLengthText(double millimetres); // "50 mm"

bool hasCameraFacts(const FileMetadata &metadata);
bool hasExposureFacts(const FileMetadata &metadata);

} // namespace FileInfoText
