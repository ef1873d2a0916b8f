/*
 * Gives each output format its stored name and its shown label, and turns a stored name back into
 * a format. The reverse lookup walks allImageFormats and compares each name with imageFormatName,
 * so the list and the switch must stay in step.
 */
#include "models/ImageFormat.h"

const QList<ImageFormat> &allImageFormats()
{
    // A function-local static is built on the first call and returned by reference, so every
    // caller shares one list.
    static const QList<ImageFormat> formats{ImageFormat::original, ImageFormat::jpeg, ImageFormat::png,
                                            ImageFormat::heic};
    return formats;
}

QString imageFormatName(ImageFormat format)
{
    switch (format) {
    case ImageFormat::original:
        return QStringLiteral("original");
    case ImageFormat::jpeg:
        return QStringLiteral("jpeg");
    case ImageFormat::png:
        return QStringLiteral("png");
    case ImageFormat::heic:
        return QStringLiteral("heic");
    }
    // An out-of-range value gives the empty text; every listed format has a non-empty name, so
    // decoding an empty name gives none.
    return {};
}

std::optional<ImageFormat> imageFormatFromName(const QString &name)
{
    for (ImageFormat format : allImageFormats()) {
        // The match is exact and case-sensitive: "JPEG" is a display name, not a stored one, and
        // decodes to none.
        if (imageFormatName(format) == name)
            return format;
    }
    return std::nullopt;
}

QString imageFormatDisplayName(ImageFormat format)
{
    switch (format) {
    case ImageFormat::original:
        return QStringLiteral("Original");
    case ImageFormat::jpeg:
        return QStringLiteral("JPEG");
    case ImageFormat::png:
        return QStringLiteral("PNG");
    case ImageFormat::heic:
        return QStringLiteral("HEIC");
    }
    return {};
}
