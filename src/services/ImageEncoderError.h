#pragma once

#include "utilities/LocalizedError.h"

// The ways in which encoding a request image fails.
class ImageEncoderError : public LocalizedError
{
public:
    enum class Kind
    {
        imageLoadError,
        encodingError,
        // The path may not be opened at all (a name that is not valid UTF-8,
        // a pipe): refused before any read, with the refusal's own text.
        unusableFile
    };
    explicit ImageEncoderError(Kind kind, const QString &refusal = {}) : m_kind(kind), m_refusal(refusal) {}
    Kind kind() const { return m_kind; }
    QString errorDescription() const override
    {
        switch (m_kind) {
        case Kind::imageLoadError:
            return QStringLiteral("Failed to load image");
        case Kind::encodingError:
            return QStringLiteral("Failed to encode image");
        case Kind::unusableFile:
            return m_refusal;
        }
        return {};
    }
    QV_LOCALIZED_ERROR(ImageEncoderError)

private:
    Kind m_kind;
    QString m_refusal;
};
