/*
 * Builds the metadata-editing sheet and keeps it in step with a MetadataAdjustmentModel that holds
 * the state. The editing face sets a scrolling options column beside the file list and a footer
 * below them. The options column holds the ExifTool banner, the Date/Time section with four option
 * cards, and the field categories. User input goes straight to model setters. The model's changed
 * signal calls updateState, which writes every control back with signals blocked or equal-value
 * checks so nothing feeds itself. runChanged reaches only the rows and footer, and a completion
 * face replaces editing once the run completes.
 */
#include "views/batch/MetadataAdjustmentView.h"

#include "batch/MetadataRun.h"
#include "services/ExifToolService.h"
#include "state/AppState.h"
#include "views/batch/BatchCompletionView.h"
#include "views/batch/BatchFileListModel.h"
#include "views/batch/BatchFileListView.h"
#include "views/batch/BatchFooter.h"
#include "views/batch/BatchSheetParts.h"
#include "views/batch/MetadataFieldEditor.h"
#include "views/batch/SectionDisclosure.h"
#include "views/info/SheetParts.h"
#include "views/style/ColorStyle.h"
#include "views/style/LiteralText.h"
#include "views/style/SheetInputGuard.h"
#include "views/style/Symbols.h"
#include "views/style/TextStyle.h"
#include "views/templates/TemplateWidgets.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QToolButton>

using namespace TemplateWidgets;

namespace {

// A header button that opens or closes a section: chevron, title, and an
// optional marker widget (dot or badge), clickable over its whole width.
QToolButton *sectionHeader(const QString &title, QLabel **chevron, QWidget *marker)
{
    auto *button = new QToolButton;
    button->setAutoRaise(true);
    // Expanding width with fixed height gives the header the full column width and one row's
    // height.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setAccessibleName(title);
    // The row layout is set on the button itself, so the chevron, title and marker are laid out
    // over the button's area.
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    *chevron = new QLabel;
    (*chevron)->setFixedWidth(12);
    row->addWidget(*chevron);
    row->addWidget(label(title, Style::TextRole::headline));
    if (marker)
        row->addWidget(marker);
    row->addStretch();
    // The minimum height comes from the row, so the button is at least as tall as its chevron,
    // title and marker.
    button->setMinimumHeight(row->sizeHint().height());
    return button;
}

void setChevron(QLabel *chevron, bool open)
{
    // Chevron down means open, right means closed, drawn at 10×10 in the secondary colour.
    chevron->setPixmap(Style::symbolIcon(open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                                         Style::color(Style::ColorRole::secondary))
                           .pixmap(10, 10));
}

std::optional<qint64> parseWhole(const QString &text)
{
    bool ok = false;
    // The current locale is tried first, so locale group separators such as "1,000" in English are
    // accepted. Plain C parsing comes next. Surrounding spaces are ignored, so " 12 " gives 12,
    // "-3" gives −3, and "1.5" or an empty text gives no value.
    const qint64 value = QLocale().toLongLong(text.trimmed(), &ok);
    if (ok)
        return value;
    const qint64 plain = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(plain) : std::nullopt;
}

} // namespace

MetadataAdjustmentView::MetadataAdjustmentView(AppState &appState, QWidget *parent)
    : QWidget(parent), m_appState(appState), m_model(new MetadataAdjustmentModel(appState, this))
{
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    BatchSheetParts::Header header = BatchSheetParts::header(QStringLiteral("Edit Metadata"));
    m_countLine = header.countLine;
    m_stop = header.stopButton;
    m_close = header.closeButton;
    // Stop and Close only call the model. Which of them shows is decided in updateState.
    connect(m_stop, &QPushButton::clicked, m_model, &MetadataAdjustmentModel::stop);
    connect(m_close, &QAbstractButton::clicked, m_model, &MetadataAdjustmentModel::close);
    column->addWidget(header.widget);
    column->addWidget(divider());

    m_faces = new QStackedWidget;
    auto *editing = new QWidget;
    auto *editingColumn = new QVBoxLayout(editing);
    editingColumn->setContentsMargins(0, 0, 0, 0);
    editingColumn->setSpacing(0);
    auto *split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);

    auto *left = new QWidget;
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(20, 20, 20, 20);
    leftColumn->setSpacing(24);
    // The look gives radius 10, padding 16, gap 12 and a symbol one title2 line tall. The text
    // label is swapped out right below.
    m_banner = BatchSheetParts::banner(QStringLiteral("exclamationmark.triangle.fill"), orange(), QString(), nullptr,
                                       {10, 16, 12, int(Style::TextRole::title2), -1});
    {
        // Title and the install hint, which can be selected and copied.
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(label(QStringLiteral("ExifTool Not Found"), Style::TextRole::headline));
        QLabel *hint = label(ExifToolService::installHint(), Style::TextRole::subheadline, Style::ColorRole::secondary);
        hint->setTextInteractionFlags(Qt::TextSelectableByMouse);
        texts->addWidget(hint);
        auto *row = static_cast<QHBoxLayout *>(m_banner->layout());
        // The banner's row holds the symbol at index 0 and its one label at index 1. That label is
        // taken out and deleted, and the two-line column goes in its place, stretched.
        QLayoutItem *emptyText = row->takeAt(1);
        delete emptyText->widget();
        delete emptyText;
        row->addLayout(texts, 1);
    }
    leftColumn->addWidget(m_banner);
    leftColumn->addWidget(buildDateTimeSection());
    m_categories = new QVBoxLayout;
    m_categories->setSpacing(24);
    leftColumn->addLayout(m_categories);
    leftColumn->addStretch();
    auto *scroll = new QScrollArea;
    // The column is sized to the viewport and scrolls once its content needs more room than that.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(left);
    // Together with the list pane's 240 and non-collapsible children, this sets the sheet's
    // minimum width.
    scroll->setMinimumWidth(420);
    // The options column lies on the control background.
    scroll->viewport()->setBackgroundRole(QPalette::Base);
    scroll->viewport()->setAutoFillBackground(true);
    split->addWidget(scroll);

    m_sampleSpinner = SheetParts::spinner(nullptr);
    m_rows = new BatchFileListModel(
        [this](const QUuid &id) {
            const MetadataRun *run = m_model->run();
            return run ? run->status(id) : FileProcessingStatus{};
        },
        false, this);
    QWidget *right =
        BatchSheetParts::fileListPane(QStringLiteral("Selected Images"), 240, m_sampleSpinner, m_rows, &m_images);
    split->addWidget(right);
    // The split starts at 480 and 280 pixels, with each side still held to its minimum width.
    split->setSizes({480, 280});
    editingColumn->addWidget(split, 1);
    editingColumn->addWidget(divider());

    m_footer = new BatchFooter(QStringLiteral("Apply Changes"));
    m_apply = m_footer->actionButton();
    // Apply calls the model directly, and whether it is enabled comes from canApply in
    // updateState.
    connect(m_apply, &QPushButton::clicked, m_model, &MetadataAdjustmentModel::applyChanges);
    m_summary = new QWidget;
    auto *summaryColumn = new QVBoxLayout(m_summary);
    summaryColumn->setContentsMargins(0, 0, 0, 0);
    summaryColumn->setSpacing(2);
    // The summary lines take the place of the footer's one-font note.
    m_footer->note()->hide();
    m_footer->addNoteLines(m_summary);
    editingColumn->addWidget(m_footer);
    m_faces->addWidget(editing);
    column->addWidget(m_faces, 1);

    // Ctrl+Return is Done once the run is over; Escape does what the Close
    // button does, while it is offered.
    BatchSheetParts::addShortcuts(
        this,
        [this] {
            // Before completion Ctrl+Return does nothing, so the changes are only applied by the
            // Apply button.
            if (m_model->isComplete())
                m_model->done();
        },
        [this] {
            // Close is hidden during a run and after completion, which makes Escape inert then.
            if (m_close->isVisible())
                m_model->close();
        });

    // Every model change reruns updateState, which rewrites all controls from the model.
    connect(m_model, &MetadataAdjustmentModel::changed, this, &MetadataAdjustmentView::updateState);
    // Progress reaches only the footer and the row of the file that moved.
    connect(m_model, &MetadataAdjustmentModel::runChanged, this, &MetadataAdjustmentView::updateRun);
    rebuildCategories();
    updateState();
    SheetInputGuard::install(this);
}

void MetadataAdjustmentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // handleAppear runs on the first show only, and later shows return here.
    if (m_appeared)
        return;
    m_appeared = true;
    m_model->handleAppear();
    // The sample values arrive once; the editors then show them.
    connect(m_model, &MetadataAdjustmentModel::fieldsChanged, this, [this] {
        static const char shownProperty[] = "sampleShown";
        if (!m_model->isLoadingSample() && !property(shownProperty).toBool() && !m_model->sampleMetadata().isEmpty()) {
            setProperty(shownProperty, true);
            rebuildCategories();
        }
    });
}

QWidget *MetadataAdjustmentView::buildDateTimeSection()
{
    auto *sectionWidget = new QWidget;
    auto *column = new QVBoxLayout(sectionWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_dateDot = new QLabel;
    m_dateDot->setPixmap(
        Style::symbolIcon(QStringLiteral("circle.fill"), Style::color(Style::ColorRole::accent)).pixmap(8, 8));
    // The header passes the category name "Date/Time" to the model, and updateState asks
    // isExpanded with the same string, so the two must match.
    QToolButton *header = sectionHeader(QStringLiteral("Date/Time"), &m_dateChevron, m_dateDot);
    // Clicking only toggles the model. The chevron and the cards' visibility change in
    // updateState.
    connect(header, &QToolButton::clicked, this, [this] { m_model->toggleCategory(QStringLiteral("Date/Time")); });
    column->addWidget(header);

    m_cards = new QWidget;
    auto *cards = new QVBoxLayout(m_cards);
    cards->setContentsMargins(0, 12, 0, 0);
    cards->setSpacing(12);
    cards->addWidget(buildCard(DateMode::shiftByOffset, QStringLiteral("Shift by Offset"),
                               QStringLiteral("Add or subtract time from existing dates"), buildShiftControls()));
    cards->addWidget(
        buildCard(DateMode::setDateOnly, QStringLiteral("Set Date Only"),
                  QStringLiteral("Change date while keeping original time"),
                  buildDatePicker(m_datePicker, false, [this](const QDateTime &d) { m_model->setSpecificDate(d); })));
    cards->addWidget(buildCard(
        DateMode::setDateAndTime, QStringLiteral("Set Date and Time"),
        QStringLiteral("Set all images to exact date and time"),
        buildDatePicker(m_dateTimePicker, true, [this](const QDateTime &d) { m_model->setSpecificDateTime(d); })));

    auto *relative = new QWidget;
    auto *relativeColumn = new QVBoxLayout(relative);
    relativeColumn->setContentsMargins(0, 0, 0, 0);
    relativeColumn->setSpacing(12);
    m_currentRow = new QWidget;
    auto *currentRow = new QHBoxLayout(m_currentRow);
    currentRow->setContentsMargins(0, 0, 0, 0);
    currentRow->addWidget(label(QStringLiteral("Current:"), Style::TextRole::body, Style::ColorRole::secondary));
    currentRow->addStretch();
    m_currentDate = label(QString());
    m_currentDate->setFont(monospaced(Style::TextRole::body));
    currentRow->addWidget(m_currentDate);
    relativeColumn->addWidget(m_currentRow);
    relativeColumn->addWidget(
        buildDatePicker(m_relativePicker, true, [this](const QDateTime &d) { m_model->setFirstImageNewDateTime(d); }));
    m_shiftInfo = BatchSheetParts::banner(QStringLiteral("info.circle.fill"), Style::color(Style::ColorRole::blue),
                                          QString(), &m_shiftInfoText,
                                          {6, 10, 8, int(Style::TextRole::callout), int(Style::TextRole::callout)});
    relativeColumn->addWidget(m_shiftInfo);
    cards->addWidget(buildCard(DateMode::relativeToFirst, QStringLiteral("Adjust Relative to First"),
                               QStringLiteral("Shift all images by the same offset"), relative));
    column->addWidget(m_cards);
    return sectionWidget;
}

QWidget *MetadataAdjustmentView::buildCard(DateMode mode, const QString &title, const QString &description,
                                           QWidget *body)
{
    auto *toggle = new QCheckBox;
    toggle->setAccessibleName(title);
    // Ticking a card only tells the model. The checkbox state and the card's highlight come back
    // through updateState.
    connect(toggle, &QCheckBox::toggled, this, [this, mode](bool on) { m_model->setModeOn(mode, on); });
    const OptionCard card = optionCard(title, description, toggle, body);
    // The parts of a body: 8 apart in the two date cards, 12 in the others.
    if (body->layout())
        body->layout()->setSpacing(mode == DateMode::setDateOnly || mode == DateMode::setDateAndTime ? 8 : 12);
    // Cards are stored under the mode's int value, so updateState can walk them and cast each key
    // back to DateMode.
    m_cardWidgets.insert(int(mode), Card{card, toggle});
    return card.frame;
}

QWidget *MetadataAdjustmentView::buildShiftControls()
{
    auto *controls = new QWidget;
    auto *column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *directionRow = new QHBoxLayout;
    directionRow->addWidget(label(QStringLiteral("Direction"), Style::TextRole::body, Style::ColorRole::secondary));
    directionRow->addStretch();
    auto *group = new QButtonGroup(controls);
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    const QStringList titles{QStringLiteral("Add (+)"), QStringLiteral("Subtract")};
    for (int i = 0; i < 2; ++i) {
        auto *segment = new QPushButton(titles.at(i));
        segment->setCheckable(true);
        segment->setFixedWidth(90);
        // Ids 0 and 1 are Add and Subtract, the same indices updateState uses in m_direction.
        group->addButton(segment, i);
        segments->addWidget(segment);
        m_direction.append(segment);
    }
    // idClicked fires on user clicks and not on setChecked, so the write-back in updateState does
    // not call the setter again.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        m_model->setTimeDirection(id == 0 ? TimeAdjustmentDirection::add : TimeAdjustmentDirection::subtract);
    });
    directionRow->addLayout(segments);
    column->addLayout(directionRow);

    auto *components = new QHBoxLayout;
    components->setSpacing(16);
    // edit is taken by reference so each call fills its own member. The model setter comes in as a
    // member-function pointer.
    auto field = [&](const QString &title, QLineEdit *&edit, void (MetadataAdjustmentModel::*setter)(qint64)) {
        auto *box = new QVBoxLayout;
        box->setSpacing(4);
        box->addWidget(label(title, Style::TextRole::caption, Style::ColorRole::secondary));
        edit = new QLineEdit(QStringLiteral("0"));
        edit->setPlaceholderText(QStringLiteral("0"));
        edit->setAccessibleName(title);
        edit->setFixedWidth(60);
        edit->setAlignment(Qt::AlignCenter);
        // Text that does not read as a whole number is not taken.
        connect(edit, &QLineEdit::textEdited, this, [this, setter](const QString &text) {
            // textEdited fires only on user typing, not on setText. A partial entry such as "-"
            // leaves the model at its last value while the text stays as typed.
            if (const std::optional<qint64> value = parseWhole(text))
                (m_model->*setter)(*value);
        });
        box->addWidget(edit);
        components->addLayout(box);
    };
    field(QStringLiteral("Hours"), m_hours, &MetadataAdjustmentModel::setHours);
    field(QStringLiteral("Minutes"), m_minutes, &MetadataAdjustmentModel::setMinutes);
    field(QStringLiteral("Seconds"), m_seconds, &MetadataAdjustmentModel::setSeconds);
    components->addStretch();
    column->addLayout(components);
    m_offsetError =
        BatchSheetParts::colouredLabel(QStringLiteral("The shift is too large"), red(), int(Style::TextRole::caption));
    // The error label's visibility follows offsetOutOfRange in updateState.
    column->addWidget(m_offsetError);

    auto *quick = new QHBoxLayout;
    quick->setSpacing(8);
    quick->addWidget(label(QStringLiteral("Quick:"), Style::TextRole::caption, Style::ColorRole::tertiary));
    for (const MetadataTimePreset &preset : MetadataAdjustmentModel::quickPresets()) {
        auto *button = new QPushButton(Style::literalText(preset.name));
        button->setFont(Style::font(Style::TextRole::caption));
        // Each preset is captured by value, so the button applies its own copy.
        connect(button, &QPushButton::clicked, this, [this, preset] { m_model->applyPreset(preset); });
        quick->addWidget(button);
    }
    quick->addStretch();
    column->addLayout(quick);
    return controls;
}

QWidget *MetadataAdjustmentView::buildDatePicker(Picker &picker, bool withTime,
                                                 std::function<void(const QDateTime &)> onChange)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    picker.calendar = new QCalendarWidget;
    picker.calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    picker.calendar->setMaximumHeight(220);
    column->addWidget(picker.calendar);
    if (withTime) {
        picker.time = new QTimeEdit;
        picker.time->setDisplayFormat(QStringLiteral("HH:mm"));
        column->addWidget(picker.time, 0, Qt::AlignLeft);
    }
    // The lambda captures a copy of the two pointers just set. time is null for a date-only
    // picker, whose time is then 00:00.
    const Picker bound = picker;
    auto emitChange = [bound, onChange = std::move(onChange)] {
        const QTime time = bound.time ? bound.time->time() : QTime(0, 0);
        onChange(QDateTime(bound.calendar->selectedDate(), time));
    };
    // The day is the calendar's selection however it was made (click, arrow
    // keys, page keys), so the day shown is the day written.
    connect(picker.calendar, &QCalendarWidget::selectionChanged, this, emitChange);
    if (picker.time)
        connect(picker.time, &QTimeEdit::timeChanged, this, emitChange);
    return box;
}

void MetadataAdjustmentView::showMoment(const Picker &picker, const QDateTime &moment)
{
    // Each part is written only when it differs, with its signals blocked, so showing the model's
    // value never calls the model back.
    if (picker.calendar->selectedDate() != moment.date()) {
        const QSignalBlocker blocker(picker.calendar);
        picker.calendar->setSelectedDate(moment.date());
    }
    if (picker.time) {
        const QTime shown = moment.time();
        // Only hours and minutes are compared because the edit shows HH:mm. A model time of
        // 10:30:45 against a shown 10:30 is left as it is.
        if (picker.time->time().hour() != shown.hour() || picker.time->time().minute() != shown.minute()) {
            const QSignalBlocker blocker(picker.time);
            picker.time->setTime(shown);
        }
    }
}

void MetadataAdjustmentView::rebuildCategories()
{
    // Old sections are scheduled with deleteLater. Their refresh connections, made with the
    // section as context, end when they are destroyed.
    while (QLayoutItem *item = m_categories->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    for (const MetadataFieldCategory &category : MetadataAdjustmentModel::fieldCategories()) {
        auto *sectionWidget = new QWidget;
        auto *column = new QVBoxLayout(sectionWidget);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *badge = new QLabel;
        badge->setObjectName(QStringLiteral("badge"));
        badge->setFont(Style::font(Style::TextRole::caption2, QFont::DemiBold));
        badge->setStyleSheet(QStringLiteral("QLabel#badge { color: white; background: %1; border-radius: 7px; "
                                            "padding: 1px 6px; }")
                                 .arg(Style::color(Style::ColorRole::accent).name()));
        QLabel *chevron = nullptr;
        QToolButton *header = sectionHeader(category.name, &chevron, badge);
        column->addWidget(header);
        auto *fields = new QWidget;
        auto *fieldColumn = new QVBoxLayout(fields);
        fieldColumn->setContentsMargins(20, 16, 0, 0);
        fieldColumn->setSpacing(16);
        for (const MetadataField &field : category.fields) {
            // A key missing from the sample gives the editor no current value at all.
            const auto sample = m_model->sampleMetadata().constFind(field.key);
            const std::optional<QString> current =
                sample == m_model->sampleMetadata().constEnd() ? std::nullopt : std::optional<QString>(*sample);
            // The editor starts from the model's pending edit for its key, and each change goes
            // back through setFieldEdit.
            auto *editor = new MetadataFieldEditor(field, m_model->fieldEdit(field.key), current);
            connect(editor, &MetadataFieldEditor::valueChanged, this,
                    [this, key = field.key](const QString &value) { m_model->setFieldEdit(key, value); });
            fieldColumn->addWidget(editor);
        }
        column->addWidget(fields);
        const QString name = category.name;
        // refresh keeps copies of the name, the category and the widget pointers, which belong to
        // this section.
        auto refresh = [this, name, category, chevron, badge, fields] {
            const bool open = m_model->isExpanded(name);
            setChevron(chevron, open);
            SectionDisclosure::setOpen(fields, open);
            const int count = m_model->editCount(category);
            // The badge shows the category's count of edited fields and hides at 0.
            badge->setVisible(count > 0);
            badge->setText(QString::number(count));
        };
        connect(header, &QToolButton::clicked, this, [this, name] { m_model->toggleCategory(name); });
        // With sectionWidget as context, the connection ends when the next rebuild deletes the
        // section.
        connect(m_model, &MetadataAdjustmentModel::changed, sectionWidget, refresh);
        // Called once now, so a new section opens, closes and counts as the model says without
        // waiting for a change.
        refresh();
        m_categories->addWidget(sectionWidget);
    }
}

void MetadataAdjustmentView::showImages()
{
    // The file rows are reset from the model's current selection.
    m_rows->setFiles(m_model->selectedImageFiles());
}

void MetadataAdjustmentView::updateRun()
{
    // A run step updates only the row statuses and, while processing, the footer's count and
    // progress.
    m_rows->follow(m_model->run());
    if (m_model->isProcessing())
        m_footer->showRun(*m_model->run());
}

QWidget *MetadataAdjustmentView::buildCompletion()
{
    // The completion view takes the processed and failed counts at the moment the run completed.
    auto *view = new BatchCompletionView(QStringLiteral("Metadata Updated"), QStringLiteral("updated"),
                                         m_model->processedCount(), m_model->failedCount());
    const QString modified = m_model->fieldsModifiedText();
    if (!modified.isEmpty())
        view->addCaption(modified);
    connect(view->doneButton(), &QPushButton::clicked, m_model, &MetadataAdjustmentModel::done);
    return view;
}

void MetadataAdjustmentView::showSummary()
{
    const QStringList lines = m_model->changeSummary();
    // updateState runs on every model change, so the labels are rebuilt only when the lines differ
    // from the last ones shown.
    if (lines == m_shownSummary)
        return;
    m_shownSummary = lines;
    QLayout *column = m_summary->layout();
    // The old labels are deleted at once, so old and new lines are never in the column together.
    while (QLayoutItem *item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // "No changes to apply" muted; the count of fields as the headline of the
    // summary; the date changes under it, smaller.
    const bool fieldsLine = m_model->hasChanges() && !nonEmptyFieldEdits(m_model->fieldEdits()).isEmpty();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QLabel *line = nullptr;
        if (!m_model->hasChanges())
            line = label(lines.at(i), Style::TextRole::subheadline, Style::ColorRole::tertiary);
        else if (i == 0 && fieldsLine)
            line = label(lines.at(i), Style::TextRole::subheadline, Style::ColorRole::secondary);
        else
            line = label(lines.at(i), Style::TextRole::caption, Style::ColorRole::secondary);
        column->addWidget(line);
        line->show(); // at once, not when the layout gets round to it
    }
}

void MetadataAdjustmentView::updateState()
{
    const QList<FileItem> files = m_model->selectedImageFiles();
    // 1 gives "1 image selected", while 0 and 3 give "0 images selected" and "3 images selected".
    m_countLine->setText(QString::number(files.size()) +
                         (files.size() == 1 ? QStringLiteral(" image") : QStringLiteral(" images")) +
                         QStringLiteral(" selected"));
    const bool processing = m_model->isProcessing();
    const bool complete = m_model->isComplete();
    m_stop->setVisible(processing);
    m_close->setVisible(!processing && !complete);
    if (complete) {
        // The completion face is built and shown once. From then on the update returns early and
        // the editing controls are no longer refreshed.
        if (!m_completion) {
            m_completion = buildCompletion();
            m_faces->addWidget(m_completion);
            m_faces->setCurrentWidget(m_completion);
        }
        return;
    }

    // The "ExifTool Not Found" banner shows only while the model reports ExifTool missing.
    m_banner->setVisible(!m_model->isExifToolAvailable());
    const bool dateOpen = m_model->isExpanded(QStringLiteral("Date/Time"));
    setChevron(m_dateChevron, dateOpen);
    // The dot marks the Date/Time section whenever any date mode is on, open or closed.
    m_dateDot->setVisible(m_model->anyModeOn());
    SectionDisclosure::setOpen(m_cards, dateOpen);
    QColor accent = Style::color(Style::ColorRole::accent);
    // Cards that are on are shown with the accent at half opacity.
    accent.setAlphaF(0.5);
    for (auto it = m_cardWidgets.cbegin(); it != m_cardWidgets.cend(); ++it) {
        const bool on = m_model->isModeOn(DateMode(it.key()));
        // The blocker stops setChecked from sending toggled back into setModeOn.
        const QSignalBlocker blocker(it->toggle);
        it->toggle->setChecked(on);
        showOptionCardOn(it->card, on, accent);
    }
    // The button group is exclusive, so checking the model's direction unchecks the other one.
    m_direction.at(m_model->timeDirection() == TimeAdjustmentDirection::add ? 0 : 1)->setChecked(true);
    for (auto [edit, value] : {std::pair{m_hours, m_model->hours()}, std::pair{m_minutes, m_model->minutes()},
                               std::pair{m_seconds, m_model->seconds()}}) {
        // The text is replaced only when it does not parse to the model's value. A typed "007"
        // stays while it means 7, but unparseable text such as an empty field is replaced by the
        // model's number.
        if (parseWhole(edit->text()) != value)
            edit->setText(QString::number(value));
        // All three fields get the red border together, since the range check is on the whole
        // offset.
        edit->setStyleSheet(m_model->offsetOutOfRange()
                                ? QStringLiteral("QLineEdit { border: 1px solid %1; }").arg(red().name())
                                : QString());
    }
    m_offsetError->setVisible(m_model->offsetOutOfRange());
    showMoment(m_datePicker, m_model->specificDate());
    showMoment(m_dateTimePicker, m_model->specificDateTime());
    showMoment(m_relativePicker, m_model->firstImageNewDateTime());
    const std::optional<QDateTime> current = m_model->firstImageCurrentDateTime();
    m_currentRow->setVisible(current.has_value());
    m_shiftInfo->setVisible(current.has_value());
    // Without the first image's current date, the relative card hides its Current row and its
    // shift banner.
    if (current) {
        m_currentDate->setText(current->toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        // The shift is the first image's new date minus its current one, in seconds. A current
        // time of 10:00 and a new one of 11:30 give 5400 s for formatOffset.
        m_shiftInfoText->setText(
            QStringLiteral("All images will shift by ") +
            MetadataAdjustmentModel::formatOffset(current->msecsTo(m_model->firstImageNewDateTime()) / 1000.0));
    }

    m_sampleSpinner->setVisible(m_model->isLoadingSample());
    showImages();
    // The row statuses are updated here too, so a changed run shows even when runChanged did not
    // fire.
    m_rows->follow(m_model->run());
    if (processing) {
        MetadataRun *run = m_model->run();
        m_footer->showRun(*run);
    } else {
        m_footer->showIdle();
    }
    // The "Processing n of m" line shows only during a run, and otherwise the summary lines take
    // its place.
    m_footer->statusText()->setVisible(processing);
    m_summary->setVisible(!processing);
    showSummary();
    // Apply is enabled by the model alone, whatever the controls show.
    m_apply->setEnabled(m_model->canApply());
}
