#pragma once

#include "models/Template.h"
#include "services/FileBatchRun.h"
#include "services/TemplateService.h"

class ExifToolService;

// One application of a template to the rows of its organisation preview:
// copies (re-encoded when the template resizes) below the output folder,
// renamed and organised as previewed, then adjusted by exiftool when the
// template asks. Sources are never written, moved or deleted, and nothing
// that exists is ever replaced.
//
// The rows are worked one at a time, in order, on the run's worker: status
// "processing", the folder, the name, the existence test, the write, the
// metadata step, the outcome; only the re-encoding of the next rows may go
// ahead (see FileBatchRun for threads, order and Stop).
class TemplateApplyRun : public FileBatchRun
{
    Q_OBJECT
public:
    TemplateApplyRun(QList<TemplateService::OrganizationPreview> previews, Template templateValue,
                     ExifToolService &exifTool, QObject *parent = nullptr);

    // The text of a row whose destination lies outside the output folder.
    static QString invalidDestinationMessage() { return QStringLiteral("Invalid destination folder."); }
    // The destination a row is written to: the previewed file, with the
    // extension of the format the template converts to (an excluded RAW file
    // keeps its own; "Original" that cannot keep the source's encoding writes
    // ".jpg").
    static QString destinationFor(const TemplateService::OrganizationPreview &preview, const Template &templateValue);
    // Whether the row's file is re-encoded rather than copied byte for byte.
    static bool reencodes(const FileItem &item, const Template &templateValue);
};
