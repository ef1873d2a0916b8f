#pragma once

#include "models/FileItem.h"

#include <QSet>

// What a selection holds, counted: its files (folders aside), how many are
// photos and RAW files, and their bytes. Kept up to date file by file as the
// selection changes, so a summary of 10,000 selected files costs no more
// than one of three.
struct SelectionTotals
{
    qint64 files = 0;
    qint64 photos = 0;
    qint64 raws = 0;
    qint64 bytes = 0;

    void add(const FileItem &item) { count(item, 1); }
    void remove(const FileItem &item) { count(item, -1); }

    static SelectionTotals of(const QSet<FileItem> &selection)
    {
        SelectionTotals totals;
        for (const FileItem &item : selection)
            totals.add(item);
        return totals;
    }

    bool operator==(const SelectionTotals &) const = default;

private:
    void count(const FileItem &item, int sign)
    {
        if (item.isDirectory)
            return;
        files += sign;
        photos += item.fileType == FileType::photo ? sign : 0;
        raws += item.fileType == FileType::raw ? sign : 0;
        bytes += sign * item.size;
    }
};
