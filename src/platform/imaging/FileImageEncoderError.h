#pragma once

#include <QString>

// A failure of the image engines, in the application's error domain
// "Quorvela": 1 the source could not be loaded (or may not be opened at all:
// then the refusal's own text, see RegularFile::refusal), 2 no image of the target size
// could be made, 3 the image could not be encoded. An error of the final
// write carries the file system's own text (code 0).
struct FileImageEncoderError
{
    int code = 0;
    QString message;

    static QString domain() { return QStringLiteral("Quorvela"); }
    QString localizedDescription() const { return message; }

    static FileImageEncoderError loadFailed() { return {1, QStringLiteral("Failed to load image")}; }
    static FileImageEncoderError contextFailed() { return {2, QStringLiteral("Failed to create graphics context")}; }
    static FileImageEncoderError resizeFailed() { return {2, QStringLiteral("Failed to create resized image")}; }
    static FileImageEncoderError encodeFailed() { return {3, QStringLiteral("Failed to encode image")}; }
    static FileImageEncoderError noHeicEncoder()
    {
        return {3, QStringLiteral("Failed to encode image: no HEIC encoder available")};
    }
};
