/*
 * Implements the resize sheet's model over AppState's selection and a SheetRun. Each setter stores
 * one option and emits changed, and syncSelectedPreset keeps the size text and the preset in step.
 * The image list, size and target folder are worked out again on every query, so canResize and
 * startResize see the selection as it stands. Starting a run copies the previous run's statuses
 * into m_statusesBefore before SheetRun deletes that run, so status() can still answer for files
 * only earlier runs touched.
 */
#include "batch/ResizeSheetModel.h"

#include "batch/ResizeOptions.h"
#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "state/AppState.h"
#include "state/SelectionState.h"
#include "state/UIModalState.h"

#include <QFileInfo>

#include <limits>

ResizeSheetModel::ResizeSheetModel(AppState &appState, QObject *parent) : QObject(parent), m_appState(appState)
{
    // A selection change reaches the sheet as changed, because the image list, RAW count and
    // same-folder target all follow it.
    connect(&appState.selectionState(), &SelectionState::changed, this, &ResizeSheetModel::changed);
    connect(&m_run, &SheetRun::runChanged, this, &ResizeSheetModel::runChanged);
    connect(&m_run, &SheetRun::stateChanged, this, &ResizeSheetModel::changed);
    // Matches the starting size text to its preset, if one has that width.
    syncSelectedPreset();
}

QList<FileItem> ResizeSheetModel::selectedImageFiles() const
{
    return ResizeOptions::selectedImageFiles(m_appState.selectionState().currentSelection());
}

std::optional<QString> ResizeSheetModel::sameFolderTarget() const
{
    const QList<FileItem> files = selectedImageFiles();
    if (files.isEmpty())
        return std::nullopt;
    // The folder of the first image in name order; images from other folders are written there
    // too.
    return QFileInfo(files.first().path).absolutePath();
}

std::optional<QString> ResizeSheetModel::targetFolder() const
{
    return m_useSameFolder ? sameFolderTarget() : m_outputFolder;
}

int ResizeSheetModel::rawCount() const
{
    int count = 0;
    for (const FileItem &file : selectedImageFiles())
        count += file.fileType == FileType::raw ? 1 : 0;
    return count;
}

void ResizeSheetModel::setMaxSize(const QString &text)
{
    if (text == m_maxSize)
        return;
    m_maxSize = text;
    syncSelectedPreset();
    Q_EMIT changed();
}

std::optional<qint64> ResizeSheetModel::parsedMaxSize() const
{
    return ResizeOptions::parseMaxSize(m_maxSize);
}

void ResizeSheetModel::choosePreset(const ResizePreset &preset)
{
    // A preset without a width leaves the size text as it was and is replaced at once by
    // syncSelectedPreset with the preset the text matches, or none.
    m_selectedPreset = preset;
    if (preset.width)
        m_maxSize = QString::number(*preset.width);
    syncSelectedPreset();
    Q_EMIT changed();
}

void ResizeSheetModel::syncSelectedPreset()
{
    const std::optional<ResizePreset> found = ResizeOptions::presetForSize(m_maxSize);
    // When two presets share a width, the one already selected is kept; otherwise the first match
    // in list order, or none, takes its place.
    if (found && m_selectedPreset && m_selectedPreset->id == found->id)
        return;
    m_selectedPreset = found;
}

void ResizeSheetModel::setQuality(double quality)
{
    m_quality = quality;
    Q_EMIT changed();
}

void ResizeSheetModel::setFormat(ImageFormat format)
{
    m_format = format;
    Q_EMIT changed();
}

void ResizeSheetModel::setExcludeRawFiles(bool exclude)
{
    m_excludeRawFiles = exclude;
    Q_EMIT changed();
}

void ResizeSheetModel::setOutputFolder(const std::optional<QString> &folder)
{
    m_outputFolder = folder;
    Q_EMIT changed();
}

void ResizeSheetModel::setUseSameFolder(bool same)
{
    if (same == m_useSameFolder)
        return;
    m_useSameFolder = same;
    // Turning same-folder on drops any chosen output folder, so turning it off again needs a new
    // choice before Resize is possible.
    if (same)
        m_outputFolder.reset();
    Q_EMIT changed();
}

bool ResizeSheetModel::canResize() const
{
    // A stopped run still finishing its file keeps Resize disabled, so two
    // runs never write into the same folder at once.
    return !m_run.isInHand() && !selectedImageFiles().isEmpty() && parsedMaxSize() && targetFolder();
}

void ResizeSheetModel::startResize()
{
    const std::optional<qint64> size = parsedMaxSize();
    const std::optional<QString> target = targetFolder();
    if (!size || !target || m_run.isInHand())
        return;
    // Statuses of the run about to be replaced are copied before start deletes it; a later run
    // overwrites an earlier entry for the same file id.
    if (const FileBatchRun *previous = m_run.get()) {
        for (auto it = previous->statuses().cbegin(); it != previous->statuses().cend(); ++it)
            m_statusesBefore.insert(it.key(), it.value());
    }
    // The run belongs to the application: a sheet closed mid-run lets it finish.
    ResizeRun::Settings settings{*size, m_quality, m_format, m_excludeRawFiles};
    // The selection is read again here, so the run gets the images selected at the moment of
    // Start.
    m_run.start(new ResizeRun(selectedImageFiles(), settings, *target, m_useSameFolder, &m_appState));
}

void ResizeSheetModel::stopProcessing()
{
    m_run.stop();
}

FileProcessingStatus ResizeSheetModel::status(const QUuid &id) const
{
    const FileBatchRun *run = m_run.get();
    // The latest run's status wins; otherwise an earlier run's, or a default-constructed status
    // for a file no run has seen.
    if (run && run->statuses().contains(id))
        return run->status(id);
    return m_statusesBefore.value(id);
}

void ResizeSheetModel::dismiss()
{
    m_appState.modalState().setActiveModal(std::nullopt);
}

void ResizeSheetModel::finish()
{
    // File explorers are told to refresh before the sheet closes, since the run may have written
    // new files.
    NotificationHub::instance().post(NotificationNames::refreshFileExplorers);
    m_appState.modalState().setActiveModal(std::nullopt);
}

QString ResizeSheetModel::footerText() const
{
    if (!targetFolder())
        return QStringLiteral("Select an output folder to continue");
    // A missing target folder takes precedence; an unreadable size text gives an empty footer.
    if (const std::optional<qint64> size = parsedMaxSize())
        return QStringLiteral("Resize to max ") + QString::number(*size) + QStringLiteral("px");
    return {};
}

QString ResizeSheetModel::rawSkipText() const
{
    const int n = rawCount();
    if (!m_excludeRawFiles || n == 0)
        return {};
    return QString::number(n) + (n == 1 ? QStringLiteral(" RAW file") : QStringLiteral(" RAW files")) +
           QStringLiteral(" will be skipped");
}
