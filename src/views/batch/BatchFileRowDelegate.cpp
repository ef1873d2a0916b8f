/*
 * Paints each row of the batch file list by hand and tells the list how tall a row is. The
 * constructor looks up the fonts, their metrics and the four status icons once. sizeHint and paint
 * read the same name and RAW metrics, so the measured height matches what paint lays out. paint
 * lets the style draw the row's background first. It then draws the status symbol at the left, the
 * size text at the right end, and the name with its optional RAW tag in the room between. Status
 * icons go through statusPicture, which keeps one rendered pixmap per icon for the current device
 * pixel ratio.
 */
#include "views/batch/BatchFileRowDelegate.h"

#include "views/batch/BatchFileListModel.h"
#include "views/style/ColorStyle.h"
#include "views/style/Symbols.h"
#include "views/style/TextStyle.h"
#include "views/templates/TemplateWidgets.h"

#include <QApplication>
#include <QPainter>

namespace {

// Logical-pixel layout constants shared by sizeHint and paint, so the height a row asks for and
// the layout it gets agree.
constexpr int iconSize = 16;
constexpr int horizontalMargin = 8;
constexpr int verticalMargin = 2;
constexpr int spacing = 10;
constexpr int lineSpacing = 2;

} // namespace

BatchFileRowDelegate::BatchFileRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_nameFont(Style::font(Style::TextRole::body)),
      m_rawFont(Style::font(Style::TextRole::caption2, QFont::Medium)),
      m_sizeFont(Style::font(Style::TextRole::caption)), m_nameMetrics(m_nameFont), m_rawMetrics(m_rawFont),
      m_sizeMetrics(m_sizeFont)
{
    QColor faint = Style::color(Style::ColorRole::secondary);
    // The pending circle takes the secondary colour at 30 % of its own alpha, so an opaque
    // secondary becomes alpha 0.3.
    faint.setAlphaF(faint.alphaF() * 0.3);
    m_pending = Style::symbolIcon(QStringLiteral("circle"), faint);
    m_completed = Style::symbolIcon(QStringLiteral("checkmark.circle.fill"), TemplateWidgets::green());
    m_skipped = Style::symbolIcon(QStringLiteral("arrow.right.circle.fill"), TemplateWidgets::orange());
    m_failed = Style::symbolIcon(QStringLiteral("xmark.circle.fill"), TemplateWidgets::red());
}

QSize BatchFileRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(option);
    // The height is the name line, plus a gap and a RAW line for RAW files, but never less than
    // the icon. Both vertical margins and 4 extra pixels are added to that. For example, a name
    // height of 16 and a RAW height of 13 give max(16, 31) + 2·2 + 4 = 39. The width of 200 is
    // only a hint, and the option is not read.
    int textHeight = m_nameMetrics.height();
    if (index.data(BatchFileListModel::IsRawRole).toBool())
        textHeight += lineSpacing + m_rawMetrics.height();
    return {200, std::max(iconSize, textHeight) + 2 * verticalMargin + 4};
}

const QPixmap &BatchFileRowDelegate::statusPicture(const QIcon &icon, qreal pixelRatio) const
{
    // A ratio different from the one the cache was built for drops every stored pixmap, since each
    // was rendered at the old ratio.
    if (pixelRatio != m_pictureRatio) {
        m_pictures.clear();
        m_pictureRatio = pixelRatio;
    }
    // The cache is keyed by the icon's address, which holds for the delegate's own member icons
    // because they live as long as the delegate.
    auto found = m_pictures.find(&icon);
    if (found == m_pictures.end()) {
        // The pixmap has iconSize × ratio device pixels, for example 32×32 at ratio 2. With its
        // device pixel ratio set, it still covers a 16×16 logical rect when drawn.
        QPixmap picture(QSize(iconSize, iconSize) * pixelRatio);
        picture.setDevicePixelRatio(pixelRatio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        icon.paint(&painter, QRect(0, 0, iconSize, iconSize));
        found = m_pictures.insert(&icon, picture);
    }
    // The reference points into m_pictures. The paint cases pass it straight to drawPixmap before
    // any further call.
    return *found;
}

void BatchFileRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The row's background (alternating colours) as the style draws it.
    QStyleOptionViewItem background = option;
    // The option is filled from the model, then its text and icon are emptied. The style then
    // draws only the row's background and alternating colour, and the delegate draws the content
    // itself.
    initStyleOption(&background, index);
    background.text.clear();
    background.icon = QIcon();
    const QWidget *widget = option.widget;
    // The view's own style is used when the option names a widget, otherwise the application
    // style.
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    // save/restore keeps the antialiasing, pen and font set below from carrying over into the next
    // row painted with this painter.
    painter->save();
    const QRect row = option.rect.adjusted(horizontalMargin, verticalMargin, -horizontalMargin, -verticalMargin);
    // The icon is centred vertically in the inset row, one pixel low. For example, a row centre y
    // of 20 puts the icon top at 20 − 8 + 1 = 13.
    const QRect icon(row.left(), row.center().y() - iconSize / 2 + 1, iconSize, iconSize);
    using State = FileProcessingStatus::State;
    const qreal ratio = painter->device()->devicePixelRatio();
    // The status role carries the state as an int, which is cast back to
    // FileProcessingStatus::State.
    switch (State(index.data(BatchFileListModel::StatusRole).toInt())) {
    case State::pending:
        painter->drawPixmap(icon, statusPicture(m_pending, ratio));
        break;
    case State::processing: {
        // A turning arc, one step per spinner phase.
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(Style::color(Style::ColorRole::accent), 2, Qt::SolidLine, Qt::RoundCap));
        const int phase = index.data(BatchFileListModel::SpinPhaseRole).toInt();
        // Qt arc angles are in sixteenths of a degree. The 270° arc starts at −(phase mod 12)·30°,
        // so it moves clockwise 30° per phase and repeats every 12 phases. For example, phase 14
        // starts at −60°, passed as −960.
        painter->drawArc(QRectF(icon).adjusted(2, 2, -2, -2), -(phase % 12) * 30 * 16, 270 * 16);
        break;
    }
    case State::completed:
        painter->drawPixmap(icon, statusPicture(m_completed, ratio));
        break;
    case State::skipped:
        painter->drawPixmap(icon, statusPicture(m_skipped, ratio));
        break;
    case State::failed:
        painter->drawPixmap(icon, statusPicture(m_failed, ratio));
        break;
    }

    int textRight = row.right();
    const QString size = index.data(BatchFileListModel::SizeTextRole).toString();
    // An empty size text takes no room, and the name keeps the full width up to row.right().
    if (!size.isEmpty()) {
        painter->setFont(m_sizeFont);
        painter->setPen(Style::color(Style::ColorRole::tertiary));
        const int width = m_sizeMetrics.horizontalAdvance(size);
        painter->drawText(QRect(row.right() - width, row.top(), width, row.height()), Qt::AlignVCenter, size);
        // The name's right edge is pulled in by the size text's width plus the spacing gap.
        textRight -= width + spacing;
    }

    const bool isRaw = index.data(BatchFileListModel::IsRawRole).toBool();
    const QFontMetrics &nameMetrics = m_nameMetrics;
    const int textHeight = nameMetrics.height() + (isRaw ? lineSpacing + m_rawMetrics.height() : 0);
    const int left = icon.right() + 1 + spacing;
    // The name and the RAW line are centred together as one block. The name rect starts half the
    // block's height above the centre, one pixel low, and is one name line high. Its width is
    // clamped at 0 so a wide size text cannot produce a negative rect.
    QRect text(left, row.center().y() - textHeight / 2 + 1, std::max(0, textRight - left), nameMetrics.height());
    painter->setFont(m_nameFont);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, text.width()));
    if (isRaw) {
        // The RAW tag moves down one name line plus lineSpacing, the same amount sizeHint added
        // for RAW rows.
        text.translate(0, nameMetrics.height() + lineSpacing);
        text.setHeight(m_rawMetrics.height());
        painter->setFont(m_rawFont);
        painter->setPen(TemplateWidgets::orange());
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("RAW"));
    }
    painter->restore();
}
