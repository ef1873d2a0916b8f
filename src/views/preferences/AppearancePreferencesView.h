#pragma once

#include <QWidget>

class QLabel;
class QSlider;

// Appearance tab: the thumbnail size, 80 to 200 points in steps of 10, with a
// square of that size previewing it. The value is stored only; thumbnails and
// grid cells keep their own sizes.
class AppearancePreferencesView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int minimumSize = 80;
    static constexpr int maximumSize = 200;
    static constexpr int step = 10;
    static constexpr double defaultSize = 120.0;

    explicit AppearancePreferencesView(QWidget *parent = nullptr);

    QSlider *slider() const { return m_slider; }
    QLabel *sizeText() const { return m_sizeText; }
    QWidget *previewSquare() const { return m_square; }

private:
    void showSize(double size);

    QSlider *m_slider = nullptr;
    QLabel *m_sizeText = nullptr;
    QWidget *m_square = nullptr;
};
