/*
 * Builds the information sheet's AI card: a header row with the title and, while an analysis runs,
 * a small spinner, above a tinted rounded box. The box holds either the stored analysis
 * (description, tags, model, date and "Re-analyze") or an invitation with "Analyze with AI". Each
 * of the two builders creates `m_button`, which the constructor then enables or disables and wires
 * to `onAnalyze`. A long description is cut by `shownDescription` for the card; "Show All" opens
 * the whole text, pre-broken by `viewerText`, in a separate viewer dialog.
 */
#include "views/ai/AIAnalysisSection.h"

#include "platform/DateFormat.h"
#include "views/ai/TagsView.h"
#include "views/batch/BatchSheetParts.h"
#include "views/info/SheetParts.h"
#include "views/style/ColorStyle.h"
#include "views/style/Symbols.h"
#include "views/style/TextStyle.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *label(const QString &text, Style::TextRole role, bool secondary, QWidget *parent)
{
    return SheetParts::label(text, int(role), secondary, parent);
}

// Section titles ("Description", "Tags") are caption-sized secondary text in a demibold weight.
QLabel *heading(const QString &text, QWidget *parent)
{
    QLabel *title = label(text, Style::TextRole::caption, true, parent);
    title->setFont(Style::font(Style::TextRole::caption, QFont::DemiBold));
    return title;
}

// A fixed square icon tinted with the secondary colour, so the model and date icons in the facts
// row stay the same size.
QLabel *symbol(const QString &name, int size, QWidget *parent)
{
    auto *icon = new QLabel(parent);
    icon->setPixmap(Style::symbolIcon(name, Style::color(Style::ColorRole::secondary)).pixmap(size, size));
    icon->setFixedSize(size, size);
    return icon;
}

} // namespace

// The builders must run before `m_button` is used below, because `m_button` exists only once one
// of them has created it.
AIAnalysisSection::AIAnalysisSection(const FileItem &fileItem, const std::optional<AnalysisResult> &analysis,
                                     bool isAnalysisEnabled, bool isAnalyzing, std::function<void()> onAnalyze,
                                     QWidget *parent)
    : QWidget(parent)
{
    Q_UNUSED(fileItem);
    Q_UNUSED(isAnalysisEnabled);
    setObjectName(QStringLiteral("aiAnalysisSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->addWidget(label(QStringLiteral("AI Analysis"), Style::TextRole::headline, false, this));
    header->addStretch(1);
    // The spinner exists only while analysing; otherwise `progressIndicator()` returns null.
    if (isAnalyzing) {
        m_indicator = SheetParts::spinner(this);
        m_indicator->setObjectName(QStringLiteral("analysisIndicator"));
        m_indicator->setFixedSize(14, 14);
        header->addWidget(m_indicator);
    }
    column->addLayout(header);

    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("aiContentBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The ID selector limits the background and rounding to the box itself, so the labels and
    // buttons inside it do not each get their own tinted background.
    box->setStyleSheet(QStringLiteral("#aiContentBox { background: rgba(128, 128, 128, 0.09); border-radius: 8px; }"));
    if (analysis)
        buildAnalysis(box, *analysis);
    else
        buildInvitation(box);
    column->addWidget(box);

    // Whichever button was built is disabled while an analysis runs, so the card cannot ask for a
    // second run during the first.
    m_button->setEnabled(!isAnalyzing);
    // The callback is moved into the lambda; if it is empty, a click does nothing.
    connect(m_button, &QPushButton::clicked, this, [onAnalyze = std::move(onAnalyze)] {
        if (onAnalyze)
            onAnalyze();
    });
}

void AIAnalysisSection::buildAnalysis(QWidget *box, const AnalysisResult &analysis)
{
    auto *content = new QVBoxLayout(box);
    content->setContentsMargins(12, 12, 12, 12);
    content->setSpacing(12);

    auto *description = new QVBoxLayout;
    description->setSpacing(6);
    description->addWidget(heading(QStringLiteral("Description"), box));
    // A label lays out all of its text at once: a long answer is shown in
    // part, and whole in a viewer that lays out only what is on screen.
    const QString shown = shownDescription(analysis.description);
    m_description = label(shown, Style::TextRole::body, false, box);
    m_description->setObjectName(QStringLiteral("analysisDescription"));
    m_description->setWordWrap(true);
    // Should the label be given more height than its lines need, the text
    // still starts at the top, under its heading.
    m_description->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_description->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A description of one long unbroken word must not widen the sheet.
    m_description->setMinimumWidth(1);
    // The label is as tall as its lines at the width it is given: a policy
    // set by hand drops the height-for-width the wrapping label asks for, and
    // without it the label takes the height of its text wrapped very narrow.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    m_description->setSizePolicy(policy);
    description->addWidget(m_description);
    // `shownDescription` returns its input unchanged when nothing was cut, so any difference means
    // the card shows only part of the text and needs "Show All".
    if (shown != analysis.description) {
        m_showAll = new QPushButton(QStringLiteral("Show All"), box);
        m_showAll->setObjectName(QStringLiteral("showFullDescription"));
        m_showAll->setAutoDefault(false);
        // The lambda keeps its own copy of the full description, so the viewer does not depend on
        // the `AnalysisResult` passed to this builder.
        connect(m_showAll, &QPushButton::clicked, this,
                [this, text = analysis.description] { showFullDescription(text); });
        description->addWidget(m_showAll, 0, Qt::AlignLeft);
    }
    content->addLayout(description);

    // When there are no tags, the heading and view are left out and `tagsView()` stays null.
    if (!analysis.tags.isEmpty()) {
        auto *tags = new QVBoxLayout;
        tags->setSpacing(6);
        QLabel *title = heading(QStringLiteral("Tags"), box);
        title->setObjectName(QStringLiteral("tagsHeading"));
        tags->addWidget(title);
        m_tags = new TagsView(analysis.tags, box);
        tags->addWidget(m_tags);
        content->addLayout(tags);
    }

    // The model name goes on the left and the date on the right; the stretch between them pushes
    // the two apart.
    auto *facts = new QHBoxLayout;
    facts->setContentsMargins(0, 4, 0, 0);
    facts->setSpacing(4);
    facts->addWidget(symbol(QStringLiteral("cpu"), 11, box));
    QLabel *model = label(analysis.model, Style::TextRole::caption, true, box);
    model->setObjectName(QStringLiteral("analysisModel"));
    facts->addWidget(model);
    facts->addStretch(1);
    facts->addWidget(symbol(QStringLiteral("clock"), 11, box));
    m_date = label(timestampText(analysis.timestamp), Style::TextRole::caption, true, box);
    m_date->setObjectName(QStringLiteral("analysisDate"));
    facts->addWidget(m_date);
    content->addLayout(facts);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->addStretch(1);
    m_button = new QPushButton(QStringLiteral("Re-analyze"), box);
    m_button->setAutoDefault(false);
    // A small control: running again is the lesser action once there is a result.
    m_button->setFont(Style::font(Style::TextRole::subheadline));
    buttons->addWidget(m_button);
    content->addLayout(buttons);
    // Height the box is given beyond its content goes below the content.
    content->addStretch(1);
}

// This builder has no description, tags or date, so those accessors stay null in the invitation
// state.
void AIAnalysisSection::buildInvitation(QWidget *box)
{
    auto *content = new QVBoxLayout(box);
    content->setContentsMargins(12, 20, 12, 20);
    content->setSpacing(12);
    content->setAlignment(Qt::AlignHCenter);

    auto *row = new QHBoxLayout;
    auto *photo = new QLabel(box);
    QColor faded = Style::color(Style::ColorRole::secondary);
    // The placeholder photo icon uses the secondary colour at half opacity.
    faded.setAlphaF(0.5);
    photo->setPixmap(Style::symbolIcon(QStringLiteral("photo"), faded).pixmap(32, 32));
    row->addWidget(photo, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(label(QStringLiteral("No AI analysis yet"), Style::TextRole::subheadline, true, box));
    texts->addWidget(
        label(QStringLiteral("Click the button to analyze this image"), Style::TextRole::caption, true, box));
    row->addLayout(texts);
    content->addLayout(row);
    content->setAlignment(row, Qt::AlignHCenter);

    // The one thing to do here, so it is the prominent button.
    m_button = BatchSheetParts::prominentButton(QStringLiteral("Analyze with AI"));
    // `prominentButton` returns a widget with no parent, so it is given the box as its parent
    // before it is added to the layout.
    m_button->setParent(box);
    m_button->setIcon(Style::symbolIcon(QStringLiteral("wand.and.stars"), Qt::white));
    content->addWidget(m_button, 0, Qt::AlignHCenter);
}

// Cuts at 2000 characters or just before the 31st line break, whichever comes first. For example,
// a 5000-character text with few breaks returns its first 2000 characters plus "…" (2001
// characters in all). Text that fits, including an empty string, comes back unchanged.
QString AIAnalysisSection::shownDescription(const QString &description)
{
    qsizetype end = std::min(description.size(), kShownDescriptionLength);
    qsizetype lines = 0;
    for (qsizetype i = 0; i < end; ++i) {
        // The counter is only incremented when a newline is seen, so `end` moves back to the 31st
        // break, keeping at most 30 of them.
        if (description.at(i) == QLatin1Char('\n') && ++lines > kShownDescriptionLines) {
            end = i;
            break;
        }
    }
    if (end == description.size())
        return description;
    // Never half of a surrogate pair.
    if (end > 0 && description.at(end - 1).isHighSurrogate())
        --end;
    return description.left(end) + QChar(0x2026);
}

// Copies the text one character at a time. When the current line reaches 1000 characters, a
// newline is inserted after the line's last space, or right at the current position if the line
// has no space. Characters already copied after that space then count toward the next line.
QString AIAnalysisSection::viewerText(const QString &description)
{
    QString text;
    // The reserve allows for the worst case of one inserted break per 1000 characters.
    text.reserve(description.size() + description.size() / kViewerLineLength + 1);
    qsizetype lineStart = 0;
    qsizetype lastSpace = -1;
    for (qsizetype i = 0; i < description.size(); ++i) {
        const QChar c = description.at(i);
        text += c;
        if (c == QLatin1Char('\n')) {
            lineStart = text.size();
            lastSpace = -1;
            continue;
        }
        // `lastSpace` is the position just after the space, which is where a break would go.
        if (c.isSpace())
            lastSpace = text.size();
        if (text.size() - lineStart < kViewerLineLength)
            continue;
        // Break after the line's last space, else within the word (never
        // inside a surrogate pair).
        qsizetype at = lastSpace > lineStart ? lastSpace : text.size();
        // Example: in a 1000-character word, the break would land at 1000. If character 999 is a
        // high surrogate, the break moves to 999, so the pair starts the next line instead of
        // being split.
        if (at == text.size() && c.isHighSurrogate())
            --at;
        text.insert(at, QLatin1Char('\n'));
        lineStart = at + 1;
        lastSpace = -1;
    }
    return text;
}

// Opens a non-modal viewer owned by the card and deleted when it closes. Each press of "Show All"
// opens another viewer.
void AIAnalysisSection::showFullDescription(const QString &description)
{
    auto *viewer = new QDialog(this);
    viewer->setObjectName(QStringLiteral("descriptionViewer"));
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setWindowTitle(QStringLiteral("Description"));
    auto *layout = new QVBoxLayout(viewer);
    auto *text = new QPlainTextEdit(viewer);
    text->setReadOnly(true);
    text->setPlainText(viewerText(description));
    layout->addWidget(text);
    auto *close = new QPushButton(QStringLiteral("Close"), viewer);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, viewer, &QDialog::close);
    layout->addWidget(close, 0, Qt::AlignRight);
    viewer->resize(640, 480);
    viewer->show();
}

// Medium date style with short time style, formatted by `DateFormat` in the user's locale.
QString AIAnalysisSection::timestampText(const QDateTime &timestamp)
{
    return DateFormat::format(timestamp, DateFormat::Style::medium, DateFormat::Style::shortStyle);
}
