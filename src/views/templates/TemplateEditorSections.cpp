// The resize and metadata sections of the template editor's form.
#include "models/MetadataFieldCategory.h"
#include "models/MetadataTimePreset.h"
#include "models/ResizePreset.h"
#include "views/style/LiteralText.h"
#include "views/style/Symbols.h"
#include "views/templates/TemplateEditorView.h"
#include "views/templates/TemplateMetadataFieldEditor.h"
#include "views/templates/TemplateWidgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace TemplateWidgets;

namespace {

// Each section and option switch is such a checkbox; optionCard renames its toggle after its
// title, while the others keep the name Enabled.
QCheckBox *sectionSwitch(bool on)
{
    auto *toggle = new QCheckBox;
    toggle->setChecked(on);
    toggle->setAccessibleName(QStringLiteral("Enabled"));
    return toggle;
}

// The title with its symbol on the left and the given widget pushed to the right edge by a
// stretch.
QWidget *headerWith(const QString &title, const QString &symbolName, QWidget *trailing)
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(symbolLabel(symbolName, title, Style::TextRole::headline, Style::ColorRole::primary));
    row->addStretch();
    row->addWidget(trailing);
    return header;
}

QVBoxLayout *captioned(const QString &caption, QWidget *field)
{
    // Returns a layout, not a widget; the caller adds it with addLayout, which takes it over.
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(label(caption, Style::TextRole::caption, Style::ColorRole::secondary));
    column->addWidget(field);
    return column;
}

// A whole number as the user's locale or plain digits write it; the empty
// text is 0.
std::optional<qint64> wholeNumber(const QString &text)
{
    // Trimmed first, so text of only spaces also means 0.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    bool ok = false;
    // The user's locale is tried first and the C locale second, so plain digits like "-90" parse
    // in any locale; text that neither reads yields no value.
    qint64 value = QLocale().toLongLong(trimmed, &ok);
    if (!ok)
        value = QLocale::c().toLongLong(trimmed, &ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString percentText(double quality)
{
    // Truncates toward zero rather than rounding, as the detail pane's quality row does: 0.75
    // gives "75%".
    return QString::number(qint64(std::trunc(quality * 100))) + u'%';
}

} // namespace

// Builds a header whose switch shows or hides the settings below it, and settings that each write
// straight into m_state: the preset menu, the width and height fields, the format list, the
// quality slider and the RAW switch.
QWidget *TemplateEditorView::buildResizeSection()
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_resizeSwitch = sectionSwitch(m_state.resizeEnabled);
    column->addWidget(headerWith(QStringLiteral("Resize Settings"),
                                 QStringLiteral("arrow.down.right.and.arrow.up.left"), m_resizeSwitch));
    m_resizeContent = new QWidget;
    auto *content = new QVBoxLayout(m_resizeContent);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(16);

    auto *presetRow = new QHBoxLayout;
    presetRow->addWidget(label(QStringLiteral("Preset"), Style::TextRole::body, Style::ColorRole::secondary));
    presetRow->addStretch();
    auto *presets = new QToolButton;
    presets->setText(QStringLiteral("Select preset..."));
    presets->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(presets);
    for (const ResizePreset &preset : ResizePreset::presets()) {
        // The preset is captured by value, since the loop's reference would not outlive the loop.
        // Filling the fields fires textChanged, which writes the same text back to m_state and
        // updates the Save button.
        menu->addAction(Style::literalText(preset.name), this, [this, preset] {
            m_state.applyResizePreset(preset.width, preset.height);
            m_maxWidth->setText(m_state.resizeMaxWidth);
            m_maxHeight->setText(m_state.resizeMaxHeight);
        });
    }
    presets->setMenu(menu);
    presetRow->addWidget(presets);
    content->addLayout(presetRow);

    auto *sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(16);
    m_maxWidth = new QLineEdit(m_state.resizeMaxWidth);
    m_maxWidth->setPlaceholderText(QStringLiteral("Width"));
    m_maxWidth->setFixedWidth(80);
    // Stored as typed text, not as a number; updateSaveButton decides afresh on each change.
    connect(m_maxWidth, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_state.resizeMaxWidth = text;
        updateSaveButton();
    });
    m_maxHeight = new QLineEdit(m_state.resizeMaxHeight);
    m_maxHeight->setPlaceholderText(QStringLiteral("Height"));
    m_maxHeight->setFixedWidth(80);
    connect(m_maxHeight, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_state.resizeMaxHeight = text;
        updateSaveButton();
    });
    m_format = new QComboBox;
    m_format->setFixedWidth(100);
    for (ImageFormat format : allImageFormats())
        m_format->addItem(imageFormatDisplayName(format), int(format));
    // A format missing from the list makes findData return -1, which leaves no item selected.
    m_format->setCurrentIndex(m_format->findData(int(m_state.resizeFormat)));
    connect(m_format, &QComboBox::currentIndexChanged, this,
            [this] { m_state.resizeFormat = ImageFormat(m_format->currentData().toInt()); });
    sizeRow->addLayout(captioned(QStringLiteral("Max Width"), m_maxWidth));
    sizeRow->addLayout(captioned(QStringLiteral("Max Height"), m_maxHeight));
    sizeRow->addLayout(captioned(QStringLiteral("Format"), m_format));
    sizeRow->addStretch();
    content->addLayout(sizeRow);

    auto *qualityBlock = new QVBoxLayout;
    qualityBlock->setSpacing(6);
    auto *qualityRow = new QHBoxLayout;
    qualityRow->addWidget(label(QStringLiteral("Quality"), Style::TextRole::subheadline, Style::ColorRole::secondary));
    qualityRow->addStretch();
    m_qualityText =
        label(percentText(m_state.resizeQuality), Style::TextRole::subheadline, Style::ColorRole::secondary);
    // Digits of one width, so the text does not jitter as the slider moves.
    m_qualityText->setFont(monospaced(Style::TextRole::subheadline));
    qualityRow->addWidget(m_qualityText);
    qualityBlock->addLayout(qualityRow);
    // 0.10 to 1.00 in steps of 0.05: slider positions 2 to 20.
    m_quality = new QSlider(Qt::Horizontal);
    m_quality->setRange(2, 20);
    // setValue runs before the connect below, so building the slider never writes m_state: a
    // stored 0.85 puts the slider at 17, and a stored value outside the range is clamped on the
    // slider while m_state keeps it until the slider moves.
    m_quality->setValue(int(std::lround(m_state.resizeQuality * 20)));
    connect(m_quality, &QSlider::valueChanged, this, [this](int step) {
        // Step 17 gives about 0.85, and step 2 gives about 0.10.
        m_state.resizeQuality = step * 0.05;
        m_qualityText->setText(percentText(m_state.resizeQuality));
    });
    qualityBlock->addWidget(m_quality);
    content->addLayout(qualityBlock);

    auto *rawRow = new QHBoxLayout;
    auto *rawTexts = new QVBoxLayout;
    rawTexts->setSpacing(2);
    rawTexts->addWidget(label(QStringLiteral("Exclude RAW files")));
    rawTexts->addWidget(label(QStringLiteral("RAW files will be copied without resizing"), Style::TextRole::caption,
                              Style::ColorRole::secondary));
    rawRow->addLayout(rawTexts);
    rawRow->addStretch();
    // Made with the section switch helper, so its accessible name is Enabled.
    m_excludeRaw = sectionSwitch(m_state.excludeRawFiles);
    connect(m_excludeRaw, &QCheckBox::toggled, this, [this](bool on) { m_state.excludeRawFiles = on; });
    rawRow->addWidget(m_excludeRaw);
    content->addLayout(rawRow);

    column->addWidget(m_resizeContent);
    // Visibility is set from the stored flag before the connect, so building never writes m_state
    // or touches the Save button.
    m_resizeContent->setVisible(m_state.resizeEnabled);
    connect(m_resizeSwitch, &QCheckBox::toggled, this, [this](bool on) {
        m_state.resizeEnabled = on;
        m_resizeContent->setVisible(on);
        updateSaveButton();
    });
    return section;
}

// Makes the toggle for one of the three metadata options, hands it back through toggle, and styles
// the card on and off with the accent at half opacity. A user toggle first stores the flag through
// setFlag, then sets each other toggle to match m_state, with m_syncing set so that setFlag calls
// caused by those setChecked calls skip the state setters.
QWidget *TemplateEditorView::optionCard(const QString &title, bool initial, std::function<void(bool)> setFlag,
                                        QWidget *content, QCheckBox **toggle)
{
    *toggle = sectionSwitch(initial);
    (*toggle)->setAccessibleName(title);
    const OptionCard card = TemplateWidgets::optionCard(title, QString(), *toggle, content);
    QColor accent = Style::color(Style::ColorRole::accent);
    accent.setAlphaF(0.5);
    auto style = [card, accent](bool on) { showOptionCardOn(card, on, accent); };
    style(initial);
    connect(*toggle, &QCheckBox::toggled, this, [this, setFlag, style](bool on) {
        setFlag(on);
        style(on);
        // Turning one option on turned the others off.
        m_syncing = true;
        // The flags are read here, after setFlag has run, so the boxes follow whatever the state
        // setters left; the box check skips a toggle pointer that is null.
        for (auto [box, flag] : {std::pair{m_adjustTimeToggle, m_state.metadataAdjustTime},
                                 std::pair{m_dateOnlyToggle, m_state.metadataSetDateOnly},
                                 std::pair{m_specificToggle, m_state.metadataSetSpecific}}) {
            if (box && box->isChecked() != flag)
                box->setChecked(flag);
        }
        m_syncing = false;
        updateSaveButton();
    });
    // Only the frame goes into the layout; the captured card and accent live on in the style
    // lambda.
    return card.frame;
}

QWidget *TemplateEditorView::buildTimeOffsetControls()
{
    auto *controls = new QWidget;
    auto *column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    // A QButtonGroup is exclusive by default, so checking minus unchecks plus; only plus needs a
    // handler, as its toggled(false) records subtract.
    auto *direction = new QButtonGroup(controls);
    m_plus = new QToolButton;
    m_plus->setText(QStringLiteral("+"));
    m_minus = new QToolButton;
    m_minus->setText(QStringLiteral("\u2212"));
    for (QToolButton *button : {m_plus, m_minus}) {
        button->setCheckable(true);
        button->setFixedWidth(35);
        direction->addButton(button);
    }
    (m_state.metadataDirection == TimeAdjustmentDirection::add ? m_plus : m_minus)->setChecked(true);
    connect(m_plus, &QToolButton::toggled, this, [this](bool on) {
        m_state.metadataDirection = on ? TimeAdjustmentDirection::add : TimeAdjustmentDirection::subtract;
    });
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    segments->addWidget(m_plus);
    segments->addWidget(m_minus);
    row->addLayout(segments);
    // A plain whole-number field: no range, so large and negative offsets are
    // kept as typed. Text that is no whole number leaves the value as it was
    // and is put back when the field is left; an empty field means 0.
    auto amount = [&](QLineEdit *&field, qint64 value, const QString &unit, const QString &name,
                      qint64 TemplateEditorState::*member) {
        // field is a reference to the member pointer, so this sets m_hours, m_minutes or
        // m_seconds; the handlers below copy the pointer and reach the value through the member
        // pointer, so one builder serves all three fields.
        field = new QLineEdit(QString::number(value));
        field->setPlaceholderText(QStringLiteral("0"));
        field->setAccessibleName(name);
        field->setFixedWidth(45);
        // textEdited fires only for the user's typing, not for setText, so the preset buttons'
        // setText calls do not come through here.
        connect(field, &QLineEdit::textEdited, this, [this, member](const QString &text) {
            if (const std::optional<qint64> number = wholeNumber(text))
                m_state.*member = *number;
        });
        // For example, with 5 stored, typing "5x" leaves 5 in m_state and the field shows 5 again
        // on leaving; an emptied field stays empty and stores 0.
        connect(field, &QLineEdit::editingFinished, this, [this, field, member] {
            if (!wholeNumber(field->text()))
                field->setText(QString::number(m_state.*member));
        });
        auto *group = new QHBoxLayout;
        group->setSpacing(4);
        group->addWidget(field);
        group->addWidget(label(unit, Style::TextRole::caption, Style::ColorRole::secondary));
        row->addLayout(group);
    };
    amount(m_hours, m_state.metadataHours, QStringLiteral("h"), QStringLiteral("Hours"),
           &TemplateEditorState::metadataHours);
    amount(m_minutes, m_state.metadataMinutes, QStringLiteral("m"), QStringLiteral("Minutes"),
           &TemplateEditorState::metadataMinutes);
    amount(m_seconds, m_state.metadataSeconds, QStringLiteral("s"), QStringLiteral("Seconds"),
           &TemplateEditorState::metadataSeconds);
    row->addStretch();
    column->addLayout(row);

    auto *quick = new QHBoxLayout;
    quick->setSpacing(6);
    quick->addWidget(label(QStringLiteral("Quick:"), Style::TextRole::caption, Style::ColorRole::tertiary));
    // presets() must hold at least three entries for at() to be valid; only the first three become
    // buttons.
    for (int i = 0; i < 3; ++i) {
        const MetadataTimePreset preset = MetadataTimePreset::presets().at(i);
        auto *button = new QToolButton;
        button->setText(Style::literalText(preset.name));
        button->setFont(Style::font(Style::TextRole::caption));
        connect(button, &QToolButton::clicked, this, [this, preset] {
            // applyTimePreset may set the direction as well as the amounts, so the sign button and
            // the three fields are all rewritten from m_state afterwards.
            m_state.applyTimePreset(preset.hours, preset.minutes, preset.seconds);
            (m_state.metadataDirection == TimeAdjustmentDirection::add ? m_plus : m_minus)->setChecked(true);
            m_hours->setText(QString::number(m_state.metadataHours));
            m_minutes->setText(QString::number(m_state.metadataMinutes));
            m_seconds->setText(QString::number(m_state.metadataSeconds));
        });
        quick->addWidget(button);
    }
    quick->addStretch();
    column->addLayout(quick);
    return controls;
}

// Builds a collapsible group for one metadata category: a disclosure button, a badge counting
// filled fields, and one field editor per field, each writing into m_state.metadataFieldEdits
// under its key. Whether the group is open is read from m_state.metadataExpandedCategories by
// category name and written back there on each toggle.
QWidget *TemplateEditorView::buildCategoryGroup(const MetadataFieldCategory &category)
{
    auto *group = new QWidget;
    auto *column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *disclosure = new QToolButton;
    disclosure->setAutoRaise(true);
    disclosure->setCheckable(true);
    disclosure->setArrowType(Qt::RightArrow);
    disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure->setText(Style::literalText(category.name));
    disclosure->setFont(Style::font(Style::TextRole::body, QFont::Medium));
    header->addWidget(disclosure);
    QLabel *badge =
        label(QString(), Style::font(Style::TextRole::caption2, QFont::DemiBold), Style::ColorRole::primary);
    // The badge takes white text on the accent colour from a style sheet; the colour role passed
    // to label is overridden by it.
    badge->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; border-radius: 8px; "
                                        "padding: 2px 6px; }")
                             .arg(Style::color(Style::ColorRole::accent).name()));
    header->addWidget(badge);
    header->addStretch();
    column->addLayout(header);
    // Badges are stored by category name, so two categories with the same name would leave only
    // the last one in the map.
    m_categoryBadges.insert(category.name, badge);

    auto *fields = new QWidget;
    auto *fieldColumn = new QVBoxLayout(fields);
    fieldColumn->setContentsMargins(8, 8, 0, 0);
    fieldColumn->setSpacing(12);
    QList<QString> keys;
    for (const MetadataField &field : category.fields) {
        keys.append(field.key);
        // value() gives an empty string for a key with no edit yet.
        auto *editor = new TemplateMetadataFieldEditor(field, m_state.metadataFieldEdits.value(field.key));
        connect(editor, &TemplateMetadataFieldEditor::valueChanged, this,
                [this, key = field.key](const QString &value) {
                    m_state.metadataFieldEdits.insert(key, value);
                    updateSaveButton();
                });
        fieldColumn->addWidget(editor);
    }
    column->addWidget(fields);
    // Counts through filledFieldCount over this category's keys only; the badge hides at 0.
    auto updateBadge = [this, badge, keys] {
        const int filled = m_state.filledFieldCount(keys);
        badge->setText(QString::number(filled));
        badge->setVisible(filled > 0);
    };
    // Connected after the state-writing handler above, and Qt calls slots in connection order, so
    // the count already includes the new value.
    for (TemplateMetadataFieldEditor *editor : fields->findChildren<TemplateMetadataFieldEditor *>())
        connect(editor, &TemplateMetadataFieldEditor::valueChanged, this, updateBadge);
    updateBadge();

    const bool expanded = m_state.metadataExpandedCategories.contains(category.name);
    disclosure->setChecked(expanded);
    fields->setVisible(expanded);
    connect(disclosure, &QToolButton::toggled, this, [this, disclosure, fields, name = category.name](bool on) {
        disclosure->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
        fields->setVisible(on);
        if (on)
            m_state.metadataExpandedCategories.insert(name);
        else
            m_state.metadataExpandedCategories.remove(name);
    });
    return group;
}

// Builds the metadata header and switch, the three option cards, then one group per default
// category except Date/Time; the whole content hides with the switch.
QWidget *TemplateEditorView::buildMetadataSection()
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_metadataSwitch = sectionSwitch(m_state.metadataEnabled);
    column->addWidget(headerWith(QStringLiteral("Metadata Adjustment"), QStringLiteral("tag"), m_metadataSwitch));
    m_metadataContent = new QWidget;
    auto *content = new QVBoxLayout(m_metadataContent);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(16);

    // setFlag calls the state setter only when m_syncing is clear, that is, outside optionCard's
    // sync of the other toggles.
    content->addWidget(optionCard(
        QStringLiteral("Shift by Offset"), m_state.metadataAdjustTime,
        [this](bool on) {
            if (!m_syncing)
                m_state.setAdjustTime(on);
        },
        buildTimeOffsetControls(), &m_adjustTimeToggle));

    // The date-only field keeps the date at midnight: picking a date stores it with the time
    // 00:00.
    auto *date = new QDateEdit(m_state.metadataSpecificDate.date());
    date->setCalendarPopup(true);
    date->setAccessibleName(QStringLiteral("Date"));
    connect(date, &QDateEdit::dateChanged, this,
            [this](const QDate &value) { m_state.metadataSpecificDate = QDateTime(value, QTime(0, 0)); });
    content->addWidget(optionCard(
        QStringLiteral("Set Date Only"), m_state.metadataSetDateOnly,
        [this](bool on) {
            if (!m_syncing)
                m_state.setSetDateOnly(on);
        },
        date, &m_dateOnlyToggle));

    auto *dateTime = new QDateTimeEdit(m_state.metadataSpecificDateTime);
    dateTime->setCalendarPopup(true);
    dateTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    dateTime->setAccessibleName(QStringLiteral("Date & Time"));
    connect(dateTime, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime &value) { m_state.metadataSpecificDateTime = value; });
    content->addWidget(optionCard(
        QStringLiteral("Set Date and Time"), m_state.metadataSetSpecific,
        [this](bool on) {
            if (!m_syncing)
                m_state.setSetSpecific(on);
        },
        dateTime, &m_specificToggle));

    for (const MetadataFieldCategory &category : MetadataFieldCategory::defaultCategories()) {
        // The Date/Time category gets no group here; it is matched by its exact name.
        if (category.name != QLatin1String("Date/Time"))
            content->addWidget(buildCategoryGroup(category));
    }
    column->addWidget(m_metadataContent);
    m_metadataContent->setVisible(m_state.metadataEnabled);
    // As with resize, the switch stores the flag, shows or hides the content and updates the Save
    // button.
    connect(m_metadataSwitch, &QCheckBox::toggled, this, [this](bool on) {
        m_state.metadataEnabled = on;
        m_metadataContent->setVisible(on);
        updateSaveButton();
    });
    return section;
}
