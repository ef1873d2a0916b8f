#pragma once

#include <QWidget>

class FileBatchRun;

class QHBoxLayout;
class QVBoxLayout;
class QLabel;
class QPushButton;
class ProgressLine;

// The bottom bar of the resize and metadata sheets: on the left a status
// line (with room for tags after it), the name of the file in hand and a
// note; on the right, while a run goes on, a progress bar; then the sheet's
// prominent action button. The sheet fills in its own texts; during a run
// `showRun` writes the common "Processing n of m..." line and progress.
class BatchFooter : public QWidget
{
    Q_OBJECT
public:
    explicit BatchFooter(const QString &actionText, QWidget *parent = nullptr);

    QLabel *statusText() const { return m_statusText; }
    QLabel *note() const { return m_note; }
    QPushButton *actionButton() const { return m_action; }
    // Adds `tag` after the status line, on the same row.
    void addStatusTag(QLabel *tag);
    // Adds `lines` under the note, for a sheet whose note needs more than
    // one font.
    void addNoteLines(QWidget *lines);

    // A run has `done` of `total` files behind it and works on `currentFile`.
    void showRun(const FileBatchRun &run);
    // No run goes on: no file in hand, no progress bar.
    void showIdle();

private:
    QHBoxLayout *m_statusRow = nullptr;
    QVBoxLayout *m_statusColumn = nullptr;
    QLabel *m_statusText = nullptr;
    QLabel *m_currentFile = nullptr;
    QLabel *m_note = nullptr;
    ProgressLine *m_progress = nullptr;
    QPushButton *m_action = nullptr;
};
