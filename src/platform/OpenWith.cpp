/*
 * Lists and launches the desktop applications registered for a file, through GIO. applicationsFor
 * reads the file's content type, collects each registered entry that has an id, and sorts the
 * entries by name. launch starts an entry by id, and launchChosen starts a picked ".desktop" file
 * or executable. The first two paths share launchInfo, which hands the file to the application and
 * logs any failure.
 */
#include "platform/OpenWith.h"

#include "platform/LogError.h"
#include "utilities/CodePointOrder.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <algorithm>

namespace {
// Passes a one-element file list and no launch context. The list cell and the GFile are freed on
// both outcomes, and only the boolean reaches the caller.
bool launchInfo(GAppInfo *app, const QString &path)
{
    GFile *file = g_file_new_for_path(QFile::encodeName(path).constData());
    GList *files = g_list_append(nullptr, file);
    GError *error = nullptr;
    const bool launched = g_app_info_launch(app, files, nullptr, &error);
    if (!launched) {
        QV_LOG_ERROR(QStringLiteral("Could not open the file with %1: %2")
                         .arg(QString::fromUtf8(g_app_info_get_name(app)),
                              error ? QString::fromUtf8(error->message) : QString()),
                     LogCategory::FileManager);
        g_clear_error(&error);
    }
    // g_list_free releases only the list cells, so the GFile needs its own unref after it.
    g_list_free(files);
    g_object_unref(file);
    return launched;
}
} // namespace

namespace OpenWith {

QList<Application> applicationsFor(const QString &path)
{
    QList<Application> result;
    GFile *file = g_file_new_for_path(QFile::encodeName(path).constData());
    // Only the content type is asked for. A missing or unreadable file yields no info, and an
    // empty list comes back without any log.
    GFileInfo *info =
        g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    g_object_unref(file);
    if (!info)
        return result;
    const char *type = g_file_info_get_content_type(info);
    if (type) {
        GList *apps = g_app_info_get_all_for_type(type);
        for (GList *entry = apps; entry; entry = entry->next) {
            auto *app = G_APP_INFO(entry->data);
            const char *id = g_app_info_get_id(app);
            // Entries without an id are skipped, since launch can only find an entry again by its
            // id.
            if (id)
                result.append({QString::fromUtf8(id), QString::fromUtf8(g_app_info_get_name(app))});
        }
        // Unrefs every GAppInfo as well as the list.
        g_list_free_full(apps, g_object_unref);
    }
    g_object_unref(info);
    // The program's name order: code points after composition, capitals first.
    std::stable_sort(result.begin(), result.end(),
                     [](const Application &a, const Application &b) { return CodePointOrder::less(a.name, b.name); });
    return result;
}

bool launch(const QString &id, const QString &path)
{
    GDesktopAppInfo *app = g_desktop_app_info_new(id.toUtf8().constData());
    // An unknown id yields no entry, so false comes back without a log.
    if (!app)
        return false;
    const bool launched = launchInfo(G_APP_INFO(app), path);
    g_object_unref(app);
    return launched;
}

bool launchChosen(const QString &chosen, const QString &path)
{
    // The choice rests on the suffix alone; a ".desktop" path that does not parse returns false.
    if (chosen.endsWith(QStringLiteral(".desktop"))) {
        GDesktopAppInfo *app = g_desktop_app_info_new_from_filename(QFile::encodeName(chosen).constData());
        if (!app)
            return false;
        const bool launched = launchInfo(G_APP_INFO(app), path);
        g_object_unref(app);
        return launched;
    }
    const QFileInfo program(chosen);
    // Anything else must be an executable regular file. startDetached reports only whether the
    // process started, not how it ends.
    if (!program.isFile() || !program.isExecutable())
        return false;
    return QProcess::startDetached(program.absoluteFilePath(), {path});
}

} // namespace OpenWith
