#pragma once

#include "models/FileItem.h"

#include <QList>
#include <QSet>
#include <QString>

// The files a template is applied to: the photo and RAW files of the active
// pane's selection or, when nothing is selected, those at the top level of
// the active pane's folder (hidden files skipped). Sets have no order of
// their own, so both are put in natural name order: counters follow one
// stable order.
namespace TemplateApplyFiles {

QList<FileItem> filesToProcess(const QSet<FileItem> &selection, const QString &currentFolder);
// The photo and RAW files at the top level of `folder`; empty when it cannot be listed.
QList<FileItem> photosInFolder(const QString &folder);

} // namespace TemplateApplyFiles
