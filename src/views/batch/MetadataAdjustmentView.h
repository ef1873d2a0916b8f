/*
 * Declares the Edit Metadata sheet widget, which keeps a reference to the application state, a
 * pointer to its MetadataAdjustmentModel and pointers to the widgets that its build methods create
 * and its update methods refresh. The date-only, date-and-time and relative pickers each pair a
 * calendar with an optional time edit. The date cards are looked up by an int key in
 * m_cardWidgets, and each card is stored with its toggle. model() hands out the model itself, not
 * a copy, so callers can drive the sheet through it.
 */
#pragma once

#include "batch/MetadataAdjustmentModel.h"
#include "views/templates/TemplateWidgets.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class BatchFileListModel;
class BatchFileListView;
class BatchFooter;
class QAbstractButton;
class QCalendarWidget;
class QCheckBox;
class QTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The "Edit Metadata" sheet: the missing-exiftool banner, the Date/Time
// section with its four exclusive cards, the collapsible field categories,
// the selected images with live statuses, the change summary and Apply
// Changes, and the completion view with Done (Ctrl+Return). A layer of the
// main window.
class MetadataAdjustmentView : public QWidget
{
    Q_OBJECT
public:
    explicit MetadataAdjustmentView(AppState &appState, QWidget *parent = nullptr);
    // Dereferences m_model without a check, so m_model must be set before anyone calls this.
    MetadataAdjustmentModel &model() { return *m_model; }
    QPushButton *applyButton() const { return m_apply; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    using DateMode = MetadataAdjustmentModel::DateMode;
    struct Picker
    {
        QCalendarWidget *calendar = nullptr;
        QTimeEdit *time = nullptr; // absent for the date-only picker
    };

    QWidget *buildDateTimeSection();
    QWidget *buildCard(DateMode mode, const QString &title, const QString &description, QWidget *body);
    QWidget *buildShiftControls();
    QWidget *buildDatePicker(Picker &picker, bool withTime, std::function<void(const QDateTime &)> onChange);
    // Static, so it writes only into the picker passed in and reads none of the view's fields.
    static void showMoment(const Picker &picker, const QDateTime &moment);
    void rebuildCategories();
    void showImages();
    void updateState();
    void showSummary();
    void updateRun();
    QWidget *buildCompletion();

    AppState &m_appState;
    MetadataAdjustmentModel *m_model = nullptr;
    bool m_appeared = false;
    QLabel *m_countLine = nullptr;
    QPushButton *m_stop = nullptr;
    QAbstractButton *m_close = nullptr;
    QStackedWidget *m_faces = nullptr;
    QWidget *m_banner = nullptr;
    QLabel *m_dateChevron = nullptr;
    QLabel *m_dateDot = nullptr;
    QWidget *m_cards = nullptr;
    struct Card
    {
        // Each card is kept together with the check box that toggles it.
        TemplateWidgets::OptionCard card;
        QCheckBox *toggle = nullptr;
    };
    // Keyed by an int, one entry per card.
    QHash<int, Card> m_cardWidgets;
    QList<QAbstractButton *> m_direction;
    QLineEdit *m_hours = nullptr;
    QLineEdit *m_minutes = nullptr;
    QLineEdit *m_seconds = nullptr;
    QLabel *m_offsetError = nullptr;
    Picker m_datePicker;
    Picker m_dateTimePicker;
    Picker m_relativePicker;
    QLabel *m_currentDate = nullptr;
    QWidget *m_currentRow = nullptr;
    QWidget *m_shiftInfo = nullptr;
    QWidget *m_summary = nullptr;
    QStringList m_shownSummary;
    QLabel *m_shiftInfoText = nullptr;
    QVBoxLayout *m_categories = nullptr;
    BatchFileListModel *m_rows = nullptr;
    BatchFileListView *m_images = nullptr;
    QWidget *m_sampleSpinner = nullptr;
    BatchFooter *m_footer = nullptr;
    QPushButton *m_apply = nullptr;
    QWidget *m_completion = nullptr;
};
