/*
 * Measures and draws three kinds of rows, told apart by KindRole. Spacers are empty height,
 * headers are a tinted band below a per-row top inset, and results hold an icon tile, one or two
 * elided text lines and, for commands, a return arrow. Fonts and their heights are fixed at
 * construction, and symbol pixmaps are cached by name, size, colour and pixel ratio.
 */
#include "views/search/SearchResultRowDelegate.h"

#include "views/search/SearchResultsModel.h"
#include "views/style/ColorStyle.h"
#include "views/style/Symbols.h"
#include "views/style/TextStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {
using Kind = SearchResultsModel::RowKind;

// Opacities of the tile behind a file's and a command's icon, of the
// highlight and of the header band.
constexpr qreal fileTileOpacity = 0.08;
constexpr qreal commandTileOpacity = 0.12;
constexpr qreal highlightOpacity = 0.15;
constexpr qreal headerBandOpacity = 0.15;
constexpr qreal headerLetterSpacing = 0.5;
const QString returnSymbol = QStringLiteral("\u21a9");

QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

QFont headerFont()
{
    QFont font = Style::font(Style::TextRole::caption, QFont::DemiBold);
    font.setCapitalization(QFont::AllUppercase);
    font.setLetterSpacing(QFont::AbsoluteSpacing, headerLetterSpacing);
    return font;
}

QFont titleFont()
{
    return Style::font(Style::TextRole::body);
}

QFont subtitleFont()
{
    return Style::font(Style::TextRole::subheadline);
}

QFont returnFont()
{
    return Style::font(Style::TextRole::callout, QFont::Medium);
}

Kind kindOf(const QModelIndex &index)
{
    return Kind(index.data(SearchResultsModel::KindRole).toInt());
}

// Elides at the right to fit width, measuring the text as a single line.
QString oneLine(const QFontMetrics &metrics, const QString &text, int width)
{
    return metrics.elidedText(text, Qt::ElideRight, width, Qt::TextSingleLine);
}
} // namespace

SearchResultRowDelegate::SearchResultRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_headerFont(headerFont()), m_titleFont(titleFont()), m_subtitleFont(subtitleFont()),
      m_returnFont(returnFont())
{
    // Measured once here; sizeHint runs for every row on each layout and only adds these values
    // up.
    m_headerTextHeight = QFontMetrics(m_headerFont).height();
    m_titleHeight = QFontMetrics(m_titleFont).height();
    m_subtitleHeight = QFontMetrics(m_subtitleFont).height();
    m_returnWidth = QFontMetrics(m_returnFont).horizontalAdvance(returnSymbol);
}

QPixmap SearchResultRowDelegate::symbol(const QString &name, int side, const QColor &color,
                                        qreal devicePixelRatio) const
{
    // The key holds every input that changes the pixels, so the same symbol at another size,
    // colour or pixel ratio gets its own entry.
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(name).arg(side).arg(color.rgba()).arg(devicePixelRatio);
    auto found = m_symbols.constFind(key);
    if (found == m_symbols.constEnd())
        found = m_symbols.insert(key, Style::symbolIcon(name, color).pixmap(QSize(side, side), devicePixelRatio));
    return *found;
}

QSize SearchResultRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int width = option.rect.width();
    switch (kindOf(index)) {
    case Kind::spacer:
        return {width, SearchResultsModel::bottomInset};
    case Kind::header:
        // With a top inset of 12 and a 15-point text line, a header is 12 + 2 × 8 + 15 = 43 points
        // tall.
        return {width,
                index.data(SearchResultsModel::TopInsetRole).toInt() + 2 * headerVerticalInset + m_headerTextHeight};
    case Kind::result:
        break;
    }
    // A 17-point title plus a 15-point subtitle needs 17 + 2 + 15 = 34 points, more than the
    // 28-point tile, so the row is 2 × 8 + 34 = 50; without a subtitle the tile wins and the row
    // is 44.
    int text = m_titleHeight;
    if (index.data(SearchResultsModel::SubtitleRole).isValid())
        text += textSpacing + m_subtitleHeight;
    return {width, 2 * verticalInset + std::max(tileSize, text)};
}

void SearchResultRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    // save and restore wrap every row because the branches change the pen, the font and the hints
    // on a painter the view keeps using.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (kindOf(index)) {
    case Kind::header:
        paintHeader(painter, option, index);
        break;
    case Kind::result:
        paintResult(painter, option, index);
        break;
    case Kind::spacer:
        break;
    }
    painter->restore();
}

void SearchResultRowDelegate::paintHeader(QPainter *painter, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    const QPalette &palette = option.palette;
    QRect band = option.rect;
    band.setTop(band.top() + index.data(SearchResultsModel::TopInsetRole).toInt());
    painter->fillRect(band, withOpacity(Style::color(Style::ColorRole::separator, palette), headerBandOpacity));

    const QColor secondary = Style::color(Style::ColorRole::secondary, palette);
    const QFontMetrics metrics(m_headerFont);
    const int symbolSize = metrics.ascent();
    const QRect content = band.adjusted(horizontalInset, headerVerticalInset, -horizontalInset, -headerVerticalInset);
    const QRect symbol(content.left(), content.center().y() - symbolSize / 2, symbolSize, symbolSize);
    painter->drawPixmap(symbol.topLeft(), this->symbol(index.data(SearchResultsModel::SymbolRole).toString(),
                                                       symbolSize, secondary, painter->device()->devicePixelRatioF()));
    painter->setFont(m_headerFont);
    painter->setPen(secondary);
    // The text starts one average character width after the symbol, a gap that scales with the
    // font.
    const QRect text = content.adjusted(symbolSize + metrics.averageCharWidth(), 0, 0, 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
}

void SearchResultRowDelegate::paintResult(QPainter *painter, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    const QPalette &palette = option.palette;
    const QRect rect = option.rect;
    const bool isCommand = index.data(SearchResultsModel::IsCommandRole).toBool();
    const QColor accent = Style::color(Style::ColorRole::accent, palette);
    const QColor secondary = Style::color(Style::ColorRole::secondary, palette);

    // The highlight follows IsSelectedRole rather than the view's selection, and is inset 12
    // points from each side.
    if (index.data(SearchResultsModel::IsSelectedRole).toBool()) {
        QPainterPath highlight;
        highlight.addRoundedRect(QRectF(rect.adjusted(highlightInset, 0, -highlightInset, 0)), highlightRadius,
                                 highlightRadius);
        painter->fillPath(highlight, withOpacity(accent, highlightOpacity));
    }

    // The tile sits 20 points in and one point below exact centre; the symbol inside is also
    // shifted one point right and down.
    const QRect tile(rect.left() + horizontalInset, rect.center().y() - tileSize / 2 + 1, tileSize, tileSize);
    QPainterPath tilePath;
    tilePath.addRoundedRect(QRectF(tile), tileRadius, tileRadius);
    painter->fillPath(tilePath,
                      isCommand ? withOpacity(accent, commandTileOpacity) : withOpacity(secondary, fileTileOpacity));
    const QPoint symbolAt(tile.center().x() - tileSymbolSize / 2 + 1, tile.center().y() - tileSymbolSize / 2 + 1);
    painter->drawPixmap(symbolAt, symbol(index.data(SearchResultsModel::SymbolRole).toString(), tileSymbolSize,
                                         isCommand ? accent : secondary, painter->device()->devicePixelRatioF()));

    // The text's right edge; a command first gives up the arrow's width plus itemSpacing.
    int right = rect.right() - horizontalInset;
    if (isCommand) {
        const int width = m_returnWidth;
        painter->setFont(m_returnFont);
        painter->setPen(Style::color(Style::ColorRole::tertiary, palette));
        painter->drawText(QRect(right - width, rect.top(), width, rect.height()), Qt::AlignCenter, returnSymbol);
        right -= width + itemSpacing;
    }

    const int left = tile.right() + 1 + itemSpacing;
    const int width = std::max(0, right - left);
    const QFontMetrics titleMetrics(m_titleFont);
    const QVariant subtitle = index.data(SearchResultsModel::SubtitleRole);
    const QFontMetrics subtitleMetrics(m_subtitleFont);
    // The text block is centred as a whole: for a 34-point block in a 50-point row from y = 0,
    // centre is 24, so top = 24 − 17 + 1 = 8.
    const int textHeight = titleMetrics.height() + (subtitle.isValid() ? textSpacing + subtitleMetrics.height() : 0);
    int top = rect.center().y() - textHeight / 2 + 1;
    painter->setFont(m_titleFont);
    painter->setPen(Style::color(Style::ColorRole::primary, palette));
    painter->drawText(QRect(left, top, width, titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      oneLine(titleMetrics, index.data(Qt::DisplayRole).toString(), width));
    if (subtitle.isValid()) {
        // The subtitle starts below the title and the 2-point gap, the same height sizeHint
        // counted.
        top += titleMetrics.height() + textSpacing;
        painter->setFont(m_subtitleFont);
        painter->setPen(secondary);
        painter->drawText(QRect(left, top, width, subtitleMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          oneLine(subtitleMetrics, subtitle.toString(), width));
    }
}
