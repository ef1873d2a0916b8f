#pragma once

#include "services/TemplateService.h"

#include <QFuture>

class MetadataService;

namespace OrganizationPreviewLoader {

// The organisation preview of `files`, with each file's facts read through
// `metadata` one file after another (a file whose facts cannot be read gets
// none). Runs off the UI thread; continue with continueOn().
QFuture<QList<TemplateService::OrganizationPreview>> load(MetadataService &metadata, const Template &templateValue,
                                                          const QList<FileItem> &files, const QString &outputFolder);

} // namespace OrganizationPreviewLoader
