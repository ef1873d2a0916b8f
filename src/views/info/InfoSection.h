#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// A titled box of the information sheet: the title in the headline font
// above a rounded box holding the section's rows.
class InfoSection : public QWidget
{
    Q_OBJECT
public:
    explicit InfoSection(const QString &title, QWidget *parent = nullptr);

    QString title() const;
    // A row: the label in a 100-point column, the value selectable and wrapping.
    QLabel *addRow(const QString &label, const QString &value);
    void addWidget(QWidget *widget);
    // Every row as "label: value", in order (for tests and accessibility).
    QStringList rowTexts() const;

private:
    QLabel *m_title = nullptr;
    QVBoxLayout *m_content = nullptr;
};
