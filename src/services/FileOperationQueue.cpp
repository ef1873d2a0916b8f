/*
 * Runs copies, moves and moves to the Trash on a one-thread pool, so they leave the calling thread
 * yet run strictly in the order queued. Each call hands the shared FileSystemService to the pool
 * and returns a future for its result.
 */
#include "services/FileOperationQueue.h"

#include <QtConcurrent/QtConcurrentRun>

FileOperationQueue::FileOperationQueue(FileSystemService &service) : m_service(service)
{
    // One thread makes the operations run one after another; a second would let two transfers
    // touch the same files at once.
    m_pool.setMaxThreadCount(1);
    m_pool.setObjectName(QStringLiteral("com.quorvela.fileoperations"));
}

FileOperationQueue::~FileOperationQueue()
{
    waitForIdle();
}

QFuture<FileSystemService::TransferResult>
FileOperationQueue::transfer(const QStringList &paths, const QString &destination, bool isMove,
                             FileSystemService::ConflictResolution resolution, FileSystemService::ItemDone itemDone)
{
    FileSystemService *service = &m_service;
    // The lambda holds copies of the arguments and a plain pointer to the service, so the service
    // must outlive every queued task.
    return QtConcurrent::run(&m_pool, [service, paths, destination, isMove, resolution, itemDone] {
        return isMove ? service->moveFiles(paths, destination, resolution, itemDone)
                      : service->copyFiles(paths, destination, resolution, itemDone);
    });
}

QFuture<FileSystemService::TrashResult> FileOperationQueue::moveToTrash(const QStringList &paths,
                                                                        FileSystemService::ItemDone itemDone)
{
    FileSystemService *service = &m_service;
    return QtConcurrent::run(&m_pool, [service, paths, itemDone] { return service->moveToTrash(paths, itemDone); });
}

void FileOperationQueue::waitForIdle()
{
    m_pool.waitForDone();
}
