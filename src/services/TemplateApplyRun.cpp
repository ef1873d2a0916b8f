#include "services/TemplateApplyRun.h"

#include "platform/FileTransfer.h"
#include "platform/ImageLoader.h"
#include "platform/imaging/FileImageEncoder.h"
#include "platform/imaging/TemplateSizeRule.h"
#include "services/ExifToolService.h"

#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent>

#include <deque>
#include <filesystem>
#include <system_error>

namespace {

QString replacedExtension(const QString &path, const QString &extension)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.left(dot) : name;
    return info.path() + u'/' + base + u'.' + extension;
}

std::optional<QString> createFolder(const QString &folder)
{
    std::error_code error;
    const std::filesystem::path path(QFile::encodeName(folder).toStdString());
    if (std::filesystem::is_directory(path, error))
        return std::nullopt;
    std::filesystem::create_directories(path, error);
    if (error)
        return QString::fromLocal8Bit(error.message());
    return std::nullopt;
}

} // namespace

// What the worker shares with the run object, which may go first.
struct TemplateApplyRun::Shared
{
    std::atomic<bool> cancelled{false};
    QThreadPool encoders;
};

TemplateApplyRun::TemplateApplyRun(QList<TemplateService::OrganizationPreview> previews, Template templateValue,
                                   ExifToolService &exifTool, QObject *parent)
    : QObject(parent), m_previews(std::move(previews)), m_template(std::move(templateValue)), m_exifTool(exifTool),
      m_shared(std::make_shared<Shared>())
{
    m_rowThread.setMaxThreadCount(1);
    m_shared->encoders.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

TemplateApplyRun::~TemplateApplyRun()
{
    m_shared->cancelled = true;
    m_rowThread.waitForDone();
    m_shared->encoders.waitForDone();
}

bool TemplateApplyRun::reencodes(const FileItem &item, const Template &templateValue)
{
    const std::optional<ResizeSettings> &resize = templateValue.resizeSettings;
    if (!resize || !resize->enabled || !isImage(item.fileType))
        return false;
    return !(resize->excludeRawFiles && item.fileType == FileType::raw);
}

QString TemplateApplyRun::destinationFor(const TemplateService::OrganizationPreview &preview,
                                         const Template &templateValue)
{
    if (!reencodes(preview.sourceItem, templateValue))
        return preview.destinationFile;
    const FileImageEncoder::OutputFormat format =
        FileImageEncoder::outputFormatFor(templateValue.resizeSettings->format, preview.sourceItem.path);
    if (templateValue.resizeSettings->format == ImageFormat::original &&
        FileImageEncoder::keepsSourceExtension(format, preview.sourceItem.path))
        return preview.destinationFile;
    return replacedExtension(preview.destinationFile, FileImageEncoder::extensionFor(format));
}

void TemplateApplyRun::start()
{
    if (m_started)
        return;
    m_started = true;
    m_running = true;
    m_processedCount = 0;
    m_failedCount = 0;
    for (const auto &preview : m_previews)
        m_statuses.insert(preview.sourceItem.id, FileProcessingStatus::pending());
    Q_EMIT progressChanged();
    m_work = QtConcurrent::run(&m_rowThread, [this] { work(); });
}

void TemplateApplyRun::stop()
{
    m_shared->cancelled = true;
    if (m_running) {
        m_running = false;
        Q_EMIT progressChanged();
    }
}

void TemplateApplyRun::post(std::function<void(TemplateApplyRun *)> change)
{
    QMetaObject::invokeMethod(
        this, [this, change = std::move(change)] { change(this); }, Qt::QueuedConnection);
}

void TemplateApplyRun::work()
{
    using Encoding = QFuture<FileImageEncoder::Result>;
    struct Ahead
    {
        qsizetype row;
        qint64 pixels;
        Encoding future;
    };
    std::deque<Ahead> ahead;
    qint64 pixelsInFlight = 0;
    qsizetype nextToEncode = 0;
    const std::shared_ptr<Shared> shared = m_shared;

    // Starts encodings for the rows after the one in hand, within the budget.
    auto fillAhead = [&](qsizetype current) {
        const int width = shared->encoders.maxThreadCount() + 1;
        nextToEncode = std::max(nextToEncode, current);
        while (nextToEncode < m_previews.size() && qsizetype(ahead.size()) < width) {
            const auto &preview = m_previews.at(nextToEncode);
            if (!reencodes(preview.sourceItem, m_template)) {
                ++nextToEncode;
                continue;
            }
            const std::optional<ImageProperties> properties = ImageLoader::readProperties(preview.sourceItem.path);
            const qint64 pixels =
                properties ? qint64(properties->pixelSize.width()) * properties->pixelSize.height() : 0;
            if (!ahead.empty() && pixelsInFlight + pixels > kPixelBudget)
                break;
            const ResizeSettings resize = *m_template.resizeSettings;
            FileImageEncoder::Request request{
                preview.sourceItem.path, FileImageEncoder::outputFormatFor(resize.format, preview.sourceItem.path),
                resize.quality,
                [resize](const QSize &size) { return templateTargetSize(size, resize.maxWidth, resize.maxHeight); }};
            ahead.push_back({nextToEncode, pixels, QtConcurrent::run(&shared->encoders, [request] {
                                 return FileImageEncoder::encode(request);
                             })});
            pixelsInFlight += pixels;
            ++nextToEncode;
        }
    };

    for (qsizetype row = 0; row < m_previews.size(); ++row) {
        if (shared->cancelled)
            break;
        if (m_beforeRow)
            m_beforeRow(row);
        const TemplateService::OrganizationPreview &preview = m_previews.at(row);
        const QUuid id = preview.sourceItem.id;
        const QString name = preview.sourceItem.name;
        post([id, name](TemplateApplyRun *run) {
            run->m_statuses.insert(id, FileProcessingStatus::processing());
            run->m_currentFile = name;
            Q_EMIT run->statusChanged(id);
            Q_EMIT run->progressChanged();
        });
        fillAhead(row);

        std::optional<Encoding> encoding;
        if (!ahead.empty() && ahead.front().row == row) {
            encoding = ahead.front().future;
            pixelsInFlight -= ahead.front().pixels;
            ahead.pop_front();
        }

        const auto outcome = [&]() -> FileProcessingStatus {
            if (preview.escapesOutputFolder)
                return FileProcessingStatus::failed(invalidDestinationMessage());
            if (const std::optional<QString> error = createFolder(preview.destinationFolder))
                return FileProcessingStatus::failed(*error);
            const QString destination = destinationFor(preview, m_template);
            if (FileTransfer::exists(destination))
                return FileProcessingStatus::skipped();

            if (encoding) {
                const FileImageEncoder::Result result = encoding->result();
                if (const auto *error = std::get_if<FileImageEncoderError>(&result))
                    return FileProcessingStatus::failed(error->localizedDescription());
                bool nameTaken = false;
                if (const std::optional<QString> error = FileImageEncoder::writeNewFile(
                        std::get<FileImageEncoder::Encoded>(result).bytes, destination, &nameTaken))
                    return nameTaken ? FileProcessingStatus::skipped() : FileProcessingStatus::failed(*error);
            } else if (const FileTransfer::Status failure =
                           FileTransfer::copyItem(preview.sourceItem.path, destination)) {
                if (failure->errnum == EEXIST && FileTransfer::exists(destination))
                    return FileProcessingStatus::skipped();
                return FileProcessingStatus::failed(qt_error_string(failure->errnum));
            }

            if (m_template.hasMetadataAdjustments()) {
                try {
                    m_exifTool.applyAdjustments(destination, *m_template.metadataAdjustmentSettings).waitForFinished();
                } catch (const ExifToolError &error) {
                    return FileProcessingStatus::failed(error.errorDescription());
                } catch (...) {
                    return FileProcessingStatus::failed(QStringLiteral("Unknown error"));
                }
            }
            return FileProcessingStatus::completed();
        }();

        post([id, outcome](TemplateApplyRun *run) {
            run->m_statuses.insert(id, outcome);
            if (outcome.state == FileProcessingStatus::State::failed)
                ++run->m_failedCount;
            else
                ++run->m_processedCount;
            Q_EMIT run->statusChanged(id);
            Q_EMIT run->progressChanged();
        });
    }
    // Work done ahead for rows never reached is dropped unwritten.
    for (Ahead &pending : ahead)
        pending.future.cancel();

    post([](TemplateApplyRun *run) {
        run->m_currentFile.clear();
        run->m_running = false;
        run->m_finished = true;
        Q_EMIT run->progressChanged();
        Q_EMIT run->finished();
    });
}
