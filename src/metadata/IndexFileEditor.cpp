/*
 * Reads a folder's index file whole on a worker thread and writes it back whole the same way,
 * keeping what was loaded, what is edited and the exact bytes last seen on disk. loadFile fills
 * the original text, the loaded bytes and the line-end map together. The setters then compare each
 * edit with the original, and saveFile writes only after the disk still holds the loaded bytes.
 * Each finished step updates the state on this object and announces it through stateChanged, then
 * loaded or saved.
 */
#include "metadata/IndexFileEditor.h"

#include "platform/RegularFile.h"
#include "utilities/ContinueOn.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

IndexFileEditor::IndexFileEditor(const QString &filePath, QObject *parent) : QObject(parent), m_filePath(filePath) {}

std::optional<QString> IndexFileEditor::decodeUtf8(const QByteArray &bytes)
{
    // Stateless decoding with an error check means a truncated multi-byte sequence or any invalid
    // byte gives nullopt instead of replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

IndexFileEditor::ReadResult IndexFileEditor::read(const QString &path)
{
    ReadResult result;
    // A pipe would hold the open forever (and the quit with it).
    if (const std::optional<QString> refused = RegularFile::refusal(path)) {
        result.error = *refused;
        return result;
    }
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("The file \"%1\" couldn't be opened: %2").arg(name, file.errorString());
        return result;
    }
    // The raw bytes are kept next to the text so a later save can check that the disk still holds
    // exactly these bytes.
    result.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = QStringLiteral("The file \"%1\" couldn't be read: %2").arg(name, file.errorString());
        return result;
    }
    result.text = decodeUtf8(result.bytes);
    if (!result.text)
        result.error =
            QStringLiteral("The file \"%1\" couldn't be opened because its contents are not valid UTF-8 text.")
                .arg(name);
    return result;
}

IndexFileEditor::WriteResult IndexFileEditor::write(const QString &path, const QByteArray &expectedOnDisk,
                                                    const QByteArray &bytes)
{
    if (const std::optional<QString> refused = RegularFile::refusal(path))
        return {false, *refused};
    const QString name = QFileInfo(path).fileName();
    QFile current(path);
    // A file that can no longer be opened is reported the same way as one whose bytes differ from
    // what was loaded or last saved.
    if (!current.open(QIODevice::ReadOnly) || current.readAll() != expectedOnDisk)
        return {false, QStringLiteral("The file \"%1\" changed on disk since it was opened; nothing was written. "
                                      "Close the editor and open it again to see the new text.")
                           .arg(name)};
    current.close();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};
    // A short write is cancelled so the temporary file is thrown away and the old file stays
    // untouched.
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return {false, error};
    }
    // commit replaces the old file with the temporary one, so a failure here also leaves the old
    // text in place.
    if (!file.commit())
        return {false, file.errorString()};
    return {true, {}};
}

void IndexFileEditor::loadFile()
{
    m_isLoading = true;
    m_errorMessage.reset();
    Q_EMIT stateChanged();
    continueOn(
        QtConcurrent::run([path = m_filePath] { return read(path); }), this,
        [this](const ReadResult &result) {
            // On failure the previous content and original text stay as they were; only the
            // message is set.
            if (result.text) {
                m_content = *result.text;
                m_originalContent = *result.text;
                m_loadedBytes = result.bytes;
                // The line-end map is rebuilt from the new text so setEditorLines maps editor
                // lines back onto this file's line ends.
                m_lineEnds = EditorLineEnds(*result.text);
                m_hasChanges = false;
            } else {
                m_errorMessage = result.error;
            }
            m_isLoading = false;
            Q_EMIT stateChanged();
            Q_EMIT loaded();
        },
        [this](const FutureFailure &failure) {
            // This path sets the message but emits only stateChanged, not loaded.
            m_errorMessage = failure.text();
            m_isLoading = false;
            Q_EMIT stateChanged();
        });
}

void IndexFileEditor::setContent(const QString &text)
{
    m_content = text;
    const bool changed = text != m_originalContent;
    // stateChanged fires only when the changed flag flips, not on every keystroke: typing a second
    // character after the first edit emits nothing.
    if (changed != m_hasChanges) {
        m_hasChanges = changed;
        Q_EMIT stateChanged();
    }
}

void IndexFileEditor::setEditorLines(const QStringList &lines)
{
    setContent(m_lineEnds.fileText(lines));
}

void IndexFileEditor::saveFile()
{
    if (!canSave())
        return;
    m_isSaving = true;
    Q_EMIT stateChanged();
    // The text and its bytes are taken at the press, so text typed while the write runs is
    // compared with them afterwards.
    const QString text = m_content;
    const QByteArray bytes = text.toUtf8();
    auto done = [this, text, bytes](const WriteResult &result) {
        m_isSaving = false;
        if (result.ok) {
            m_originalContent = text;
            // The written bytes become the new reference for the next save's on-disk check.
            m_loadedBytes = bytes;
            m_lineEnds = EditorLineEnds(text);
            // Stays true when the user typed during the write, because m_content then differs from
            // the saved snapshot.
            m_hasChanges = m_content != m_originalContent;
            // A save that worked replaces an earlier failure's message.
            m_errorMessage.reset();
            Q_EMIT saved();
        } else {
            m_errorMessage = QStringLiteral("Failed to save: ") + result.error;
        }
        Q_EMIT stateChanged();
    };
    continueOn(QtConcurrent::run(
                   [path = m_filePath, expected = m_loadedBytes, bytes] { return write(path, expected, bytes); }),
               this, done, [done](const FutureFailure &failure) {
                   // A failed future is routed through done, so it also gets the "Failed to save:
                   // " prefix and clears the saving flag.
                   done({false, failure.text()});
               });
}
