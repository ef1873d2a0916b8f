#include "support/LibjpegEncoder.h"

#include <cstdlib>

namespace LibjpegEncoder {

QByteArray encode(const QSize &size, const Settings &settings, const std::function<void(int y, uchar *row)> &fillRow)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = JDIMENSION(size.width());
    info.image_height = JDIMENSION(size.height());
    info.input_components = 4;
    info.in_color_space = settings.colorSpace;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, settings.quality, TRUE);
    info.arith_code = settings.arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    QByteArray row(qsizetype(size.width()) * 4, '\0');
    while (info.next_scanline < info.image_height) {
        fillRow(int(info.next_scanline), reinterpret_cast<uchar *>(row.data()));
        JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(row.data())};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(length));
    std::free(buffer);
    return bytes;
}

} // namespace LibjpegEncoder
