#pragma once

#include <QWidget>

class QComboBox;

// Behavior tab: the stored default drag operation, its note, and the main
// keyboard shortcuts for reading.
class BehaviorPreferencesView : public QWidget
{
    Q_OBJECT
public:
    explicit BehaviorPreferencesView(QWidget *parent = nullptr);

    QComboBox *dragOperationPicker() const { return m_dragOperation; }
    // The (key, description) pairs of the shortcut list, in order.
    static QList<QPair<QString, QString>> shortcuts();

private:
    QComboBox *m_dragOperation = nullptr;
};
