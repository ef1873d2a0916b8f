#pragma once

// Checks a screen as a user sees it, for the widget tests (header only: the
// support library itself does not link the widgets). Walks the visible
// labels, buttons and group boxes under a root widget and reports, one line
// each: a text that does not fit the widget it sits in (cut off, elided by
// the style or wrapped out of view), two texts that overlap or touch, and an
// "&" that a control would read as a keyboard mnemonic (shown as an
// underline instead of the character), a tab out of view.

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QList>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

#include <utility>

namespace LayoutCheck {

namespace detail {

inline QString describe(const QWidget *widget, const QString &text)
{
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(widget->metaObject()->className()), text.left(60));
}

// A lone "&" (not doubled) is read as a mnemonic mark.
inline bool hasMnemonicMark(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'&')
            continue;
        if (i + 1 < text.size() && text.at(i + 1) == u'&') {
            ++i;
            continue;
        }
        return true;
    }
    return false;
}

inline bool shown(const QWidget *widget, const QWidget *root)
{
    return widget->isVisible() && widget->isVisibleTo(root) && !widget->size().isEmpty();
}

// The part of the widget that its window shows (scroll areas clip).
inline QRect globalRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// Where a left-aligned, unwrapped label's text ends on screen; the right
// edge of its box otherwise.
inline int textRight(const QWidget *widget, const QString &text)
{
    const QRect rect = globalRect(widget);
    const auto *label = qobject_cast<const QLabel *>(widget);
    if (!label || label->wordWrap() || !(label->alignment() & Qt::AlignLeft))
        return rect.right();
    return rect.left() + label->contentsRect().left() + label->fontMetrics().horizontalAdvance(text);
}

inline QString labelText(const QLabel *label)
{
    if (label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text()))
        return label->text();
    QString plain = label->text();
    return plain.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
}

} // namespace detail

// The least room, in pixels, between a text and the control after it.
constexpr int minimumGap = 4;

// Every problem found under `root`; empty when the screen is sound.
inline QStringList problems(QWidget *root)
{
    using namespace detail;
    QStringList found;
    struct Text
    {
        QWidget *widget;
        QString text;
    };
    QList<Text> texts;

    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (!shown(label, root) || label->text().isEmpty() || label->property("elidesOnPurpose").toBool())
            continue;
        const QString text = labelText(label);
        texts.append({label, text});
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(label->width());
            if (needed > label->height() + 1)
                found << describe(label, text) +
                             QStringLiteral(" wraps to %1 px in %2 px").arg(needed).arg(label->height());
        } else {
            const QSize hint = label->sizeHint();
            if (hint.width() > label->width() + 1 || hint.height() > label->height() + 1)
                found << describe(label, text) + QStringLiteral(" needs %1x%2, has %3x%4")
                                                     .arg(hint.width())
                                                     .arg(hint.height())
                                                     .arg(label->width())
                                                     .arg(label->height());
        }
        if (label->buddy() && hasMnemonicMark(label->text()))
            found << describe(label, text) + QStringLiteral(" shows \"&\" as a mnemonic");
    }

    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (!shown(button, root) || button->text().isEmpty())
            continue;
        texts.append({button, button->text()});
        const QSize hint = button->sizeHint();
        if (hint.width() > button->width() + 1)
            found << describe(button, button->text()) +
                         QStringLiteral(" needs %1 px, has %2 px").arg(hint.width()).arg(button->width());
        if (hasMnemonicMark(button->text()))
            found << describe(button, button->text()) + QStringLiteral(" shows \"&\" as a mnemonic");
    }

    for (QGroupBox *box : root->findChildren<QGroupBox *>()) {
        if (!shown(box, root) || box->title().isEmpty())
            continue;
        const int needed = box->fontMetrics().horizontalAdvance(box->title());
        if (needed > box->width())
            found << describe(box, box->title()) + QStringLiteral(" title needs %1 px").arg(needed);
        if (hasMnemonicMark(box->title()))
            found << describe(box, box->title()) + QStringLiteral(" shows \"&\" as a mnemonic");
    }

    for (QTabBar *bar : root->findChildren<QTabBar *>()) {
        if (!shown(bar, root))
            continue;
        for (int tab = 0; tab < bar->count(); ++tab)
            if (!bar->rect().contains(bar->tabRect(tab)))
                found << describe(bar, bar->tabText(tab)) + QStringLiteral(" tab is not wholly in view");
    }

    for (QComboBox *combo : root->findChildren<QComboBox *>())
        if (shown(combo, root) && !combo->currentText().isEmpty())
            texts.append({combo, combo->currentText()});

    // Two texts on screen overlap, or sit on one line with no room between.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        for (qsizetype j = i + 1; j < texts.size(); ++j) {
            QWidget *a = texts.at(i).widget;
            QWidget *b = texts.at(j).widget;
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            const QRect ra = globalRect(a);
            const QRect rb = globalRect(b);
            if (ra.intersects(rb)) {
                found << describe(a, texts.at(i).text) + QStringLiteral(" overlaps ") + describe(b, texts.at(j).text);
                continue;
            }
            // Side by side on one line: a text needs room before the next.
            const bool sameLine = ra.top() < rb.bottom() && rb.top() < ra.bottom();
            if (!sameLine)
                continue;
            const auto [left, right] = ra.left() <= rb.left() ? std::pair(i, j) : std::pair(j, i);
            const int gap =
                globalRect(texts.at(right).widget).left() - textRight(texts.at(left).widget, texts.at(left).text);
            if (gap < minimumGap)
                found << describe(texts.at(left).widget, texts.at(left).text) + QStringLiteral(" runs into ") +
                             describe(texts.at(right).widget, texts.at(right).text);
        }
    }
    return found;
}

} // namespace LayoutCheck
