/*
 * Describes the local Ollama installation as one of four kinds, each with its own fields. Values
 * are made through the static constructors, compared kind by kind and turned into status text.
 * Fields that do not belong to the kind keep their defaults and take no part in equality.
 */
#pragma once

#include <QString>

#include <algorithm>
#include <cmath>

// The state of the local Ollama installation.
struct InstallationStatus
{
    enum class Kind
    {
        installed,
        installing,
        error,
        notInstalled
    };

    Kind kind = Kind::notInstalled;
    QString path;        // installed
    QString version;     // installed
    double progress = 0; // installing, 0 to 1
    QString message;     // error

    static InstallationStatus installed(const QString &path, const QString &version)
    {
        return {Kind::installed, path, version, 0, {}};
    }
    static InstallationStatus installing(double progress) { return {Kind::installing, {}, {}, progress, {}}; }
    static InstallationStatus failed(const QString &message) { return {Kind::error, {}, {}, 0, message}; }
    static InstallationStatus notInstalled() { return {}; }

    // Only the fields of the shared kind are compared, so an error and an installing state never
    // compare equal, even with equal stray fields.
    bool operator==(const InstallationStatus &other) const
    {
        if (kind != other.kind)
            return false;
        switch (kind) {
        case Kind::installed:
            return path == other.path && version == other.version;
        case Kind::installing:
            // The doubles are compared exactly: 0.5 and 0.50001 differ, so every progress step
            // counts as a change.
            return progress == other.progress;
        case Kind::error:
            return message == other.message;
        case Kind::notInstalled:
            return true;
        }
        return true;
    }

    QString displayText() const
    {
        switch (kind) {
        case Kind::installed:
            return QStringLiteral("Installed (v") + version + QStringLiteral(")");
        case Kind::installing: {
            // Out-of-range or non-finite fractions are clamped rather than shown raw.
            const double clamped = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
            // The percentage is truncated toward zero: 0.999 shows 99%, and 1.2 is clamped to 1
            // and shows 100%.
            return QStringLiteral("Installing... %1%").arg(int(clamped * 100));
        }
        case Kind::error:
            return QStringLiteral("Error: ") + message;
        case Kind::notInstalled:
            return QStringLiteral("Not Installed");
        }
        return {};
    }
};
