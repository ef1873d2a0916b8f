#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// What a pane shows when its folder could not be listed: the error's own text
// (plain, as the system gave it) and a button to try again.
class FolderErrorView : public QWidget
{
    Q_OBJECT
public:
    explicit FolderErrorView(QWidget *parent = nullptr);

    void setError(const QString &description);

    QLabel *descriptionLabel() const { return m_description; }
    QPushButton *retryButton() const { return m_retry; }

Q_SIGNALS:
    void retryRequested();

private:
    QLabel *m_description = nullptr;
    QPushButton *m_retry = nullptr;
};
