#pragma once

#include "metadata/AnalysisGateway.h"
#include "models/AnalysisResult.h"
#include "models/DisplayItem.h"
#include "models/ExpandedGroups.h"
#include "models/FileMetadata.h"

#include <QFuture>
#include <QImage>
#include <QJsonObject>
#include <QObject>

#include <functional>
#include <optional>

class ExifToolService;

// The services the information sheet reads through.
struct FileInfoServices
{
    std::function<QFuture<std::optional<QImage>>(const QString &path)> thumbnail;
    std::function<QFuture<std::optional<FileMetadata>>(const QString &path)> metadata;
    ExifToolService *exifTool = nullptr; // the application's own instance
    AnalysisGateway *analysis = nullptr; // none until analysis is available
};

// The state behind the "File Info" sheet of one display item, and its loads:
// the thumbnail, the image facts, the exiftool tags (photos and RAW files
// only, and only when exiftool is there) and the stored analysis; the
// single-tag write of the all-metadata section; and the analysis started from
// the AI card. Everything runs on the UI thread; the services do their work
// on their own workers, and answers that arrive after the sheet is gone are
// dropped.
class FileInfoModel : public QObject
{
    Q_OBJECT
public:
    FileInfoModel(const DisplayItem &item, FileInfoServices services, QObject *parent = nullptr);

    const DisplayItem &item() const { return m_item; }
    const FileItem &primaryFile() const { return m_item.primaryFile(); }
    bool isImageItem() const;
    bool hasAnalysis() const { return m_services.analysis != nullptr; }

    const std::optional<FileMetadata> &metadata() const { return m_metadata; }
    bool isLoadingMetadata() const { return m_isLoadingMetadata; }
    const std::optional<QImage> &thumbnail() const { return m_thumbnail; }
    const std::optional<AnalysisResult> &aiAnalysis() const { return m_aiAnalysis; }
    bool isAnalyzing() const { return m_isAnalyzing; }
    const QJsonObject &exifMetadata() const { return m_exifMetadata; }
    bool isLoadingExifMetadata() const { return m_exifReadsRunning > 0; }
    bool exifToolAvailable() const { return m_exifToolAvailable; }
    // Why the last single-tag write failed; empty after a write that worked.
    const QString &fieldSaveError() const { return m_fieldSaveError; }

    // Starts every load; returns at once.
    void loadData();
    // Reads the tags again; `done` runs when the read has ended either way.
    void loadExifMetadata(std::function<void()> done = {});
    // The groups of the all-metadata section shown open.
    const QSet<QString> &exifExpandedGroups() const { return m_exifExpandedGroups.names(); }
    void setExifGroupExpanded(const QString &group, bool expanded);
    // Writes one tag, then reads all tags again; a failure is logged and kept
    // in fieldSaveError() (no re-read).
    void saveMetadataField(const QString &field, const QString &value);

    // The AI card's button. With an analysis shown it asks for confirmation
    // first; a press while an analysis (or its readiness check) runs does nothing.
    void requestAnalysis();
    // The confirmation's "Override".
    void confirmOverride();

Q_SIGNALS:
    void thumbnailChanged();
    void metadataChanged();
    void exifMetadataChanged();
    void exifExpandedGroupsChanged();
    void exifToolAvailableChanged();
    void fieldSaveErrorChanged();
    void analysisChanged();
    void analyzingChanged();
    // Ask the user "Override Existing Analysis?".
    void overrideConfirmationRequested();
    // Show "Setup Required" with the readiness check's message.
    void setupRequired(const QString &message);

private:
    void checkReadinessAndAnalyze();
    void analyzeImage();
    void setAnalyzing(bool analyzing);

    const DisplayItem m_item;
    FileInfoServices m_services;
    std::optional<FileMetadata> m_metadata;
    bool m_isLoadingMetadata = true;
    std::optional<QImage> m_thumbnail;
    std::optional<AnalysisResult> m_aiAnalysis;
    bool m_isAnalyzing = false;
    QJsonObject m_exifMetadata;
    int m_exifReadsRunning = 0;
    ExpandedGroups m_exifExpandedGroups;
    bool m_exifToolAvailable = false;
    QString m_fieldSaveError;
};

// An error text fit for the log: the query of every web address in it is
// cut off, so a key passed in an address never reaches the log.
QString withoutAddressQueries(const QString &text);
