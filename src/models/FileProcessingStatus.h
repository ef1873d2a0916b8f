#pragma once

#include <QHash>
#include <QString>
#include <QUuid>

// Where one file of a batch run stands. Files without an entry in a run's
// status map are shown as pending.
struct FileProcessingStatus
{
    enum class State
    {
        pending,
        processing,
        completed,
        skipped, // passed over without writing (the destination already exists)
        failed
    };

    State state = State::pending;
    QString message; // the error text of a failed file

    static FileProcessingStatus pending() { return {State::pending, {}}; }
    static FileProcessingStatus processing() { return {State::processing, {}}; }
    static FileProcessingStatus completed() { return {State::completed, {}}; }
    static FileProcessingStatus skipped() { return {State::skipped, {}}; }
    static FileProcessingStatus failed(const QString &message) { return {State::failed, message}; }
};

// The statuses of a run, keyed by FileItem::id.
using FileStatusMap = QHash<QUuid, FileProcessingStatus>;
