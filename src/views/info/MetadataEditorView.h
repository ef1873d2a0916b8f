#pragma once

#include <QDialog>

class IndexFileEditor;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

// The plain-text editor of a folder's "index.md", a sheet of the explorer
// pane: the whole file as text, a "Modified" badge while it differs from what
// was loaded or saved, Save (which keeps the sheet open), Cancel (which
// writes nothing) and "Open in External Editor".
class MetadataEditorView : public QDialog
{
    Q_OBJECT
public:
    explicit MetadataEditorView(const QString &filePath, QWidget *parent = nullptr);

    IndexFileEditor &editor() const { return *m_editor; }
    QPlainTextEdit *textEdit() const { return m_text; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QWidget *modifiedBadge() const { return m_badge; }
    QLabel *errorLabel() const { return m_error; }
    // The body shown now: loading, error or the text editor.
    QWidget *currentBody() const;

private:
    void updateState();

    IndexFileEditor *m_editor = nullptr;
    QWidget *m_badge = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_errorPage = nullptr;
    QLabel *m_error = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_settingText = false;
};
