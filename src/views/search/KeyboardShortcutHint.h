#pragma once

#include <QWidget>

class QLabel;

// A key name ("esc") in a small rounded box, telling which key does what.
class KeyboardShortcutHint : public QWidget
{
    Q_OBJECT
public:
    static constexpr int cornerRadius = 4;

    explicit KeyboardShortcutHint(const QString &key, QWidget *parent = nullptr);

    QString key() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label = nullptr;
};
