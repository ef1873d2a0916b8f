#pragma once

#include "services/FileSystemService.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// The sheet that asks what to do when a paste or drop meets files of the same
// names: it lists the collisions (the first five, then how many more) and
// answers once, for every conflict of the operation, with "Cancel" (Escape,
// or closing the window), "Keep Both" (Ctrl+K) or "Replace" (Return).
// "Apply to all" is shown for two or more conflicts; the answer applies to
// all of them whatever it shows.
class FileConflictDialog : public QDialog
{
    Q_OBJECT
public:
    using ConflictInfo = FileSystemService::ConflictInfo;
    using ConflictResolution = FileSystemService::ConflictResolution;

    static constexpr int dialogWidth = 550;
    static constexpr int maximumListHeight = 300;
    static constexpr int shownRowLimit = 5;

    explicit FileConflictDialog(const QList<ConflictInfo> &conflicts, QWidget *parent = nullptr);

    static QString message(qsizetype conflictCount);
    // "...and N more file(s)" past the first five; empty otherwise.
    static QString moreFilesText(qsizetype conflictCount);

    QLabel *messageLabel() const { return m_message; }
    // Null with a single conflict.
    QCheckBox *applyToAllBox() const { return m_applyToAll; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *keepBothButton() const { return m_keepBoth; }
    QPushButton *replaceButton() const { return m_replace; }

    void done(int result) override;

Q_SIGNALS:
    // Sent exactly once, just before the dialog closes.
    void resolved(FileSystemService::ConflictResolution resolution);

private:
    void answer(ConflictResolution resolution);

    QLabel *m_message = nullptr;
    QCheckBox *m_applyToAll = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_keepBoth = nullptr;
    QPushButton *m_replace = nullptr;
    bool m_answered = false;
};
