/*
 * Lists the batch's files as rows and answers status roles by asking the lookup at read time, so
 * no status is stored here. Two derived structures are kept in step with the rows: a map from file
 * id to row, which routes a run's per-file signals, and the set of rows whose status is
 * processing, which drives fileInHandChanged and the spinner steps.
 */
#include "views/batch/BatchFileListModel.h"

#include "services/FileBatchRun.h"
#include "views/batch/BatchSheetParts.h"

BatchFileListModel::BatchFileListModel(StatusLookup lookup, bool showSize, QObject *parent)
    : QAbstractListModel(parent), m_lookup(std::move(lookup)), m_showSize(showSize)
{
}

void BatchFileListModel::setFiles(const QList<FileItem> &files)
{
    // Only ids are compared, in order: the same ids in the same order leave the model untouched
    // even when other fields differ, and any other list resets it.
    const bool same = std::equal(files.begin(), files.end(), m_files.begin(), m_files.end(),
                                 [](const FileItem &a, const FileItem &b) { return a.id == b.id; });
    if (same)
        return;
    beginResetModel();
    m_files = files;
    m_rowOfFile.clear();
    m_rowOfFile.reserve(m_files.size());
    // With a duplicate id the later row wins the map entry, so that id's status signals refresh
    // only its last row.
    for (int row = 0; row < m_files.size(); ++row)
        m_rowOfFile.insert(m_files.at(row).id, row);
    m_processingRows.clear();
    for (int row = 0; row < m_files.size(); ++row)
        noteStatus(row);
    endResetModel();
    Q_EMIT fileInHandChanged();
}

void BatchFileListModel::noteStatus(int row)
{
    if (m_lookup(m_files.at(row).id).state == FileProcessingStatus::State::processing)
        m_processingRows.insert(row);
    else
        m_processingRows.remove(row);
}

void BatchFileListModel::refreshStatus(const QUuid &fileId)
{
    const auto found = m_rowOfFile.constFind(fileId);
    // An id not in the list, such as one from a run over other files, is ignored.
    if (found == m_rowOfFile.constEnd())
        return;
    const int row = *found;
    const bool wasInHand = m_processingRows.contains(row);
    noteStatus(row);
    const QModelIndex changed = index(row);
    // Naming only the status and tooltip roles lets the view repaint this row without laying the
    // list out again.
    Q_EMIT dataChanged(changed, changed, {StatusRole, Qt::ToolTipRole});
    if (wasInHand != m_processingRows.contains(row))
        Q_EMIT fileInHandChanged();
}

void BatchFileListModel::refreshAllStatuses()
{
    // An empty list emits nothing; otherwise the signal fires whenever a file was or is in hand,
    // even if the set is unchanged, and the listener rechecks.
    if (m_files.isEmpty())
        return;
    const bool hadFileInHand = hasFileInHand();
    for (int row = 0; row < m_files.size(); ++row)
        noteStatus(row);
    Q_EMIT dataChanged(index(0), index(int(m_files.size()) - 1), {StatusRole, Qt::ToolTipRole});
    if (hadFileInHand || hasFileInHand())
        Q_EMIT fileInHandChanged();
}

void BatchFileListModel::advanceSpinners()
{
    ++m_spinPhase;
    // Only rows in hand are signalled, so each step costs one signal per processing file, not per
    // listed file.
    for (int row : std::as_const(m_processingRows)) {
        const QModelIndex turned = index(row);
        Q_EMIT dataChanged(turned, turned, {SpinPhaseRole});
    }
}

int BatchFileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_files.size());
}

QVariant BatchFileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_files.size())
        return {};
    const FileItem &file = m_files.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return file.name;
    case Qt::ToolTipRole: {
        const FileProcessingStatus status = m_lookup(file.id);
        return status.state == FileProcessingStatus::State::failed && !status.message.isEmpty()
                   ? file.name + u'\n' + status.message
                   : file.name;
    }
    case StatusRole:
        return int(m_lookup(file.id).state);
    case IsRawRole:
        return file.fileType == FileType::raw;
    case SizeTextRole:
        return m_showSize ? BatchSheetParts::fileSizeText(file.size) : QString();
    case SpinPhaseRole:
        return m_spinPhase;
    default:
        return {};
    }
}

void BatchFileListModel::follow(FileBatchRun *run)
{
    if (run == m_followedRun)
        return;
    // All connections from the old run to this model are dropped before the new one is made, so
    // two runs' statuses never mix.
    if (m_followedRun)
        disconnect(m_followedRun, nullptr, this, nullptr);
    m_followedRun = run;
    if (run)
        connect(run, &FileBatchRun::statusChanged, this, &BatchFileListModel::refreshStatus);
    refreshAllStatuses();
}
