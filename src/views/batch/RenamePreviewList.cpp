/*
 * The list model holds its own list of previews. setPreviews either signals dataChanged for the
 * same files or resets the model. data() gives "old → new" text, or the name alone when it is
 * unchanged, with the conflict reason in the tooltip and appended to the accessible text. The
 * delegate reads each preview straight from preview(row) rather than through data(). It paints a
 * status symbol, the old name and, for a change, the new name on a second line. Every row has the
 * same height.
 */
#include "views/batch/RenamePreviewList.h"

#include "views/style/ColorStyle.h"
#include "views/style/Symbols.h"
#include "views/style/TextStyle.h"
#include "views/templates/TemplateWidgets.h"

#include <QPainter>

#include <algorithm>

void RenamePreviewListModel::setPreviews(const QList<FileSystemService::RenamePreview> &previews)
{
    // A new pattern over the same files changes the rows' text only: the
    // list keeps its scroll position and repaints the rows it shows.
    const bool sameFiles = !previews.isEmpty() && previews.size() == m_previews.size() &&
                           std::equal(previews.cbegin(), previews.cend(), m_previews.cbegin(),
                                      [](const auto &a, const auto &b) { return a.original.path == b.original.path; });
    if (sameFiles) {
        m_previews = previews;
        // The list is known to be non-empty here, so index(size - 1) is valid.
        Q_EMIT dataChanged(index(0), index(int(m_previews.size()) - 1));
        return;
    }
    beginResetModel();
    m_previews = previews;
    endResetModel();
}

int RenamePreviewListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_previews.size());
}

QVariant RenamePreviewListModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end, and invalid indexes, answer with an empty variant for every role.
    if (!index.isValid() || index.row() >= m_previews.size())
        return {};
    const auto &preview = m_previews.at(index.row());
    // Why the new name cannot be used at all (too long, a slash...); empty
    // for a usable name, and for a mere clash with another file.
    const QString &reason = preview.conflictReason;
    if (role == Qt::ToolTipRole)
        return reason.isEmpty() ? QVariant() : QVariant(reason);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        QString text = preview.newName == preview.original.name
                           ? preview.original.name
                           : preview.original.name + QStringLiteral(" → ") + preview.newName;
        if (role == Qt::AccessibleTextRole && !reason.isEmpty())
            text += QStringLiteral(". ") + reason;
        return text;
    }
    return {};
}

void RenamePreviewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The static_cast relies on this delegate being set only on views of a RenamePreviewListModel.
    const auto *model = static_cast<const RenamePreviewListModel *>(index.model());
    const FileSystemService::RenamePreview &preview = model->preview(index.row());
    painter->save();
    const bool changes = preview.newName != preview.original.name;
    QString symbolName = QStringLiteral("checkmark.circle.fill");
    QColor symbolColour = TemplateWidgets::green();
    // A conflict wins over an unchanged name. The green check appears only for a changed name with
    // no conflict.
    if (preview.hasConflict) {
        symbolName = QStringLiteral("exclamationmark.triangle.fill");
        symbolColour = TemplateWidgets::orange();
    } else if (!changes) {
        symbolName = QStringLiteral("minus.circle");
        symbolColour = Style::color(Style::ColorRole::tertiary);
    }
    // The row is inset 12px at the sides and 4px at the top and bottom. The 16px icon is centred
    // vertically in that area.
    const QRect area = option.rect.adjusted(12, 4, -12, -4);
    const QRect iconRect(area.left(), area.center().y() - 8, 16, 16);
    Style::symbolIcon(symbolName, symbolColour).paint(painter, iconRect);

    const QFont body = Style::font(Style::TextRole::body);
    const QFontMetrics metrics(body);
    const int x = iconRect.right() + 12;
    const int width = area.right() - x;
    QFont oldFont = body;
    oldFont.setStrikeOut(changes);
    painter->setFont(oldFont);
    painter->setPen(Style::color(Style::ColorRole::secondary));
    const int lineHeight = metrics.height();
    // An unchanged name is one line centred in the row. A changed one puts the old name at the top
    // and the new name one line plus 4px lower.
    const int top = changes ? area.top() : area.center().y() - lineHeight / 2;
    painter->drawText(QRect(x, top, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(preview.original.name, Qt::ElideMiddle, width));
    if (changes) {
        // The 12px arrow is centred in the second line. With a 16px line it sits (16 - 12) / 2 =
        // 2px down.
        const QRect arrow(x, top + lineHeight + 4 + (lineHeight - 12) / 2, 12, 12);
        Style::symbolIcon(QStringLiteral("arrow.right"), Style::color(Style::ColorRole::tertiary))
            .paint(painter, arrow);
        QFont newFont = Style::font(Style::TextRole::body, QFont::Medium);
        painter->setFont(newFont);
        painter->setPen(preview.hasConflict ? TemplateWidgets::red() : Style::color(Style::ColorRole::primary));
        const int textX = arrow.right() + 6;
        painter->drawText(QRect(textX, top + lineHeight + 4, area.right() - textX, lineHeight),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(newFont).elidedText(preview.newName, Qt::ElideMiddle, area.right() - textX));
    }
    painter->restore();
}

QSize RenamePreviewDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // One height for every row (room for the old and the new name), so the
    // list never measures ten thousand rows.
    const int line = QFontMetrics(Style::font(Style::TextRole::body)).height();
    // Matches paint's layout: 4px top, a line, a 4px gap, a line and 4px bottom. With a 16px line
    // that is 8 + 32 + 4 = 44.
    return QSize(option.rect.width(), 8 + 2 * line + 4);
}
