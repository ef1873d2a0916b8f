#pragma once

#include "services/FileBatchRun.h"

#include <QObject>
#include <QPointer>

// The batch run a sheet's model follows, and what the sheet shows of it.
// The run belongs to the application (its parent), not to the sheet: when
// the model goes first, a run still going on finishes its files on its own
// and deletes itself, reporting to no one; a finished run goes with the
// model. Used on the UI thread only.
class SheetRun : public QObject
{
    Q_OBJECT
public:
    explicit SheetRun(QObject *parent = nullptr);
    ~SheetRun() override;

    FileBatchRun *get() const { return m_run; }
    // A run not finished yet, a stopped one still finishing its file included:
    // no second run may start meanwhile.
    bool isInHand() const { return m_run && !m_run->isFinished(); }
    bool isProcessing() const { return m_run && m_run->isRunning(); }
    // Set when a run has finished, and stays set.
    bool isComplete() const { return m_isComplete; }
    int processedCount() const { return m_run ? m_run->processedCount() : 0; }
    int failedCount() const { return m_run ? m_run->failedCount() : 0; }

    // Takes `run` in place of the previous one, which must be finished and is
    // deleted, and starts it.
    void start(FileBatchRun *run);
    void stop();

Q_SIGNALS:
    // The run's progress or a file's status moved, or it started or finished.
    void runChanged();
    // The run started or finished: what the sheet offers changes with it.
    void stateChanged();

private:
    QPointer<FileBatchRun> m_run;
    bool m_isComplete = false;
};
