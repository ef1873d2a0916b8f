#pragma once

#include "models/LLMProviderType.h"

#include <QDialog>
#include <QUrl>

#include <functional>

class QLineEdit;
class QPushButton;

// The small sheet in which the user types or pastes one provider's API key.
// It stores nothing and never tests the key: "Save" hands the text to
// `onSave` as typed and closes; "Cancel" only closes. A paste replaces the
// whole field with the clipboard's plain text, trimmed.
//
// The key is never logged, shown in a title or an accessible name, or kept
// after the sheet closes.
class APIKeyInputSheet : public QDialog
{
    Q_OBJECT
public:
    static constexpr int fixedWidth = 500;
    static constexpr int fixedHeight = 260;

    APIKeyInputSheet(LLMProviderType provider, std::function<void(const QString &key)> onSave,
                     QWidget *parent = nullptr);

    static QString title(LLMProviderType provider);
    // The provider's key page; empty for the local server.
    static QUrl keyPage(LLMProviderType provider);

    QLineEdit *keyField() const { return m_field; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    // Replaces the field with `text` trimmed of white space and line breaks.
    void pasteText(const QString &text);
    // Where "Get API Key →" sends the browser (replaceable for tests).
    std::function<bool(const QUrl &)> openURL;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void save();
    void pasteFromClipboard();

    LLMProviderType m_provider;
    std::function<void(const QString &)> m_onSave;
    QLineEdit *m_field = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
};
