#pragma once

#include <QWidget>

// A small capsule of a symbol and a short text, used by the selection summary
// for an image's facts and the counts of photos and RAW files.
class SummaryBadge : public QWidget
{
    Q_OBJECT
public:
    SummaryBadge(const QString &symbol, const QString &text, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QString m_text;
};
