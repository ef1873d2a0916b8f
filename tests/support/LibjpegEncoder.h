#pragma once

#include <QByteArray>
#include <QSize>

#include <cstdio>
#include <functional>
#include <jpeglib.h>

// JPEGs written with libjpeg itself, for what Qt's writer does not make:
// CMYK pictures, arithmetic coding.
namespace LibjpegEncoder {

struct Settings
{
    J_COLOR_SPACE colorSpace = JCS_EXT_BGRX; // of the rows handed in, four samples a pixel
    int quality = 90;
    bool arithmetic = false;
};

// `fillRow(y, row)` writes the size.width() * 4 samples of row y.
QByteArray encode(const QSize &size, const Settings &settings, const std::function<void(int y, uchar *row)> &fillRow);

} // namespace LibjpegEncoder
