#pragma once

#include <QLabel>

// A word-wrapping label that shows at most a given number of lines, starting
// at its top edge; text beyond the last line is cut at that line's end with
// an ellipsis. text() stays the whole text.
class LineClampLabel : public QLabel
{
    Q_OBJECT
public:
    LineClampLabel(const QString &text, int maxLines, QWidget *parent = nullptr);

    // The lines drawn at the current width, joined with "\n".
    QString shownText() const;
    // `text` wrapped at `width` in `font`, at most `maxLines` lines, the last
    // one ending in an ellipsis when text was cut.
    static QStringList clampedLines(const QString &text, const QFont &font, int width, int maxLines);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_maxLines;
};
