/*
 * Template application is wired into FileBatchRun as two callbacks per row: encodingFor says
 * whether a row is re-encoded and with what request, and process does the row's folder, existence
 * test, write and metadata step. Both look a row up by its index in the previews list, which the
 * constructor also turns into the batch's items in the same order. reencodes and destinationFor
 * decide between copying and re-encoding and where the result goes, so both callbacks agree on the
 * file written.
 */
#include "services/TemplateApplyRun.h"

#include "platform/FileTransfer.h"
#include "platform/RegularFile.h"
#include "platform/imaging/FileImageEncoder.h"
#include "platform/imaging/TemplateSizeRule.h"
#include "services/ExifToolService.h"

#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

QString replacedExtension(const QString &path, const QString &extension)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // Requiring dot > 0 keeps a leading dot as part of the name. For the extension "jpg",
    // ".profile" becomes ".profile.jpg", "a.tar.gz" becomes "a.tar.jpg", and "IMG" becomes
    // "IMG.jpg".
    const QString base = dot > 0 ? name.left(dot) : name;
    return info.path() + u'/' + base + u'.' + extension;
}

std::optional<QString> createFolder(const QString &folder)
{
    std::error_code error;
    const std::filesystem::path path(QFile::encodeName(folder).toStdString());
    // An existing folder is accepted at once; otherwise every missing level is created, and a
    // failure comes back as the system's message text.
    if (std::filesystem::is_directory(path, error))
        return std::nullopt;
    std::filesystem::create_directories(path, error);
    if (error)
        return QString::fromLocal8Bit(error.message());
    return std::nullopt;
}

QList<FileItem> sourceItems(const QList<TemplateService::OrganizationPreview> &previews)
{
    QList<FileItem> items;
    items.reserve(previews.size());
    for (const auto &preview : previews)
        items.append(preview.sourceItem);
    return items;
}

// The row's work at its turn once its encoding (when it is re-encoded) is
// under way: folder, existence test, write, metadata step.
FileProcessingStatus applyRow(const TemplateService::OrganizationPreview &preview, const Template &templateValue,
                              const FileBatchRun::Encoding &encoding, ExifToolService &exifTool)
{
    // Copied as is, a pipe would block the copy; a name that is not valid
    // UTF-8 would copy another file.
    if (const std::optional<QString> refused = RegularFile::refusal(preview.sourceItem.path))
        return FileProcessingStatus::failed(*refused);
    // The escape test comes before the folder is created, so no folder is ever made outside the
    // output folder for such a row.
    if (preview.escapesOutputFolder)
        return FileProcessingStatus::failed(TemplateApplyRun::invalidDestinationMessage());
    if (const std::optional<QString> error = createFolder(preview.destinationFolder))
        return FileProcessingStatus::failed(*error);
    const QString destination = TemplateApplyRun::destinationFor(preview, templateValue);
    // An existing file is never replaced, so the row counts as skipped. Its folder has already
    // been created by then, so a skipped row can still leave a new empty folder.
    if (FileTransfer::exists(destination))
        return FileProcessingStatus::skipped();

    if (encoding.isValid()) {
        const FileImageEncoder::Result result = encoding.result();
        if (const auto *error = std::get_if<FileImageEncoderError>(&result))
            return FileProcessingStatus::failed(error->localizedDescription());
        // A name that appears between the existence test and the write is reported through
        // nameTaken and counts as skipped, not failed.
        bool nameTaken = false;
        if (const std::optional<QString> error = FileImageEncoder::writeNewFile(
                std::get<FileImageEncoder::Encoded>(result).bytes, destination, &nameTaken))
            return nameTaken ? FileProcessingStatus::skipped() : FileProcessingStatus::failed(*error);
    } else if (const FileTransfer::Status failure = FileTransfer::copyItem(preview.sourceItem.path, destination)) {
        // Likewise, a copy refused because the destination now exists is skipped; any other errno
        // becomes its system text.
        if (failure->errnum == EEXIST && FileTransfer::exists(destination))
            return FileProcessingStatus::skipped();
        return FileProcessingStatus::failed(qt_error_string(failure->errnum));
    }

    if (templateValue.hasMetadataAdjustments()) {
        try {
            // waitForFinished holds the worker until exiftool is done, so a row's outcome follows
            // its adjustments. A failure here leaves the written file in place and marks the row
            // failed.
            exifTool.applyAdjustments(destination, *templateValue.metadataAdjustmentSettings).waitForFinished();
        } catch (const ExifToolError &error) {
            return FileProcessingStatus::failed(error.errorDescription());
        } catch (...) {
            return FileProcessingStatus::failed(QStringLiteral("Unknown error"));
        }
    }
    return FileProcessingStatus::completed();
}

// The steps own copies of the rows and the template: the worker may outlive
// this object's own members while the run is destroyed.
FileBatchRun::Steps applySteps(const QList<TemplateService::OrganizationPreview> &previews,
                               const Template &templateValue, ExifToolService &exifTool)
{
    FileBatchRun::Steps steps;
    steps.encodingFor = [previews, templateValue](qsizetype row) -> std::optional<FileImageEncoder::Request> {
        const FileItem &source = previews.at(row).sourceItem;
        // Returning nothing makes the row a plain byte copy in applyRow.
        if (!TemplateApplyRun::reencodes(source, templateValue))
            return std::nullopt;
        // The dereference holds because reencodes is true only when resize settings are present.
        const ResizeSettings resize = *templateValue.resizeSettings;
        return FileImageEncoder::Request{
            source.path, FileImageEncoder::outputFormatFor(resize.format, source.path), resize.quality,
            [resize](const QSize &size) { return templateTargetSize(size, resize.maxWidth, resize.maxHeight); }};
    };
    // Unlike the rows and the template, exifTool is captured by reference, so the service must
    // outlive every step the worker still runs.
    steps.process = [previews, templateValue, &exifTool](qsizetype row, const FileBatchRun::Encoding &encoding) {
        return applyRow(previews.at(row), templateValue, encoding, exifTool);
    };
    return steps;
}

} // namespace

TemplateApplyRun::TemplateApplyRun(QList<TemplateService::OrganizationPreview> previews, Template templateValue,
                                   ExifToolService &exifTool, QObject *parent)
    : FileBatchRun(sourceItems(previews), applySteps(previews, templateValue, exifTool), parent)
{
}

bool TemplateApplyRun::reencodes(const FileItem &item, const Template &templateValue)
{
    const std::optional<ResizeSettings> &resize = templateValue.resizeSettings;
    if (!resize || !resize->enabled || !isImage(item.fileType))
        return false;
    // With resizing enabled and excludeRawFiles set, a RAW file is copied as is while a JPEG is
    // re-encoded; with resizing off or absent, nothing is re-encoded.
    return !(resize->excludeRawFiles && item.fileType == FileType::raw);
}

QString TemplateApplyRun::destinationFor(const TemplateService::OrganizationPreview &preview,
                                         const Template &templateValue)
{
    if (!reencodes(preview.sourceItem, templateValue))
        return preview.destinationFile;
    const FileImageEncoder::OutputFormat format =
        FileImageEncoder::outputFormatFor(templateValue.resizeSettings->format, preview.sourceItem.path);
    // Under "Original", a format that keeps the source's extension leaves the previewed name
    // untouched; every other re-encoded row takes the extension of its output format.
    if (templateValue.resizeSettings->format == ImageFormat::original &&
        FileImageEncoder::keepsSourceExtension(format, preview.sourceItem.path))
        return preview.destinationFile;
    return replacedExtension(preview.destinationFile, FileImageEncoder::extensionFor(format));
}
