/*
 * Times vipsthumbnail over files dealt into per-process shares. Each process gets
 * VIPS_CONCURRENCY=1 and one share on its command line. The function waits for every process and
 * returns the wall-clock seconds from the first start to the last finish.
 */
#include "support/VipsBaseline.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <memory>
#include <vector>

double timeVipsThumbnail(const QStringList &files, int parallelism, const QStringList &sizeOptions,
                         const QString &outDir, const QString &outName)
{
    QDir(outDir).removeRecursively();
    QDir().mkpath(outDir);
    // parallelism must be at least 1, or the modulo below divides by zero. Shares are dealt round
    // robin, so 10 files over 4 processes give shares of 3, 3, 2 and 2.
    QList<QStringList> shares(parallelism);
    for (qsizetype i = 0; i < files.size(); ++i)
        shares[i % parallelism].append(files[i]);
    // The timer starts after the output folder is reset and the shares are split, so only the
    // processes are timed.
    QElapsedTimer timer;
    timer.start();
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QStringList &share : shares) {
        if (share.isEmpty())
            continue;
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VIPS_CONCURRENCY"), QStringLiteral("1"));
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral("vipsthumbnail"),
                       sizeOptions + QStringList{QStringLiteral("-o"), outDir + u'/' + outName} + share);
        processes.push_back(std::move(process));
    }
    for (auto &process : processes)
        process->waitForFinished(-1);
    return timer.nsecsElapsed() / 1e9;
}
