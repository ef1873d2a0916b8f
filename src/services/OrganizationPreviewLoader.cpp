/*
 * Builds the organisation preview on a pool thread after first collecting each readable file's
 * metadata into a table keyed by path.
 */
#include "services/OrganizationPreviewLoader.h"

#include "services/MetadataService.h"

#include <QtConcurrent>

namespace OrganizationPreviewLoader {

QFuture<QList<TemplateService::OrganizationPreview>> load(MetadataService &metadata, const Template &templateValue,
                                                          const QList<FileItem> &files, const QString &outputFolder)
{
    // metadata is captured by reference, so the service must outlive the returned future; each
    // result() call blocks this thread until that file's read ends.
    return QtConcurrent::run([&metadata, templateValue, files, outputFolder] {
        QHash<QString, FileMetadata> facts;
        for (const FileItem &file : files) {
            if (const std::optional<FileMetadata> found = metadata.metadata(file.path).result())
                facts.insert(file.path, *found);
        }
        return TemplateService::generateOrganizationPreview(templateValue, files, outputFolder, facts);
    });
}

} // namespace OrganizationPreviewLoader
