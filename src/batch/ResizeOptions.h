#pragma once

#include "models/FileItem.h"
#include "models/ImageFormat.h"
#include "models/ResizePreset.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The pure rules behind the resize sheet's options: reading the size field,
// which preset a size text stands for, the quality as a percentage and the
// images a selection holds.
namespace ResizeOptions {

// An optional "+" or "-" and one or more ASCII digits, nothing else (no
// blanks), within a signed 64-bit integer; otherwise absent.
std::optional<qint64> parseMaxSize(const QString &text);
// The first preset with a width equal to the text's number; absent when the
// text is no number or no preset has that width.
std::optional<ResizePreset> presetForSize(const QString &text);
// The presets the sheet offers: every preset with a width, in list order.
QList<ResizePreset> offeredPresets();
// "85%": the quality times 100, the fraction dropped.
QString qualityText(double quality);
// The photo and RAW files of a selection, in natural name order (a set has
// no order of its own; one stable order serves the list, the run and "first").
QList<FileItem> selectedImageFiles(const QSet<FileItem> &selection);
// "1 image selected", "12 images selected".
QString imageCountText(qsizetype count);

} // namespace ResizeOptions
