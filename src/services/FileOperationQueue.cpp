#include "services/FileOperationQueue.h"

#include <QtConcurrent/QtConcurrentRun>

FileOperationQueue::FileOperationQueue(FileSystemService &service) : m_service(service)
{
    m_pool.setMaxThreadCount(1);
    m_pool.setObjectName(QStringLiteral("com.quorvela.fileoperations"));
}

FileOperationQueue::~FileOperationQueue()
{
    waitForIdle();
}

QFuture<FileSystemService::TransferResult>
FileOperationQueue::transfer(const QStringList &paths, const QString &destination, bool isMove,
                             FileSystemService::ConflictResolution resolution)
{
    FileSystemService *service = &m_service;
    return QtConcurrent::run(&m_pool, [service, paths, destination, isMove, resolution] {
        return isMove ? service->moveFiles(paths, destination, resolution)
                      : service->copyFiles(paths, destination, resolution);
    });
}

QFuture<FileSystemService::TrashResult> FileOperationQueue::moveToTrash(const QStringList &paths)
{
    FileSystemService *service = &m_service;
    return QtConcurrent::run(&m_pool, [service, paths] { return service->moveToTrash(paths); });
}

void FileOperationQueue::waitForIdle()
{
    m_pool.waitForDone();
}
