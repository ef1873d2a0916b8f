#pragma once

#include <QWidget>

class QPushButton;

// What a pane without a folder shows: a prompt to open one, with a button that
// runs the header's folder chooser.
class NoFolderView : public QWidget
{
    Q_OBJECT
public:
    explicit NoFolderView(QWidget *parent = nullptr);

    QPushButton *openButton() const { return m_open; }

Q_SIGNALS:
    void openFolderRequested();

private:
    QPushButton *m_open = nullptr;
};
