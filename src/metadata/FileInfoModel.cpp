/*
 * Drives the file information sheet. loadData starts the thumbnail, facts, exiftool and
 * stored-analysis loads, and each answer updates one member and emits its signal. Exif reads are
 * counted, so overlapping reads keep the loading state until the last one ends, and a single-tag
 * write reads all tags again. An analysis goes from requestAnalysis or confirmOverride to
 * checkReadinessAndAnalyze and then analyzeImage, with m_isAnalyzing held from the first step to
 * the last answer. Errors that may hold web addresses are logged through withoutAddressQueries.
 */
#include "metadata/FileInfoModel.h"

#include "platform/LogError.h"
#include "services/ExifToolService.h"
#include "utilities/ContinueOn.h"

#include <QRegularExpression>

QString withoutAddressQueries(const QString &text)
{
    // Group 1 keeps a scheme, "://" and the address up to the first ?, #, space or quote. The ? or
    // # and everything after it up to the next space or quote is dropped, so the query and
    // fragment go while the address and the text around it stay.
    static const QRegularExpression query(QStringLiteral(R"(([a-zA-Z][a-zA-Z0-9+.-]*://[^\s?#"']*)[?#][^\s"']*)"));
    QString result = text;
    result.replace(query, QStringLiteral("\\1"));
    return result;
}

FileInfoModel::FileInfoModel(const DisplayItem &item, FileInfoServices services, QObject *parent)
    : QObject(parent), m_item(item), m_services(std::move(services))
{
}

bool FileInfoModel::isImageItem() const
{
    return isImage(primaryFile().fileType);
}

void FileInfoModel::loadData()
{
    const QString path = primaryFile().path;
    // A failed thumbnail load is ignored and leaves m_thumbnail empty.
    if (m_services.thumbnail) {
        continueOn(
            m_services.thumbnail(path), this,
            [this](const std::optional<QImage> &image) {
                m_thumbnail = image;
                Q_EMIT thumbnailChanged();
            },
            [](const FutureFailure &) {});
    }
    // Success, failure and a missing service all end here, so the loading flag drops in every
    // case; without a service it runs before loadData returns.
    auto metadataDone = [this](const std::optional<FileMetadata> &metadata) {
        m_metadata = metadata;
        m_isLoadingMetadata = false;
        Q_EMIT metadataChanged();
    };
    if (m_services.metadata) {
        continueOn(m_services.metadata(path), this, metadataDone,
                   [metadataDone](const FutureFailure &) { metadataDone(std::nullopt); });
    } else {
        metadataDone(std::nullopt);
    }
    // Non-image items stop here: no exiftool lookup, no tag read and no stored analysis.
    if (!isImageItem())
        return;
    if (m_services.exifTool) {
        continueOn(
            m_services.exifTool->findExifTool(), this,
            [this](const std::optional<QString> &found) {
                // Without exiftool the availability flag stays false and no tags are read.
                if (!found)
                    return;
                m_exifToolAvailable = true;
                Q_EMIT exifToolAvailableChanged();
                loadExifMetadata();
            },
            [](const FutureFailure &) {});
    }
    if (m_services.analysis) {
        continueOn(
            m_services.analysis->storedAnalysis(primaryFile()), this,
            [this](const std::optional<AnalysisResult> &analysis) {
                m_aiAnalysis = analysis;
                Q_EMIT analysisChanged();
            },
            [this](const FutureFailure &failure) {
                QV_LOG_ERROR(QStringLiteral("Failed to load AI analysis: ") + withoutAddressQueries(failure.text()),
                             LogCategory::Ollama);
                m_aiAnalysis.reset();
                Q_EMIT analysisChanged();
            });
    }
}

void FileInfoModel::loadExifMetadata(std::function<void()> done)
{
    if (!m_services.exifTool) {
        if (done)
            done();
        return;
    }
    // This is a counter rather than a flag, and it is raised before the read starts, so
    // isLoadingExifMetadata is true at once and stays true while any read runs.
    ++m_exifReadsRunning;
    Q_EMIT exifMetadataChanged();
    auto finish = [this, done](const QJsonObject &metadata) {
        --m_exifReadsRunning;
        m_exifMetadata = metadata;
        Q_EMIT exifMetadataChanged();
        if (done)
            done();
    };
    continueOn(
        m_services.exifTool->readMetadata(primaryFile().path), this, finish, [finish](const FutureFailure &failure) {
            QV_LOG_ERROR(QStringLiteral("Failed to load ExifTool metadata: ") + failure.text(), LogCategory::ExifTool);
            // A failed read replaces the shown tags with an empty object.
            finish({});
        });
}

void FileInfoModel::setExifGroupExpanded(const QString &group, bool expanded)
{
    if (m_exifExpandedGroups.set(group, expanded))
        Q_EMIT exifExpandedGroupsChanged();
}

void FileInfoModel::saveMetadataField(const QString &field, const QString &value)
{
    if (!m_services.exifTool)
        return;
    continueOn(
        m_services.exifTool->writeField(primaryFile().path, field, value), this,
        [this] {
            // A successful write clears the previous write's error before the tags are read again.
            if (!m_fieldSaveError.isEmpty()) {
                m_fieldSaveError.clear();
                Q_EMIT fieldSaveErrorChanged();
            }
            loadExifMetadata();
        },
        [this](const FutureFailure &failure) {
            const QString error = failure.text();
            QV_LOG_ERROR(QStringLiteral("Failed to save metadata: ") + error, LogCategory::ExifTool);
            m_fieldSaveError = QStringLiteral("Failed to save metadata: ") + error;
            Q_EMIT fieldSaveErrorChanged();
        });
}

void FileInfoModel::setAnalyzing(bool analyzing)
{
    if (m_isAnalyzing == analyzing)
        return;
    m_isAnalyzing = analyzing;
    Q_EMIT analyzingChanged();
}

void FileInfoModel::requestAnalysis()
{
    // Both entry points refuse while busy; confirmOverride differs only in skipping the
    // existing-analysis question.
    if (!m_services.analysis || m_isAnalyzing)
        return;
    if (m_aiAnalysis) {
        Q_EMIT overrideConfirmationRequested();
        return;
    }
    checkReadinessAndAnalyze();
}

void FileInfoModel::confirmOverride()
{
    if (!m_services.analysis || m_isAnalyzing)
        return;
    checkReadinessAndAnalyze();
}

void FileInfoModel::checkReadinessAndAnalyze()
{
    // Busy from the press on: a second press during the readiness check must
    // not start a second check and a second analysis.
    setAnalyzing(true);
    continueOn(
        m_services.analysis->checkReadiness(), this,
        [this](const AnalysisReadiness &readiness) {
            if (readiness.ready) {
                analyzeImage();
                return;
            }
            // When not ready, the busy state ends, and the dialog is requested only when the check
            // gave a message.
            setAnalyzing(false);
            if (readiness.message)
                Q_EMIT setupRequired(*readiness.message);
        },
        [this](const FutureFailure &failure) {
            setAnalyzing(false);
            QV_LOG_ERROR(QStringLiteral("Failed to analyze image: ") + withoutAddressQueries(failure.text()),
                         LogCategory::Ollama);
        });
}

void FileInfoModel::analyzeImage()
{
    AIAnalysisSettings settings = m_services.analysis->analysisSettings();
    // Asked from the sheet, the model is always asked, analysed before or not.
    settings.skipExistingAnalysis = false;
    continueOn(
        m_services.analysis->analyzeImage(primaryFile(), settings), this,
        [this](const AnalysisResult &result) {
            // Busy is cleared before analysisChanged, so listeners see the new result with the
            // button free. A failure keeps the previous analysis.
            m_aiAnalysis = result;
            setAnalyzing(false);
            Q_EMIT analysisChanged();
        },
        [this](const FutureFailure &failure) {
            setAnalyzing(false);
            QV_LOG_ERROR(QStringLiteral("Failed to analyze image: ") + withoutAddressQueries(failure.text()),
                         LogCategory::Ollama);
        });
}
