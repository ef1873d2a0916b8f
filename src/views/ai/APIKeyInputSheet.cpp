/*
 * Runs a fixed-size, window-modal dialog for one provider's API key: a masked field, a note, an
 * optional link to that provider's key page, and Cancel and Save buttons. Save is enabled only
 * while the field holds something other than spaces and tabs; it passes the text to `onSave`,
 * clears the field and accepts. An event filter on the field catches the keyboard paste shortcut,
 * drops and middle-click selection pastes, and sends each through `pasteText`, which replaces the
 * field with trimmed text. The custom context menu's Paste goes the same way.
 */
#include "views/ai/APIKeyInputSheet.h"

#include "views/style/ColorStyle.h"
#include "views/style/TextStyle.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace {
// Spaces and tabs only, as the Save button judges a blank key.
bool isBlank(const QString &text)
{
    // An empty string counts as blank, which is why Save starts out disabled.
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    return true;
}
} // namespace

QString APIKeyInputSheet::title(LLMProviderType provider)
{
    return QStringLiteral("Enter %1 API Key").arg(providerText(provider));
}

// Returns an empty URL for the local server and for any value not listed. The constructor uses
// that emptiness to leave out the "Get API Key" link.
QUrl APIKeyInputSheet::keyPage(LLMProviderType provider)
{
    switch (provider) {
    case LLMProviderType::ollama:
        return {};
    case LLMProviderType::claude:
        return QUrl(QStringLiteral("https://console.anthropic.com/settings/keys"));
    case LLMProviderType::openai:
        return QUrl(QStringLiteral("https://platform.openai.com/api-keys"));
    case LLMProviderType::gemini:
        return QUrl(QStringLiteral("https://aistudio.google.com/app/apikey"));
    }
    return {};
}

APIKeyInputSheet::APIKeyInputSheet(LLMProviderType provider, std::function<void(const QString &)> onSave,
                                   QWidget *parent)
    : QDialog(parent), m_provider(provider), m_onSave(std::move(onSave))
{
    // The default opens the system browser. The click lambda reads `openURL` each time it runs, so
    // a replacement set after construction takes effect.
    openURL = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    setObjectName(QStringLiteral("apiKeyInputSheet"));
    setWindowTitle(title(provider));
    // Window-modal blocks only the parent window, not the whole application.
    setWindowModality(Qt::WindowModal);
    setFixedSize(fixedWidth, fixedHeight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 30, 40, 30);
    layout->setSpacing(20);
    layout->addSpacing(10);

    auto *heading = new QLabel(title(provider), this);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(Style::font(Style::TextRole::headline));
    heading->setAlignment(Qt::AlignHCenter);
    layout->addWidget(heading);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("apiKeyField"));
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setPlaceholderText(QStringLiteral("API Key"));
    m_field->setFixedWidth(400);
    // The key stays out of input-method history and the accessibility tree.
    m_field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    // Replacing the line edit's standard menu means its Paste goes through `pasteFromClipboard`
    // rather than inserting raw clipboard text.
    m_field->setContextMenuPolicy(Qt::CustomContextMenu);
    m_field->installEventFilter(this);
    layout->addWidget(m_field, 0, Qt::AlignHCenter);

    auto *note = new QLabel(QStringLiteral("Your API key is stored securely in the system keyring"), this);
    note->setFont(Style::font(Style::TextRole::caption));
    QPalette dimmed = note->palette();
    dimmed.setColor(QPalette::WindowText, Style::color(Style::ColorRole::secondary));
    note->setPalette(dimmed);
    note->setAlignment(Qt::AlignHCenter);
    layout->addWidget(note);

    const QUrl page = keyPage(provider);
    if (!page.isEmpty()) {
        auto *link = new QPushButton(QStringLiteral("Get API Key →"), this);
        link->setObjectName(QStringLiteral("getAPIKeyLink"));
        link->setFlat(true);
        link->setAutoDefault(false);
        link->setFont(Style::font(Style::TextRole::caption));
        link->setCursor(Qt::PointingHandCursor);
        connect(link, &QPushButton::clicked, this, [this, page] {
            if (openURL)
                openURL(page);
        });
        layout->addWidget(link, 0, Qt::AlignHCenter);
    }
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setAutoDefault(false);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    // As the default button, Save receives Return pressed in the field; Cancel is kept from ever
    // becoming default.
    m_save->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    layout->addSpacing(10);

    m_save->setEnabled(false);
    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_save->setEnabled(!isBlank(text)); });
    // Return in the field does nothing of its own: the default button decides.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &APIKeyInputSheet::save);
    // The Paste action is enabled for any text on the clipboard, but `pasteFromClipboard` still
    // requires "text/plain" data that decodes as UTF-8. Dismissing the menu returns no action, so
    // nothing is pasted.
    connect(m_field, &QLineEdit::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        QAction *paste = menu.addAction(QStringLiteral("Paste"));
        paste->setEnabled(QGuiApplication::clipboard()->mimeData() &&
                          QGuiApplication::clipboard()->mimeData()->hasText());
        if (menu.exec(m_field->mapToGlobal(at)) == paste)
            pasteFromClipboard();
    });
}

void APIKeyInputSheet::save()
{
    // Repeats the blank check so `onSave` never receives a key made only of spaces and tabs.
    if (isBlank(m_field->text()))
        return;
    const QString key = m_field->text();
    if (m_onSave)
        m_onSave(key);
    // The field is cleared before closing, so the typed key does not stay in the widget once the
    // dialog is done.
    m_field->clear();
    accept();
}

void APIKeyInputSheet::pasteText(const QString &text)
{
    // Replaces the whole field rather than inserting at the cursor, so " abc123\n" becomes
    // "abc123". Setting the text emits `textChanged`, which updates Save.
    m_field->setText(text.trimmed());
}

void APIKeyInputSheet::pasteFromClipboard()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // Only plain text is taken; an image or a file list changes nothing.
    if (!data || !data->hasFormat(QStringLiteral("text/plain")))
        return;
    // Decodes the raw "text/plain" bytes as UTF-8. If they do not decode, the field is left as it
    // was.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(data->data(QStringLiteral("text/plain")));
    if (decoder.hasError())
        return;
    pasteText(text);
}

// Returning true consumes the event, so the line edit's own paste and drop handling never inserts
// untrimmed text.
bool APIKeyInputSheet::eventFilter(QObject *watched, QEvent *event)
{
    // Every way text arrives other than typing replaces the field with the
    // trimmed text: a key copied with a line break or blanks around it would
    // otherwise be saved as it is and fail later as an invalid key.
    if (watched == m_field && event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        if (drop->mimeData() && drop->mimeData()->hasText()) {
            pasteText(drop->mimeData()->text());
            drop->acceptProposedAction();
        } else {
            // A drop that carries no text is refused but still consumed, so the field never
            // receives it.
            drop->ignore();
        }
        return true;
    }
    if (watched == m_field && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton) {
        // The X11 selection paste.
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (clipboard->supportsSelection()) {
            const QString text = clipboard->text(QClipboard::Selection);
            if (!text.isEmpty())
                pasteText(text);
        }
        // Consumed even when the system has no selection clipboard, so a middle click never pastes
        // through the line edit's own handling.
        return true;
    }
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only the paste shortcut is intercepted; every other key press goes through to the base
        // handler.
        if (key->matches(QKeySequence::Paste)) {
            pasteFromClipboard();
            return true;
        }
        // Return commits nothing from the field itself; the dialog's default button takes it.
    }
    return QDialog::eventFilter(watched, event);
}
