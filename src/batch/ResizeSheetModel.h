#pragma once

#include "batch/ResizeRun.h"
#include "batch/SheetRun.h"
#include "models/FileItem.h"
#include "models/ImageFormat.h"
#include "models/ResizePreset.h"

#include <QObject>

#include <optional>

class AppState;

// The state and rules of the Resize Images sheet, without widgets: the size
// text and the preset it stands for, format, quality, the RAW and folder
// options, the target folder, and starting, stopping and following a run.
// The run (ResizeRun) belongs to the application, so a sheet closed mid-run
// lets it finish. After Stop, Resize stays disabled until the stopped run has
// finished its file. Used on the UI thread only.
class ResizeSheetModel : public QObject
{
    Q_OBJECT
public:
    explicit ResizeSheetModel(AppState &appState, QObject *parent = nullptr);

    QList<FileItem> selectedImageFiles() const;
    std::optional<QString> sameFolderTarget() const;
    std::optional<QString> targetFolder() const;
    int rawCount() const;

    const QString &maxSize() const { return m_maxSize; }
    void setMaxSize(const QString &text);
    std::optional<qint64> parsedMaxSize() const;
    const std::optional<ResizePreset> &selectedPreset() const { return m_selectedPreset; }
    void choosePreset(const ResizePreset &preset);
    void syncSelectedPreset();
    double quality() const { return m_quality; }
    void setQuality(double quality);
    ImageFormat format() const { return m_format; }
    void setFormat(ImageFormat format);
    bool excludeRawFiles() const { return m_excludeRawFiles; }
    void setExcludeRawFiles(bool exclude);
    const std::optional<QString> &outputFolder() const { return m_outputFolder; }
    void setOutputFolder(const std::optional<QString> &folder);
    bool useSameFolder() const { return m_useSameFolder; }
    void setUseSameFolder(bool same);

    bool canResize() const;
    void startResize();
    void stopProcessing();
    ResizeRun *run() const { return qobject_cast<ResizeRun *>(m_run.get()); }
    bool isProcessing() const { return m_run.isProcessing(); }
    bool isComplete() const { return m_run.isComplete(); }
    int processedCount() const { return m_run.processedCount(); }
    int failedCount() const { return m_run.failedCount(); }
    FileProcessingStatus status(const QUuid &id) const;
    void dismiss();
    void finish();

    // Footer texts: "Select an output folder to continue", "Resize to max
    // 1920px", "2 RAW files will be skipped"; empty when not shown.
    QString footerText() const;
    QString rawSkipText() const;

Q_SIGNALS:
    void changed();
    void runChanged();

private:
    AppState &m_appState;
    QString m_maxSize = QStringLiteral("1920");
    std::optional<ResizePreset> m_selectedPreset;
    double m_quality = 0.85;
    ImageFormat m_format = ImageFormat::original;
    bool m_excludeRawFiles = true;
    std::optional<QString> m_outputFolder;
    bool m_useSameFolder = false;
    SheetRun m_run;
    FileStatusMap m_statusesBefore; // earlier runs' statuses, for files the latest run has none for
};
