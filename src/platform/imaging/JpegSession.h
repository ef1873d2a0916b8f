#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <span>

class QFile;

// The libjpeg state the JPEG readers of the image layer share: an error
// manager that turns fatal errors into a jump back to the reader and notices
// when the file's data runs out, within the image layer's memory budget.
//
// A JPEG whose data ends early (a cut-off copy, or a few kilobytes under a
// header declaring a huge picture) makes libjpeg warn and go on decoding
// zeros into every missing row: seconds of work and the whole picture's
// memory for rows that are not in the file. The readers stop where the data
// stops instead, and keep the rows above it.
namespace JpegSession {

inline constexpr int kExifMarker = JPEG_APP0 + 1;

struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool dataEnded = false;
    // Where the input stood when the data ended: iMCU rows complete, and in
    // which scan.
    JDIMENSION endRow = 0;
    int endScan = 0;
};

// Everything libjpeg holds, released on every way out, including the jump.
// The functions that call into libjpeg set their jump target first and change
// no local of their own after it: only this state (not in registers) survives
// the jump.
struct Decompressor
{
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    bool created = false;

    Decompressor();
    ~Decompressor();
    Decompressor(const Decompressor &) = delete;
    Decompressor &operator=(const Decompressor &) = delete;
};

// The open file read whole, for the decompressor to read from memory; empty
// when it is larger than the image layer's budget or cannot be read. Read,
// not mapped: another program cutting the file short while it is decoded
// (a camera import rewriting it, a copy replacing it) would leave a mapping's
// pages past the new end, and touching them kills the process.
QByteArray readWhole(QFile &file);

// Creates the decompressor reading `bytes` from memory, its own allocations
// (whole-picture coefficient buffers of progressive files) capped at the
// image layer's budget, keeping the APP1 segments for exifOrientation. Call
// with the jump target set: it may jump.
void create(Decompressor &jpeg, std::span<const uchar> bytes);

// Reads the header: false when it is broken or declares more pixels than the
// image layer's budget (see DeclaredSize). Call with the jump target set: it
// may jump.
bool readHeader(Decompressor &jpeg);

// Call after each jpeg_read_scanlines. The arithmetic decoder meets the
// end-of-image marker without a warning: for a sequential arithmetic-coded
// file, that marker reached before the last row means the data has ended.
void noteEndOfData(Decompressor &jpeg);

// How many of the output rows hold the file's data: all of them, unless the
// data ended within the first scan (all of a sequential file's rows are in
// its first scan); then the rows above the point where it ended.
JDIMENSION rowsWithData(const Decompressor &jpeg);

// The EXIF orientation of the saved APP1 markers: 1 when none says
// otherwise, 0 when one cannot be read.
int exifOrientation(j_decompress_ptr info);

} // namespace JpegSession
