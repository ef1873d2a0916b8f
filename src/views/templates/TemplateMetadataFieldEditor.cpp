/*
 * Builds one labelled text row for a metadata field, with a calendar button only for date keys and
 * a clear button that hides while the text is empty. Typing, the clear button, setValue and the
 * date popover all set the one line edit, so its textChanged handler is the single place that
 * refreshes the clear button and emits valueChanged. The popover is held in a guarded pointer and
 * deletes itself on close, so a null pointer means none is open.
 */
#include "views/templates/TemplateMetadataFieldEditor.h"

#include "services/ExifDateText.h"
#include "views/style/Symbols.h"
#include "views/templates/DateTimePopover.h"
#include "views/templates/TemplateWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

TemplateMetadataFieldEditor::TemplateMetadataFieldEditor(const MetadataField &field, const QString &value,
                                                         QWidget *parent)
    : QWidget(parent), m_field(field)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(TemplateWidgets::label(field.label, Style::font(Style::TextRole::subheadline, QFont::Medium),
                                             Style::ColorRole::primary));
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_edit = new QLineEdit(value);
    m_edit->setPlaceholderText(field.placeholder);
    // Because every path changes the same line edit, this handler also reports values set by code,
    // not only those that are typed.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        updateClearButton();
        Q_EMIT valueChanged(text);
    });
    row->addWidget(m_edit, 1);
    // The calendar button is created only for date keys, so m_calendar stays null for every other
    // field and hasCalendarButton() reads that null.
    if (isDateFieldKey(field.key)) {
        m_calendar = new QToolButton;
        m_calendar->setIcon(Style::symbolIcon(QStringLiteral("calendar")));
        m_calendar->setToolTip(QStringLiteral("Pick date and time"));
        connect(m_calendar, &QToolButton::clicked, this, &TemplateMetadataFieldEditor::togglePicker);
        row->addWidget(m_calendar);
    }
    m_clear = new QToolButton;
    m_clear->setAutoRaise(true);
    m_clear->setIcon(Style::symbolIcon(QStringLiteral("xmark.circle.fill"), Style::color(Style::ColorRole::secondary)));
    m_clear->setToolTip(QStringLiteral("Clear value"));
    // Clearing goes through setText, so the empty text still reaches valueChanged and hides this
    // button.
    connect(m_clear, &QToolButton::clicked, this, [this] { m_edit->setText(QString()); });
    row->addWidget(m_clear);
    column->addLayout(row);
    // Needed once here: the initial value was given to the line edit before the connection was
    // made, so no textChanged fired for it.
    updateClearButton();
}

QString TemplateMetadataFieldEditor::value() const
{
    return m_edit->text();
}

void TemplateMetadataFieldEditor::setValue(const QString &value)
{
    m_edit->setText(value);
}

bool TemplateMetadataFieldEditor::hasCalendarButton() const
{
    return m_calendar != nullptr;
}

bool TemplateMetadataFieldEditor::hasClearButton() const
{
    return !m_clear->isHidden();
}

void TemplateMetadataFieldEditor::updateClearButton()
{
    m_clear->setHidden(m_edit->text().isEmpty());
}

void TemplateMetadataFieldEditor::togglePicker()
{
    // With the popover open, a press only closes it; WA_DeleteOnClose then deletes it and the
    // QPointer becomes null, so the next press builds a fresh popover.
    if (m_popover) {
        m_popover->close();
        return;
    }
    // An empty text is not parsed, and a text that parse cannot read gives no value; both open the
    // popover at the current time.
    const std::optional<QDateTime> parsed =
        m_edit->text().isEmpty() ? std::nullopt : ExifDateText::parse(m_edit->text());
    m_popover = new DateTimePopover(parsed.value_or(QDateTime::currentDateTime()), this);
    m_popover->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_popover, &DateTimePopover::applied, this,
            [this](const QDateTime &moment) { m_edit->setText(ExifDateText::format(moment)); });
    // The line edit is the fallback anchor when there is no calendar button.
    QWidget *anchor = m_calendar ? static_cast<QWidget *>(m_calendar) : m_edit;
    m_popover->adjustSize();
    // adjustSize first gives the popover its real height; the popover's top-left is then set 4
    // pixels right of the anchor and half that height above the anchor's top, e.g. a 300-pixel
    // popover starts 150 pixels above it.
    m_popover->move(anchor->mapToGlobal(QPoint(anchor->width() + 4, -m_popover->height() / 2)));
    m_popover->show();
}
