#pragma once

#include "models/FileItem.h"
#include "models/FileProcessingStatus.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <functional>

class FileBatchRun;

// The files of a batch sheet's list with their live statuses, for a list
// view. A status change touches only that file's row, so following a run of
// any size costs the same per file; the statuses themselves are read from
// the sheet's model when a row is painted.
class BatchFileListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role
    {
        StatusRole = Qt::UserRole + 1, // int(FileProcessingStatus::State)
        IsRawRole,
        SizeTextRole,  // "2.4 MB", or empty when sizes are not shown
        SpinPhaseRole, // the turn of the spinner of a file in hand
    };
    using StatusLookup = std::function<FileProcessingStatus(const QUuid &fileId)>;

    BatchFileListModel(StatusLookup lookup, bool showSize, QObject *parent = nullptr);

    // Replaces the rows when the list of files differs from the one shown.
    void setFiles(const QList<FileItem> &files);
    // Follows the statuses of `run` (none: no run) file by file; a run
    // already followed changes nothing.
    void follow(FileBatchRun *run);
    // Turns the spinners of the files in hand one step.
    void advanceSpinners();
    bool hasFileInHand() const { return !m_processingRows.isEmpty(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

Q_SIGNALS:
    // A file's status became or stopped being `processing`.
    void fileInHandChanged();

private:
    // The status of one file moved.
    void refreshStatus(const QUuid &fileId);
    // Every status may have moved (a run started or ended).
    void refreshAllStatuses();
    void noteStatus(int row);

    StatusLookup m_lookup;
    bool m_showSize = false;
    QList<FileItem> m_files;
    QHash<QUuid, int> m_rowOfFile;
    QSet<int> m_processingRows;
    int m_spinPhase = 0;
    QPointer<FileBatchRun> m_followedRun;
};
