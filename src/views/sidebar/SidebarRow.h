#pragma once

#include <QWidget>

class ElidedLabel;
class QLabel;

// One clickable line of the sidebar: an icon in a fixed-width frame, a text on
// one line, then empty space. The whole rectangle takes the click. A single
// click emits `clicked`; the second click of a double click does nothing more.
class SidebarRow : public QWidget
{
    Q_OBJECT
public:
    SidebarRow(const QIcon &icon, int iconFrameWidth, const QString &text, Qt::TextElideMode elide,
               QWidget *parent = nullptr);

    QString text() const;
    // The text as it is drawn now, shortened to the row's width.
    QString shownText() const;
    // A tooltip showing a path exactly as it is: a folder may be named like
    // markup ("<b>…"), which a tooltip would otherwise render.
    void setPathToolTip(const QString &path);

    // Gap between icon and text, and the icon's drawn size.
    static constexpr int spacing = 8;
    static constexpr int iconSize = 16;

Q_SIGNALS:
    void clicked();
    void contextMenuRequested(const QPoint &globalPosition);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    ElidedLabel *m_label = nullptr;
    bool m_pressed = false;
};
