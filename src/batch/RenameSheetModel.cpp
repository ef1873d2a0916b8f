/*
 * Builds and applies a batch rename of the selected files. The ordered file list, with each paired
 * photo directly followed by its raw file, and the per-file template inputs are cached lazily and
 * dropped when the selection changes. Metadata is fetched one file at a time and patched into the
 * cached inputs as it arrives. Changes to the pattern source regenerate previews, whose counts
 * decide whether Apply is allowed. `applyRenames` runs the moves on the file operation queue,
 * records undo entries for the files that moved, then reports an error or clears the selection,
 * refreshes explorers and closes the sheet.
 */
#include "batch/RenameSheetModel.h"

#include "models/FileOrdering.h"
#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "services/FileOperationQueue.h"
#include "services/MetadataService.h"
#include "services/PairingService.h"
#include "services/TemplateService.h"
#include "services/UndoService.h"
#include "state/AppState.h"
#include "state/SelectionState.h"
#include "state/UIModalState.h"
#include "utilities/ContinueOn.h"
#include "utilities/Uuid.h"

#include <QPointer>
#include <QSet>

RenameSheetModel::RenameSheetModel(AppState &appState, QObject *parent) : QObject(parent), m_appState(appState)
{
    // Both caches are dropped so the next access rebuilds them from the new selection. Loaded
    // metadata in `m_metadata` is kept.
    connect(&appState.selectionState(), &SelectionState::changed, this, [this] {
        m_orderedFiles.reset();
        m_inputs.reset();
        Q_EMIT changed();
    });
}

QList<FileItem> RenameSheetModel::orderFilesWithPairs(const QList<FileItem> &files, const PairingService &pairing)
{
    const QList<FilePair> pairs = pairing.findPairs(files);
    QSet<QString> paired;
    QHash<QString, FileItem> rawOfPhoto;
    for (const FilePair &pair : pairs) {
        paired.insert(pair.photoFile.path);
        paired.insert(pair.rawFile.path);
        // Keyed by photo path, so each photo can find its raw partner during the ordering loop
        // below.
        rawOfPhoto.insert(pair.photoFile.path, pair.rawFile);
    }
    QList<FileItem> unpaired;
    QList<FileItem> photos;
    // Paired raw files match neither branch and enter the list only after their photo. Example:
    // a.jpg, a.raw and b.txt, with the first two paired, give a.jpg, a.raw, b.txt.
    for (const FileItem &file : files) {
        if (!paired.contains(file.path))
            unpaired.append(file);
        else if (file.fileType == FileType::photo)
            photos.append(file);
    }
    sortByName(unpaired);
    sortByName(photos);
    QList<FileItem> ordered;
    ordered.reserve(files.size());
    for (const FileItem &photo : photos) {
        ordered.append(photo);
        ordered.append(rawOfPhoto.value(photo.path));
    }
    ordered.append(unpaired);
    return ordered;
}

QList<FileItem> RenameSheetModel::filesToRename() const
{
    // `m_orderedFiles` is filled from a const method, so it acts as a cache and is cleared only by
    // a selection change.
    if (!m_orderedFiles) {
        // A set has no order of its own: start from name order, so equal
        // names (impossible in one folder, possible across two) stay stable.
        QList<FileItem> files;
        for (const FileItem &item : m_appState.selectionState().currentSelection()) {
            // Directories are never renamed here; only files pass this filter.
            if (!item.isDirectory)
                files.append(item);
        }
        sortByName(files);
        m_orderedFiles = orderFilesWithPairs(files, m_appState.pairingService());
    }
    return *m_orderedFiles;
}

QString RenameSheetModel::effectivePattern() const
{
    if (m_useCustomPattern)
        return m_customPattern;
    // A selected template without a renaming pattern falls through to the default.
    if (m_selectedTemplate && m_selectedTemplate->renamingPattern)
        return *m_selectedTemplate->renamingPattern;
    return QStringLiteral("{original}");
}

void RenameSheetModel::patternMaybeChanged(const QString &before)
{
    // Comparing with the pattern captured before the change regenerates previews only when the
    // effective text differs. For example, editing the custom pattern while it is not in use does
    // nothing.
    if (effectivePattern() != before)
        generatePreviews();
}

void RenameSheetModel::setSelectedTemplate(const std::optional<Template> &templateValue)
{
    if (templateValue == m_selectedTemplate)
        return;
    const QString before = effectivePattern();
    m_selectedTemplate = templateValue;
    Q_EMIT changed();
    // Both handlers run, as a change of both the pattern and the template does.
    patternMaybeChanged(before);
    generatePreviews();
}

void RenameSheetModel::setCustomPattern(const QString &pattern)
{
    if (pattern == m_customPattern)
        return;
    const QString before = effectivePattern();
    m_customPattern = pattern;
    Q_EMIT changed();
    patternMaybeChanged(before);
}

void RenameSheetModel::setUseCustomPattern(bool custom)
{
    if (custom == m_useCustomPattern)
        return;
    const QString before = effectivePattern();
    m_useCustomPattern = custom;
    Q_EMIT changed();
    patternMaybeChanged(before);
}

void RenameSheetModel::insertToken(const QString &token)
{
    // Appends at the end of the pattern. Going through `setCustomPattern` means an empty token
    // changes nothing.
    setCustomPattern(m_customPattern + token);
}

void RenameSheetModel::setMetadata(const QHash<QString, FileMetadata> &metadata)
{
    m_metadata = metadata;
    // Only invalidates the inputs; they are rebuilt on the next `patternInputs` call, and previews
    // are not regenerated here.
    m_inputs.reset();
}

const QList<TemplateProcessor::FileInputs> &RenameSheetModel::patternInputs()
{
    if (!m_inputs) {
        const QList<FileItem> files = filesToRename();
        QList<TemplateProcessor::FileInputs> inputs;
        inputs.reserve(files.size());
        // The path-to-position index is rebuilt together with the inputs, so `loadNextMetadata`
        // can patch a single entry in place.
        m_inputIndex.clear();
        m_inputIndex.reserve(files.size());
        for (qsizetype i = 0; i < files.size(); ++i) {
            const FileItem &file = files.at(i);
            inputs.append(TemplateProcessor::inputsFor(file, m_metadata));
            m_inputIndex.insert(file.path, i);
        }
        m_inputs = std::move(inputs);
    }
    return *m_inputs;
}

void RenameSheetModel::generatePreviews()
{
    Template preview;
    // A throwaway template with a fresh id, carrying the effective pattern for preview generation.
    preview.id = makeUuid();
    preview.name = QStringLiteral("Preview");
    preview.renamingPattern = effectivePattern();
    const QList<FileItem> files = filesToRename();
    m_previews = m_appState.fileSystemService().generateRenamePreviews(files, patternInputs(), preview);
    Q_EMIT previewsChanged();
}

void RenameSheetModel::handleAppear()
{
    m_metadataLoaded = false;
    loadNextMetadata(filesToRename(), 0);
    const QList<Template> templates = m_appState.templateService().renamingTemplates();
    // Selecting the first template already generates previews before metadata arrives. The end of
    // the metadata chain generates them again.
    if (!templates.isEmpty())
        setSelectedTemplate(templates.first());
}

void RenameSheetModel::loadNextMetadata(QList<FileItem> files, qsizetype index)
{
    // Ends the chain: three files lead to calls with index 0, 1 and 2, then index 3 marks loading
    // done.
    if (index >= files.size()) {
        m_metadataLoaded = true;
        generatePreviews();
        Q_EMIT metadataLoaded();
        return;
    }
    const QString path = files.at(index).path;
    continueOn(m_appState.metadataService().metadata(path), this,
               [this, files = std::move(files), index, path](const std::optional<FileMetadata> &facts) mutable {
                   if (facts) {
                       m_metadata.insert(path, *facts);
                       const auto at = m_inputIndex.constFind(path);
                       // Patched only while the inputs are cached. Otherwise the next build reads
                       // the updated `m_metadata`.
                       if (m_inputs && at != m_inputIndex.constEnd())
                           (*m_inputs)[*at] = TemplateProcessor::inputsFor(m_orderedFiles->at(*at), *facts);
                   }
                   // A file without metadata does not stop the chain; the next file is still
                   // requested.
                   loadNextMetadata(std::move(files), index + 1);
               });
}

int RenameSheetModel::changeCount() const
{
    int count = 0;
    for (const auto &preview : m_previews)
        count += preview.newName != preview.original.name ? 1 : 0;
    return count;
}

int RenameSheetModel::conflictCount() const
{
    int count = 0;
    for (const auto &preview : m_previews)
        count += preview.hasConflict ? 1 : 0;
    return count;
}

bool RenameSheetModel::canApply() const
{
    // An empty selection produces no previews, which also blocks Apply.
    return !m_previews.isEmpty() && conflictCount() == 0 && !m_isApplying;
}

void RenameSheetModel::applyRenames()
{
    // Prevents a second run while the first is still in progress.
    if (m_isApplying)
        return;
    m_isApplying = true;
    m_error.reset();
    Q_EMIT changed();

    // The moves run off the UI thread and the click returns at once, so the
    // sheet shows that it is busy and stays responsive; the outcome comes
    // back on the UI thread. They queue with the other file operations, so
    // they never run beside a transfer or an undo. The undo records are kept
    // even when the sheet has closed meanwhile: the files do carry their new
    // names.
    UndoService *undo = &m_appState.undoService();
    QPointer<RenameSheetModel> self(this);
    // Copied so that previews regenerated during the run do not affect the moves.
    const QList<FileSystemService::RenamePreview> previews = m_previews;
    continueOn(
        m_appState.fileOperationQueue().run([previews] { return FileSystemService::executeRenames(previews); }), undo,
        [undo, self](const FileSystemService::RenameResult &result) {
            // One record per moved file, in rename order, also after a
            // failure, so that the user can undo the files that did move.
            for (qsizetype i = 0; i < result.movedSources.size(); ++i) {
                undo->record(UndoService::UndoableOperation::make(UndoService::UndoableOperation::OperationType::rename,
                                                                  {result.movedSources.at(i)},
                                                                  {result.movedDestinations.at(i)}));
            }
            // The undo records above are made before this check, so they survive a closed sheet.
            if (!self)
                return;
            if (result.error) {
                self->failApply(result.error->message);
                return;
            }
            self->finishApply();
        },
        [self](const FutureFailure &failure) {
            // A failure without a result records no undo entries; it is only reported if the model
            // still exists.
            if (self)
                self->failApply(failure.text());
        });
}

void RenameSheetModel::failApply(const QString &message)
{
    m_error = message;
    m_isApplying = false;
    Q_EMIT changed();
}

void RenameSheetModel::finishApply()
{
    SelectionState &selection = m_appState.selectionState();
    // Both pane selections are emptied, since their items name paths that the renames replaced.
    selection.setLeftPaneSelection({});
    selection.setRightPaneSelection({});
    NotificationHub::instance().post(NotificationNames::refreshFileExplorers);
    m_isApplying = false;
    // `m_isApplying` is cleared before the sheet closes, so a later `applyRenames` call is not
    // blocked.
    m_appState.modalState().setActiveModal(std::nullopt);
}

void RenameSheetModel::dismiss()
{
    // Closes the sheet without clearing the selection or refreshing explorers.
    m_appState.modalState().setActiveModal(std::nullopt);
}
