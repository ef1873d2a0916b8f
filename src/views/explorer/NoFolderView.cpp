/*
 * Lays out a centred column of folder symbol, headline, hint and an Open Folder button, and turns
 * the button's click into openFolderRequested, leaving what opening means to whoever connects to
 * it.
 */
#include "views/explorer/NoFolderView.h"

#include "views/style/Labels.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

NoFolderView::NoFolderView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("noFolderView"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    // Equal stretches above and below keep the column vertically centred at any height.
    layout->addStretch(1);
    layout->addWidget(Style::symbolLabel(QStringLiteral("folder"), 48, Style::color(Style::ColorRole::secondary), this),
                      0, Qt::AlignHCenter);
    layout->addWidget(
        Style::label(QStringLiteral("No folder selected"), Style::TextRole::headline, Style::ColorRole::primary, this),
        0, Qt::AlignHCenter);
    layout->addWidget(Style::label(QStringLiteral("Open a folder or select one from the sidebar"),
                                   Style::TextRole::subheadline, Style::ColorRole::secondary, this),
                      0, Qt::AlignHCenter);
    m_open = new QPushButton(QStringLiteral("Open Folder..."), this);
    m_open->setToolTip(QStringLiteral("Select a folder to browse"));
    layout->addWidget(m_open, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // A signal-to-signal connection: each click emits openFolderRequested with no arguments.
    connect(m_open, &QPushButton::clicked, this, &NoFolderView::openFolderRequested);
}
