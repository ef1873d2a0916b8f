#pragma once

#include <QWidget>

// A linear progress bar drawn by the style, whose changes are painted with
// the next frame. (QProgressBar repaints at once from setValue, so a run that
// reports many files a second would make the window paint inside every
// progress signal.)
class ProgressLine : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressLine(QWidget *parent = nullptr);

    void setRange(int minimum, int maximum);
    void setValue(int value);
    int value() const { return m_value; }
    int maximum() const { return m_maximum; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_minimum = 0;
    int m_maximum = 100;
    int m_value = 0;
};
