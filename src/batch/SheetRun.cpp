/*
 * Follows the sheet's current batch run through a QPointer, forwards its signals, and at
 * destruction deletes a finished run or lets an unfinished one delete itself.
 */
#include "batch/SheetRun.h"

SheetRun::SheetRun(QObject *parent) : QObject(parent) {}

SheetRun::~SheetRun()
{
    if (!m_run)
        return;
    if (m_run->isFinished())
        delete m_run.data();
    else
        m_run->setAutoDelete(true);
}

void SheetRun::start(FileBatchRun *run)
{
    // Deleting a null pointer does nothing, so the first start needs no check.
    delete m_run.data();
    m_run = run;
    connect(run, &FileBatchRun::progressChanged, this, &SheetRun::runChanged);
    connect(run, &FileBatchRun::statusChanged, this, &SheetRun::runChanged);
    connect(run, &FileBatchRun::finished, this, [this] {
        m_isComplete = true;
        Q_EMIT runChanged();
        Q_EMIT stateChanged();
    });
    run->start();
    Q_EMIT runChanged();
    Q_EMIT stateChanged();
}

void SheetRun::stop()
{
    if (m_run)
        m_run->stop();
}
