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
        secondary   // the secondary text colour at 20 %
    };

    explicit RoundedBox(Fill fill, int radius, QWidget *parent = nullptr);

    QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Fill m_fill;
    int m_radius;
};
