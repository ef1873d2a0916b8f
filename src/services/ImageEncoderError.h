#pragma once

#include "utilities/LocalizedError.h"

// The two ways in which encoding a request image fails.
class ImageEncoderError : public LocalizedError
{
public:
    enum class Kind
    {
        imageLoadError,
        encodingError
    };
    explicit ImageEncoderError(Kind kind) : m_kind(kind) {}
    Kind kind() const { return m_kind; }
    QString errorDescription() const override
    {
        return m_kind == Kind::imageLoadError ? QStringLiteral("Failed to load image")
                                              : QStringLiteral("Failed to encode image");
    }
    QV_LOCALIZED_ERROR(ImageEncoderError)

private:
    Kind m_kind;
};
