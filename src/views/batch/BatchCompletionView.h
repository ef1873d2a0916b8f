#pragma once

#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

// The completion face of the resize and metadata sheets: the outcome symbol,
// the title ("Completed with Errors" when any file failed), the counts
// ("n <doneWord>", and "n failed" when any failed), optional caption lines,
// and below a divider the row of buttons ending in the prominent Done
// (tooltip "Ctrl+Return"). The sheet connects Done to its model.
class BatchCompletionView : public QWidget
{
    Q_OBJECT
public:
    BatchCompletionView(const QString &successTitle, const QString &doneWord, int done, int failed,
                        QWidget *parent = nullptr);

    QPushButton *doneButton() const { return m_done; }
    // A centred caption under the counts, wrapped when long (a folder path,
    // "4 fields modified").
    void addCaption(const QString &text);
    // A button at the left end of the bottom row.
    void addLeadingButton(QPushButton *button);

private:
    QVBoxLayout *m_texts = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    QPushButton *m_done = nullptr;
};
