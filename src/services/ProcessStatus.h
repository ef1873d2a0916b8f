#pragma once

#include <QString>

// The state of the local model server's child process.
struct ProcessStatus
{
    enum class Kind
    {
        error,
        stopped,
        starting,
        running,
        stopping
    };
    Kind kind = Kind::stopped;
    QString text; // error only

    static ProcessStatus failed(const QString &text) { return {Kind::error, text}; }
    bool operator==(const ProcessStatus &other) const
    {
        return kind == other.kind && (kind != Kind::error || text == other.text);
    }
};
