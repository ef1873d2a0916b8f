#pragma once

#include "services/FileSystemService.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

// Runs the explorer's copies, moves and moves to the Trash on a worker thread,
// one after another, so the window keeps painting and answering while a large
// transfer runs. The calls go to the given FileSystemService, whose transfer
// operations touch no state of their own and may run off the UI thread.
//
// One worker for the whole application: two transfers started from both panes
// run in the order they were asked for, never at the same time on the same
// files. The queue outlives the panes (it belongs to the application state), so
// a transfer whose pane closed still finishes and is recorded for undo; its
// destructor waits for the transfer under way.
class FileOperationQueue
{
public:
    explicit FileOperationQueue(FileSystemService &service);
    ~FileOperationQueue();

    FileOperationQueue(const FileOperationQueue &) = delete;
    FileOperationQueue &operator=(const FileOperationQueue &) = delete;

    // `itemDone` is called on the worker after each item (see FileSystemService).
    QFuture<FileSystemService::TransferResult> transfer(const QStringList &paths, const QString &destination,
                                                        bool isMove, FileSystemService::ConflictResolution resolution,
                                                        FileSystemService::ItemDone itemDone = {});
    QFuture<FileSystemService::TrashResult> moveToTrash(const QStringList &paths,
                                                        FileSystemService::ItemDone itemDone = {});
    // Other file work (an undo or redo) in the same order as the transfers,
    // so it never runs beside one.
    template <typename Work> auto run(Work work) { return QtConcurrent::run(&m_pool, std::move(work)); }

    // Blocks until every operation queued so far has finished.
    void waitForIdle();

private:
    FileSystemService &m_service;
    QThreadPool m_pool;
};
