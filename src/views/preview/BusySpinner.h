#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// An indeterminate progress indicator: an arc turning while the widget is
// shown. `scale` enlarges it over its normal 20-point size.
class BusySpinner : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kNormalSize = 20;

    explicit BusySpinner(double scale = 1.0, QColor color = QColor(), QWidget *parent = nullptr);

    QSize sizeHint() const override;
    bool isSpinning() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    double m_scale;
    QColor m_color;
    int m_angle = 0;
    QTimer m_timer;
};
