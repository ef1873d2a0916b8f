/*
 * Shows a warning symbol, a fixed title, a wrapping description and a Retry button, centred by
 * stretches above and below. setError changes only the description text. A click on Retry is
 * passed on as retryRequested, so the owner does the reloading.
 */
#include "views/explorer/FolderErrorView.h"

#include "views/style/Labels.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FolderErrorView::FolderErrorView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("folderErrorView"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->addStretch(1);
    layout->addWidget(Style::symbolLabel(QStringLiteral("exclamationmark.triangle"), 48, Style::warningOrange(), this),
                      0, Qt::AlignHCenter);
    layout->addWidget(Style::label(QStringLiteral("Error loading folder"), Style::TextRole::headline,
                                   Style::ColorRole::primary, this),
                      0, Qt::AlignHCenter);
    // The description starts empty; its only source is setError.
    m_description = Style::label(QString(), Style::TextRole::subheadline, Style::ColorRole::secondary, this);
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    layout->addWidget(m_description);
    m_retry = new QPushButton(QStringLiteral("Retry"), this);
    m_retry->setToolTip(QStringLiteral("Try loading the folder again"));
    layout->addWidget(m_retry, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // A signal-to-signal connection: the view itself never retries.
    connect(m_retry, &QPushButton::clicked, this, &FolderErrorView::retryRequested);
}

void FolderErrorView::setError(const QString &description)
{
    m_description->setText(description);
}
