#include "platform/imaging/JpegSession.h"

#include "platform/ImageLoader.h"
#include "platform/imaging/DeclaredSize.h"

#include <QFile>

#include <cstring>
#include <jerror.h>

namespace JpegSession {
namespace {

[[noreturn]] void leave(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

// Warnings are not printed. Running out of data shows as the entropy decoder
// meeting the end-of-image marker (the file's own, or the one the source
// feeds once the bytes are gone) while it still needs bits. The source's own
// "premature end of file" is no sign: the decoder reads ahead, so a file that
// lacks only its end marker raises it with every row in hand. A restart
// marker met early is damage within the data, and decoding goes on after it.
void onMessage(j_common_ptr common, int level)
{
    if (level >= 0 || common->is_decompressor == FALSE)
        return;
    auto *errors = reinterpret_cast<ErrorManager *>(common->err);
    const auto *info = reinterpret_cast<j_decompress_ptr>(common);
    const int code = common->err->msg_code;
    const bool ended = code == JWRN_HIT_MARKER && info->unread_marker == 0xD9;
    if (!ended || errors->dataEnded)
        return;
    errors->dataEnded = true;
    errors->endRow = info->input_iMCU_row;
    errors->endScan = info->input_scan_number;
}

quint32 readNumber(const uchar *at, int bytes, bool bigEndian)
{
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= quint32(at[bigEndian ? i : bytes - 1 - i]) << (8 * (bytes - 1 - i));
    return value;
}

// The orientation in one APP1 segment; 1 when it holds none, 0 when broken.
int segmentOrientation(const jpeg_saved_marker_ptr marker)
{
    const uchar *data = marker->data;
    const quint32 length = marker->data_length;
    if (length < 14 || memcmp(data, "Exif\0\0", 6) != 0)
        return 1;
    const uchar *tiff = data + 6;
    const quint32 size = length - 6;
    bool bigEndian;
    if (memcmp(tiff, "MM", 2) == 0)
        bigEndian = true;
    else if (memcmp(tiff, "II", 2) == 0)
        bigEndian = false;
    else
        return 0;
    const quint32 directory = readNumber(tiff + 4, 4, bigEndian);
    if (directory > size - 2)
        return 0;
    const quint32 entries = readNumber(tiff + directory, 2, bigEndian);
    for (quint32 i = 0; i < entries; ++i) {
        const quint32 entry = directory + 2 + 12 * i;
        if (entry + 12 > size)
            return 0;
        if (readNumber(tiff + entry, 2, bigEndian) == 0x0112)
            return int(readNumber(tiff + entry + 8, 2, bigEndian));
    }
    return 1;
}

} // namespace

Decompressor::Decompressor()
{
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = leave;
    errors.base.emit_message = onMessage;
}

Decompressor::~Decompressor()
{
    if (created)
        jpeg_destroy_decompress(&info);
}

QByteArray readWhole(QFile &file)
{
    if (file.size() > qint64(ImageLoader::kAllocationLimitMegabytes) * 1024 * 1024)
        return {};
    return file.readAll();
}

void create(Decompressor &jpeg, std::span<const uchar> bytes)
{
    jpeg_create_decompress(&jpeg.info);
    jpeg.created = true;
    jpeg.info.mem->max_memory_to_use = long(ImageLoader::kAllocationLimitMegabytes) * 1024 * 1024;
    jpeg_mem_src(&jpeg.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(&jpeg.info, kExifMarker, 0xFFFF);
}

bool readHeader(Decompressor &jpeg)
{
    if (jpeg_read_header(&jpeg.info, TRUE) != JPEG_HEADER_OK)
        return false;
    const qint64 pixels = qint64(jpeg.info.image_width) * qint64(jpeg.info.image_height);
    return pixels > 0 && pixels <= DeclaredSize::maximumPixels();
}

void noteEndOfData(Decompressor &jpeg)
{
    jpeg_decompress_struct &info = jpeg.info;
    if (jpeg.errors.dataEnded || !info.arith_code || jpeg_has_multiple_scans(&info) || info.unread_marker != 0xD9 ||
        info.input_iMCU_row >= info.total_iMCU_rows)
        return;
    // The row just decoded is the one the data ended in.
    jpeg.errors.dataEnded = true;
    jpeg.errors.endRow = info.input_iMCU_row > 0 ? info.input_iMCU_row - 1 : 0;
    jpeg.errors.endScan = 1;
}

JDIMENSION rowsWithData(const Decompressor &jpeg)
{
    const jpeg_decompress_struct &info = jpeg.info;
    if (!jpeg.errors.dataEnded || jpeg.errors.endScan > 1 || info.total_iMCU_rows == 0)
        return info.output_height;
    return JDIMENSION(quint64(info.output_height) * jpeg.errors.endRow / info.total_iMCU_rows);
}

int exifOrientation(j_decompress_ptr info)
{
    for (jpeg_saved_marker_ptr marker = info->marker_list; marker; marker = marker->next) {
        if (marker->marker != kExifMarker)
            continue;
        const int orientation = segmentOrientation(marker);
        if (orientation != 1)
            return orientation;
    }
    return 1;
}

} // namespace JpegSession
