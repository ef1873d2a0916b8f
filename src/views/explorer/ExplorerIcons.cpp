#include "views/explorer/ExplorerIcons.h"

#include <QApplication>
#include <QStyle>

namespace {
QIcon themed(const char *name, QStyle::StandardPixmap fallback)
{
    const QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
    return icon.isNull() ? QApplication::style()->standardIcon(fallback) : icon;
}
}

namespace ExplorerIcons {

QIcon folder()
{
    static const QIcon icon = themed("folder", QStyle::SP_DirIcon);
    return icon;
}

QIcon forFileType(FileType type)
{
    static const QIcon photo = themed("image-x-generic", QStyle::SP_FileIcon);
    static const QIcon raw = themed("camera-photo", QStyle::SP_FileIcon);
    static const QIcon other = themed("text-x-generic", QStyle::SP_FileIcon);
    switch (type) {
    case FileType::directory:
        return folder();
    case FileType::photo:
        return photo;
    case FileType::raw:
        return raw;
    case FileType::other:
        return other;
    }
    return other;
}

QIcon pairBadge()
{
    static const QIcon icon = themed("emblem-documents", QStyle::SP_FileDialogListView);
    return icon;
}

QIcon chevronRight()
{
    static const QIcon icon = themed("go-next", QStyle::SP_ArrowRight);
    return icon;
}

}
