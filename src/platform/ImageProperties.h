#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <optional>

// What the image layer reads from a file without decoding its pixels: the
// stored pixel size and the EXIF facts, each present only when the file has it
// with the expected type (a date stored as a number, or a make stored as a
// number, is left out rather than guessed at).
struct ImageProperties
{
    // Pixel size as stored in the file, before the orientation is applied
    // (a portrait photo shot with the camera turned reports e.g. 6000x4000 and
    // orientation 6). For camera RAW files, the size of the developed image.
    QSize pixelSize;
    // EXIF orientation 1..8 (1 = upright). The loaders apply it themselves;
    // callers need it only to describe the file.
    int orientation = 1;

    std::optional<QString> dateTimeOriginal; // EXIF text, "yyyy:MM:dd HH:mm:ss" when well formed
    std::optional<QList<qint64>> isoSpeedRatings;
    std::optional<double> fNumber;
    std::optional<double> focalLength;  // millimetres
    std::optional<double> exposureTime; // seconds
    std::optional<QString> make;
    std::optional<QString> model;
};
