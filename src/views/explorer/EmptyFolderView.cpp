/*
 * Lays out the empty-folder placeholder as a centred column: a large faded folder symbol, a title,
 * a hint line and a row of two buttons. The buttons' clicks are forwarded as the view's own
 * request signals, so the pane listens to the view rather than to the buttons. setActionsEnabled
 * sets each button directly.
 */
#include "views/explorer/EmptyFolderView.h"

#include "views/style/Labels.h"
#include "views/style/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr double symbolOpacity = 0.6;
constexpr double hintOpacity = 0.8;

// Scales the secondary colour's existing alpha rather than replacing it, so a role colour that is
// already translucent gets fainter still. For example, an alpha of 0.5 at opacity 0.6 gives 0.3.
QColor secondaryAt(double opacity)
{
    QColor color = Style::color(Style::ColorRole::secondary);
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}
} // namespace

EmptyFolderView::EmptyFolderView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("emptyFolderView"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    // This stretch and the one at the end keep the block vertically centred at any pane height.
    layout->addStretch(1);
    layout->addWidget(
        Style::symbolLabel(QStringLiteral("folder.badge.questionmark"), 56, secondaryAt(symbolOpacity), this), 0,
        Qt::AlignHCenter);
    layout->addWidget(Style::label(QStringLiteral("This folder is empty"),
                                   Style::font(Style::TextRole::title3, QFont::Medium),
                                   Style::color(Style::ColorRole::secondary), this),
                      0, Qt::AlignHCenter);
    layout->addWidget(Style::label(QStringLiteral("Drag files here or use Paste (Ctrl+V)"),
                                   Style::font(Style::TextRole::subheadline), secondaryAt(hintOpacity), this),
                      0, Qt::AlignHCenter);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 8, 0, 0);
    buttons->setSpacing(12);
    // Stretches on both sides centre the two buttons under the text.
    buttons->addStretch(1);
    m_newFolder =
        new QPushButton(Style::symbolIcon(QStringLiteral("folder.badge.plus")), QStringLiteral("New Folder"), this);
    m_newFolder->setToolTip(QStringLiteral("Create a new folder here"));
    m_paste = new QPushButton(Style::symbolIcon(QStringLiteral("doc.on.clipboard")), QStringLiteral("Paste"), this);
    m_paste->setToolTip(QStringLiteral("Paste files from clipboard"));
    buttons->addWidget(m_newFolder);
    buttons->addWidget(m_paste);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);

    connect(m_newFolder, &QPushButton::clicked, this, &EmptyFolderView::newFolderRequested);
    connect(m_paste, &QPushButton::clicked, this, &EmptyFolderView::pasteRequested);
}

void EmptyFolderView::setActionsEnabled(bool newFolder, bool paste)
{
    m_newFolder->setEnabled(newFolder);
    m_paste->setEnabled(paste);
}
