#pragma once

// Fault fixtures shared by the file-service tests: a folder that refuses
// changes, a second file system, and a folder entry no copy can reproduce.

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QString>

#include <unistd.h>

namespace FileFaults {

inline bool runQuietly(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Makes a folder refuse new and removed entries while the object lives:
// permission bits for an ordinary user, the immutable attribute for root,
// whom permission bits do not stop.
class UnwritableFolder
{
public:
    explicit UnwritableFolder(const QString &path) : m_path(path)
    {
        if (::geteuid() != 0) {
            m_active = QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
            if (!m_active)
                m_reason = QStringLiteral("cannot change the folder's permissions");
            return;
        }
        m_active = runQuietly(QStringLiteral("chattr"), {QStringLiteral("+i"), path});
        if (!m_active)
            m_reason = QStringLiteral("running as root and the immutable attribute is not available here");
    }
    ~UnwritableFolder()
    {
        if (!m_active)
            return;
        if (::geteuid() != 0)
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        else
            runQuietly(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    }
    UnwritableFolder(const UnwritableFolder &) = delete;
    UnwritableFolder &operator=(const UnwritableFolder &) = delete;

    bool isActive() const { return m_active; }
    QString reason() const { return m_reason; }

private:
    QString m_path;
    bool m_active = false;
    QString m_reason;
};

// A small tmpfs mounted for the object's life, so a test has two file
// systems. Needs root (mount); otherwise isMounted() is false.
class ScratchFileSystem
{
public:
    explicit ScratchFileSystem(const QString &mountPoint) : m_mountPoint(mountPoint)
    {
        QDir().mkpath(mountPoint);
        if (::geteuid() != 0) {
            m_reason = QStringLiteral("mounting a second file system needs root");
            return;
        }
        m_mounted =
            runQuietly(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                 QStringLiteral("size=32m"), QStringLiteral("tmpfs"), mountPoint});
        if (!m_mounted)
            m_reason = QStringLiteral("mount -t tmpfs is not allowed here");
    }
    ~ScratchFileSystem()
    {
        // Lazy, so a test that left a descriptor open still unmounts.
        if (m_mounted)
            runQuietly(QStringLiteral("umount"), {QStringLiteral("-l"), m_mountPoint});
    }
    ScratchFileSystem(const ScratchFileSystem &) = delete;
    ScratchFileSystem &operator=(const ScratchFileSystem &) = delete;

    bool isMounted() const { return m_mounted; }
    QString reason() const { return m_reason; }

private:
    QString m_mountPoint;
    bool m_mounted = false;
    QString m_reason;
};

// A socket entry in a folder: a copy cannot reproduce it, so copying the
// folder fails part-way through, as root too.
class SocketEntry
{
public:
    explicit SocketEntry(const QString &path)
    {
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        m_listening = m_server.listen(path);
    }
    bool isListening() const { return m_listening; }

private:
    QLocalServer m_server;
    bool m_listening = false;
};

// Entries a transfer left behind under its temporary names.
inline QStringList temporaryLeftovers(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".quorvela-*")},
                                  QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace FileFaults
