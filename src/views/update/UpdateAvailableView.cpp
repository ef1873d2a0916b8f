/*
 * Builds the window-modal sheet that offers an update and sends every way out of it (Later,
 * Download, and Escape through reject) to dismiss, which runs the onDismiss callback at most once
 * and then closes with Rejected. Download first checks the stored download address and, if it
 * passes, hands it to openURL. openURL is read only when Download is pressed, so a replacement set
 * after construction is the one used.
 */
#include "views/update/UpdateAvailableView.h"

#include "views/style/ColorStyle.h"
#include "views/style/TextStyle.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}
} // namespace

UpdateAvailableView::UpdateAvailableView(const AppUpdate &update, std::function<void()> onDismiss, QWidget *parent)
    : QDialog(parent), m_update(update), m_onDismiss(std::move(onDismiss))
{
    // The default hands the address to the desktop, which opens it in the browser.
    openURL = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    setObjectName(QStringLiteral("updateAvailableView"));
    setWindowTitle(QStringLiteral("Update Available"));
    // WindowModal blocks input to the parent window and its ancestors, not to other top-level
    // windows.
    setWindowModality(Qt::WindowModal);
    setFixedWidth(fixedWidth);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    QLabel *title = plainLabel(QStringLiteral("Update Available"), this);
    title->setFont(Style::font(Style::TextRole::headline));
    layout->addWidget(title);

    QLabel *line = plainLabel(QStringLiteral("Quorvela %1 is now available.").arg(update.version), this);
    line->setObjectName(QStringLiteral("updateVersionLine"));
    QPalette dimmed = line->palette();
    dimmed.setColor(QPalette::WindowText, Style::color(Style::ColorRole::secondary));
    line->setPalette(dimmed);
    layout->addWidget(line);

    // Release notes come from outside: plain text only, cut where they grow too long.
    auto *notesFrame = new QFrame(this);
    notesFrame->setObjectName(QStringLiteral("releaseNotesFrame"));
    notesFrame->setStyleSheet(QStringLiteral("#releaseNotesFrame { background: rgba(128, 128, 128, 0.12);"
                                             " border-radius: 6px; }"));
    // The notes box is capped at notesMaximumHeight (120); there is no scroll area, so longer
    // notes are cut off.
    notesFrame->setMaximumHeight(notesMaximumHeight);
    auto *notesLayout = new QVBoxLayout(notesFrame);
    notesLayout->setContentsMargins(8, 8, 8, 8);
    QLabel *notes = plainLabel(update.releaseNotes, notesFrame);
    notes->setObjectName(QStringLiteral("releaseNotes"));
    notes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    notes->setFont(Style::font(Style::TextRole::caption));
    notesLayout->addWidget(notes);
    layout->addWidget(notesFrame);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch();
    m_later = new QPushButton(QStringLiteral("Later"), this);
    m_download = new QPushButton(QStringLiteral("Download"), this);
    // Download is the default, so Return presses it; with autoDefault off, Later does not take
    // over Return while it has focus.
    m_download->setDefault(true);
    m_download->setAutoDefault(true);
    m_later->setAutoDefault(false);
    buttons->addWidget(m_later);
    buttons->addWidget(m_download);
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(m_later, &QPushButton::clicked, this, &UpdateAvailableView::dismiss);
    connect(m_download, &QPushButton::clicked, this, &UpdateAvailableView::openDownload);
}

void UpdateAvailableView::openDownload()
{
    // Only a web address over https is handed to the desktop; anything else
    // (another scheme, a local file, text that is no URL) only closes the sheet.
    const QUrl url(m_update.downloadURL, QUrl::StrictMode);
    // StrictMode makes a malformed address invalid, and the scheme and host checks turn away file
    // paths, other schemes and an "https:" with no host; every one of these only closes the sheet.
    if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() && openURL)
        openURL(url);
    dismiss();
}

void UpdateAvailableView::reject()
{
    dismiss();
}

void UpdateAvailableView::dismiss()
{
    // The flag keeps onDismiss to one call when dismiss is reached more than once, as from a
    // button and then from reject.
    if (!m_dismissed) {
        m_dismissed = true;
        if (m_onDismiss)
            m_onDismiss();
    }
    // QDialog::done is called directly, since this class's reject() is overridden to come back
    // here.
    QDialog::done(QDialog::Rejected);
}
