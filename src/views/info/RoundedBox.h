#pragma once

#include <QColor>
#include <QWidget>

// A plain container drawn as a filled rounded rectangle: the boxes of the
// information sheet and the metadata editors.
class RoundedBox : public QWidget
{
    Q_OBJECT
public:
    enum class Fill
    {
        control,    // the control background
        quaternary, // a faint wash of the text colour
        error,      // red at 10 %
        badge       // a faint wash for small badges
    };

    explicit RoundedBox(Fill fill, int radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor fillColor() const;

    Fill m_fill;
    int m_radius;
};
