#pragma once

#include "services/FileSystemService.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

// The rename sheet's preview rows as a list model, so that ten thousand
// files cost one change notice per keystroke, not ten thousand widgets.
class RenamePreviewListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setPreviews(const QList<FileSystemService::RenamePreview> &previews);
    const FileSystemService::RenamePreview &preview(int row) const { return m_previews.at(row); }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<FileSystemService::RenamePreview> m_previews;
};

// One preview row: the status symbol (conflict, unchanged, renamed), the
// old name (struck through when it changes) and, when it changes, an arrow
// with the new name, red for a conflict.
class RenamePreviewDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
