#pragma once

#include "metadata/EditorLineEnds.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

// The logic of the plain-text editor of a folder's "index.md": the whole
// file read as UTF-8 and written back whole, both off the UI thread.
//
// Text that is not valid UTF-8 is an error, never silently replaced, so a
// save can never turn unreadable bytes into replacement characters. A save
// first compares the file on disk with the bytes it was loaded from (or last
// saved as); when another program changed it meanwhile, nothing is written
// and the error says so. Writes go through a temporary file renamed over the
// old one, so the file is always either the old text or the new one.
class IndexFileEditor : public QObject
{
    Q_OBJECT
public:
    explicit IndexFileEditor(const QString &filePath, QObject *parent = nullptr);

    const QString &filePath() const { return m_filePath; }
    const QString &content() const { return m_content; }
    const QString &originalContent() const { return m_originalContent; }
    bool isLoading() const { return m_isLoading; }
    bool isSaving() const { return m_isSaving; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    bool hasChanges() const { return m_hasChanges; }
    bool canSave() const { return m_hasChanges && !m_isSaving; }

    // (Re)reads the file; clears the error at its start.
    void loadFile();
    // The file text changed.
    void setContent(const QString &text);
    // What a plain-text editor shows of the text loaded or last saved, and
    // the editor's lines changed: the file text they stand for keeps the
    // line ends and characters the editor cannot hold wherever the user
    // changed nothing.
    QString editorText() const { return m_lineEnds.editorText(); }
    void setEditorLines(const QStringList &lines);
    // Writes the text as it is now. Text typed while the write runs stays
    // counted as a change.
    void saveFile();

    // What a read of `bytes` gives: the text, or the error for bytes that are
    // not UTF-8. Exposed for tests.
    static std::optional<QString> decodeUtf8(const QByteArray &bytes);

Q_SIGNALS:
    void stateChanged();
    void loaded();
    void saved();

private:
    struct ReadResult
    {
        std::optional<QString> text;
        QByteArray bytes;
        QString error;
    };
    struct WriteResult
    {
        bool ok = false;
        QString error;
    };
    static ReadResult read(const QString &path);
    static WriteResult write(const QString &path, const QByteArray &expectedOnDisk, const QByteArray &bytes);

    const QString m_filePath;
    QString m_content;
    QString m_originalContent;
    QByteArray m_loadedBytes;
    EditorLineEnds m_lineEnds;
    bool m_isLoading = true;
    bool m_isSaving = false;
    std::optional<QString> m_errorMessage;
    bool m_hasChanges = false;
};
