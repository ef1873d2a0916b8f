/*
 * Keeps an error kind with an optional message, builds the user-facing text from the kind, and
 * caches that text's UTF-8 form for what().
 */
#include "services/ExifToolError.h"

ExifToolError::ExifToolError(Kind kind, const QString &message) : m_kind(kind), m_message(message)
{
    // what() returns a pointer into m_what, so the text is encoded once here and lives as long as
    // the object.
    m_what = errorDescription().toUtf8();
}

QString ExifToolError::errorDescription() const
{
    switch (m_kind) {
    case Kind::executionFailed:
        return QStringLiteral("ExifTool failed: ") + m_message;
    case Kind::notFound:
        return QStringLiteral("ExifTool not found. Please install it or ensure it's bundled with the app.");
    case Kind::invalidOutput:
        return QStringLiteral("ExifTool returned invalid output");
    }
    return {};
}
