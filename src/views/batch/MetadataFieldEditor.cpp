/*
 * Builds one field row as a column: a label row, with the first image's current value shown small,
 * elided and raised onto the title's baseline, and an edit row. Every text change, whether typed
 * or written by the picker, is forwarded as valueChanged. Date keys also get a calendar button. It
 * toggles a DateTimePopover that opens on pickerStart() and writes the applied moment back into
 * the line edit in ExifDateText form.
 */
#include "views/batch/MetadataFieldEditor.h"

#include "services/ExifDateText.h"
#include "views/sidebar/ElidedLabel.h"
#include "views/style/Symbols.h"
#include "views/templates/DateTimePopover.h"
#include "views/templates/TemplateWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

MetadataFieldEditor::MetadataFieldEditor(const MetadataField &field, const QString &value,
                                         const std::optional<QString> &currentValue, QWidget *parent)
    : QWidget(parent), m_field(field), m_currentValue(currentValue)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The label and the sample's current value stand on one baseline: both
    // sit at the row's bottom, the smaller text raised by the difference of
    // the two fonts' descents.
    auto *labelRow = new QHBoxLayout;
    QLabel *title = TemplateWidgets::label(field.label, Style::font(Style::TextRole::subheadline, QFont::Medium),
                                           Style::ColorRole::primary);
    labelRow->addWidget(title, 0, Qt::AlignBottom);
    labelRow->addStretch();
    // An absent or empty current value adds nothing, so the row holds only the title and the
    // stretch.
    if (currentValue && !currentValue->isEmpty()) {
        // One line at the width the row leaves, cut in the middle; the whole
        // value in the tooltip.
        QString oneLine = *currentValue;
        // Newlines become spaces so the elided label stays on one line; the tooltip keeps the
        // original text.
        oneLine.replace(u'\n', u' ');
        auto *current = new ElidedLabel(oneLine, Qt::ElideMiddle);
        current->setFont(Style::font(Style::TextRole::caption));
        QPalette palette = current->palette();
        palette.setColor(QPalette::WindowText, Style::color(Style::ColorRole::tertiary));
        current->setPalette(palette);
        current->setToolTip(*currentValue);
        // Pinned to one text line so that a long value cannot make the row taller.
        current->setFixedHeight(current->fontMetrics().height());
        auto *raised = new QVBoxLayout;
        // The bottom margin is the difference of the two descents. For example, a title descent of
        // 4 and a caption descent of 3 raise the caption by 1px. std::max keeps the margin at 0
        // when the caption's descent is the larger.
        raised->setContentsMargins(0, 0, 0,
                                   std::max(0, title->fontMetrics().descent() - current->fontMetrics().descent()));
        raised->addWidget(current);
        // Stretch 1 gives the label all the width left after the title, and that width is what it
        // elides to.
        labelRow->addLayout(raised, 1);
        labelRow->setAlignment(raised, Qt::AlignBottom);
    }
    column->addLayout(labelRow);
    auto *editRow = new QHBoxLayout;
    editRow->setSpacing(8);
    m_edit = new QLineEdit(value);
    m_edit->setPlaceholderText(field.placeholder);
    m_edit->setAccessibleName(field.label);
    connect(m_edit, &QLineEdit::textChanged, this, &MetadataFieldEditor::valueChanged);
    editRow->addWidget(m_edit, 1);
    // Only date keys get the button; otherwise m_calendar stays null, which is what
    // hasCalendarButton() reports.
    if (isDateFieldKey(field.key)) {
        m_calendar = new QToolButton;
        m_calendar->setIcon(Style::symbolIcon(QStringLiteral("calendar")));
        m_calendar->setToolTip(QStringLiteral("Pick date and time"));
        connect(m_calendar, &QToolButton::clicked, this, &MetadataFieldEditor::openPicker);
        editRow->addWidget(m_calendar);
    }
    column->addLayout(editRow);
}

QString MetadataFieldEditor::value() const
{
    return m_edit->text();
}

QDateTime MetadataFieldEditor::pickerStart() const
{
    // Empty or unparseable typed text falls through to the current value, and then to the present
    // moment.
    if (!m_edit->text().isEmpty()) {
        if (const std::optional<QDateTime> typed = ExifDateText::parse(m_edit->text()))
            return *typed;
    }
    if (m_currentValue) {
        if (const std::optional<QDateTime> current = ExifDateText::parse(*m_currentValue))
            return *current;
    }
    return QDateTime::currentDateTime();
}

void MetadataFieldEditor::openPicker()
{
    // A second click closes the open popover instead of opening another. m_popover is a QPointer,
    // so it reads null again once the popover is deleted.
    if (m_popover) {
        m_popover->close();
        return;
    }
    m_popover = new DateTimePopover(pickerStart(), this);
    // The popover deletes itself on close, which also clears the QPointer and lets the next click
    // open a fresh one.
    m_popover->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_popover, &DateTimePopover::applied, this,
            [this](const QDateTime &moment) { m_edit->setText(ExifDateText::format(moment)); });
    // The size is fixed first so its height is known. The popover then sits 4px right of the
    // button, with its vertical middle on the button's top edge.
    m_popover->adjustSize();
    m_popover->move(m_calendar->mapToGlobal(QPoint(m_calendar->width() + 4, -m_popover->height() / 2)));
    m_popover->show();
}
