#pragma once

#include <QString>
#include <QStringList>

// The outside yardstick of the image benches: seconds for `parallelism`
// vipsthumbnail processes, each single-threaded and each given an equal
// share of `files`, called with `sizeOptions` and writing to
// `outDir/outName` (vipsthumbnail's "-o" pattern). `outDir` is emptied first.
double timeVipsThumbnail(const QStringList &files, int parallelism, const QStringList &sizeOptions,
                         const QString &outDir, const QString &outName);
