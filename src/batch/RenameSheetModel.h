#pragma once

#include "models/FileMetadata.h"
#include "models/Template.h"
#include "services/FileSystemService.h"
#include "services/TemplateProcessor.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class AppState;
class PairingService;

// The state and actions of the mass-rename sheet, without widgets: which
// files are renamed and in what order, the pattern in force, the previews
// and when they are built again, applying them with one undo record per
// renamed file, and closing.
//
// Order: every RAW file with a photo partner right after its photo, the
// pairs first in natural name order of their photos, then every other file
// in natural name order.
//
// Previews are rebuilt synchronously whenever the pattern in force or the
// selected template changes, and once the metadata load has ended; nothing
// else rebuilds them. The ordered file list, and what the pattern can take
// from each file (names, dates, image facts), are worked out once per change
// of the selection or of the facts, so a keystroke only expands the pattern
// and tests names.
//
// Applying returns at once: the moves run on a worker thread and their
// outcome comes back on the UI thread. A rename run that fails part-way keeps
// the sheet open with the error and records undo for the files it did move.
// Used on the UI thread only.
class RenameSheetModel : public QObject
{
    Q_OBJECT
public:
    explicit RenameSheetModel(AppState &appState, QObject *parent = nullptr);

    QList<FileItem> filesToRename() const;
    static QList<FileItem> orderFilesWithPairs(const QList<FileItem> &files, const PairingService &pairing);
    QString effectivePattern() const;

    const std::optional<Template> &selectedTemplate() const { return m_selectedTemplate; }
    void setSelectedTemplate(const std::optional<Template> &templateValue);
    const QString &customPattern() const { return m_customPattern; }
    void setCustomPattern(const QString &pattern);
    bool useCustomPattern() const { return m_useCustomPattern; }
    void setUseCustomPattern(bool custom);
    // Appends a variable's token to the end of the custom pattern.
    void insertToken(const QString &token);

    const QList<FileSystemService::RenamePreview> &previews() const { return m_previews; }
    bool isApplying() const { return m_isApplying; }
    const std::optional<QString> &error() const { return m_error; }
    const QHash<QString, FileMetadata> &metadata() const { return m_metadata; }
    bool isMetadataLoaded() const { return m_metadataLoaded; }
    // Presets the image facts the load would gather (benchmarks, tests).
    void setMetadata(const QHash<QString, FileMetadata> &metadata);

    int changeCount() const;
    int conflictCount() const;
    bool canApply() const;

    // Replaces the previews.
    void generatePreviews();
    // Starts the metadata load and preselects the first renaming template.
    void handleAppear();
    void applyRenames();
    void dismiss();

Q_SIGNALS:
    void changed();
    void previewsChanged();
    void metadataLoaded();

private:
    void loadNextMetadata(QList<FileItem> files, qsizetype index);
    void finishApply();
    void failApply(const QString &message);
    void patternMaybeChanged(const QString &before);
    const QList<TemplateProcessor::FileInputs> &patternInputs();

    AppState &m_appState;
    std::optional<Template> m_selectedTemplate;
    QString m_customPattern = QStringLiteral("{original}");
    bool m_useCustomPattern = false;
    QList<FileSystemService::RenamePreview> m_previews;
    bool m_isApplying = false;
    std::optional<QString> m_error;
    QHash<QString, FileMetadata> m_metadata;
    bool m_metadataLoaded = false;
    mutable std::optional<QList<FileItem>> m_orderedFiles; // dropped when the selection changes
    // Per file of m_orderedFiles, in its order; dropped with it. A fact read
    // later updates its file's entry.
    std::optional<QList<TemplateProcessor::FileInputs>> m_inputs;
    QHash<QString, qsizetype> m_inputIndex;
};
