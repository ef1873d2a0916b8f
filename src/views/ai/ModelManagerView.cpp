/*
 * Lists, downloads and deletes models through the OllamaService it holds. Every state change goes
 * through rebuild(), which discards the scroll content and recreates it from m_installedModels,
 * m_downloadProgress and the fixed recommended list. Only download fractions skip that path: they
 * write straight into the bar and label kept in m_progressParts. Models load on each
 * non-spontaneous show, and service futures resume on the dialog through continueOn. Failures
 * share one alert box, and each delete passes through a confirmation box first.
 */
#include "views/ai/ModelManagerView.h"

#include "platform/ByteCountFormat.h"
#include "services/OllamaService.h"
#include "state/AppState.h"
#include "utilities/ContinueOn.h"
#include "views/style/ColorStyle.h"
#include "views/style/Symbols.h"
#include "views/style/TextStyle.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
const QColor kGreen(0x34, 0xc7, 0x59);
const QColor kRed(0xff, 0x3b, 0x30);
constexpr int kMargin = 16;
// Model names come from the server: long ones are elided rather than
// widening the fixed-size sheet.
constexpr int kNameWidth = 340;

// The download bar counts in thousandths.
int barValue(double fraction)
{
    // Values outside the range are clamped before scaling: 0.4567 gives 456, 1.2 gives 1000 and
    // -0.1 gives 0, which matches the 0..1000 range that availableRow sets on the bar.
    return static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 1000);
}

QString sizeText(qint64 bytes)
{
    return ByteCountFormat::format(bytes);
}

QLabel *plainLabel(const QString &text, Style::TextRole role, QWidget *parent = nullptr)
{
    auto *label = new QLabel(parent);
    // Plain text format keeps names and messages that come from the server from being read as
    // rich-text markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(Style::font(role));
    return label;
}

void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QLabel *symbolLabel(const QString &symbol, const QColor &tint, int size)
{
    // The label is created without a parent; the layout it is added to passes it to the widget
    // that layout is installed on.
    auto *label = new QLabel;
    label->setPixmap(Style::symbolIcon(symbol, tint).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

QLabel *badge(const QString &text, const QColor &color, double opacity, int insetX, int insetY, Style::TextRole role)
{
    QLabel *label = plainLabel(text, role);
    QColor background = color;
    // Only the background takes the opacity and the text keeps the full color. HexArgb is needed
    // because the default name() drops the alpha, which would make the fill opaque.
    background.setAlphaF(opacity);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 4px; padding: %3px %4px; }")
                             .arg(color.name(), background.name(QColor::HexArgb))
                             .arg(insetY)
                             .arg(insetX));
    // A fixed size policy keeps the badge at the width of its text instead of stretching it across
    // the row.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

// The rounded container both kinds of row sit in.
QFrame *rowFrame(const char *objectName)
{
    auto *frame = new QFrame;
    frame->setObjectName(QLatin1String(objectName));
    frame->setAutoFillBackground(false);
    // The selector is tied to the object name because QLabel derives from QFrame. A bare QFrame
    // selector would also paint a rounded base background behind every label in the row.
    frame->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: palette(base); border-radius: 8px; }").arg(QLatin1String(objectName)));
    return frame;
}
} // namespace

const QList<AvailableVisionModel> &ModelManagerView::recommendedModels()
{
    // The list is built once and never changes. rebuild marks an entry installed only on an exact
    // name match with the server list, so the same model under another tag shows as not installed.
    static const QList<AvailableVisionModel> models{
        {QStringLiteral("llava:latest"), QStringLiteral("LLaVA (Large Language and Vision Assistant)"),
         QStringLiteral("General purpose vision tasks"), QStringLiteral("~4.5 GB")},
        {QStringLiteral("llava:13b"), QStringLiteral("LLaVA 13B - More accurate, larger model"),
         QStringLiteral("Detailed analysis, better accuracy"), QStringLiteral("~7.3 GB")},
        {QStringLiteral("bakllava:latest"), QStringLiteral("BakLLaVA - Optimized LLaVA variant"),
         QStringLiteral("Faster inference, good quality"), QStringLiteral("~4.7 GB")},
        {QStringLiteral("llava-phi3:latest"), QStringLiteral("LLaVA Phi-3 - Smaller, efficient model"),
         QStringLiteral("Quick analysis, lower memory"), QStringLiteral("~2.9 GB")},
    };
    return models;
}

// The value is truncated, not rounded: 0.999 reads 99% and only a full 1.0 reads 100%. Unlike
// barValue nothing is clamped here, so 1.5 reads 150%.
QString ModelManagerView::percentText(double fraction)
{
    // The small nudge keeps 0.29 from reading 28 through binary rounding.
    return QString::number(static_cast<int>(std::floor(fraction * 100 + 1e-9))) + QLatin1Char('%');
}

QString ModelManagerView::deleteConfirmationText(const OllamaModel &model)
{
    return QStringLiteral("Are you sure you want to delete ") + model.name + QStringLiteral("? This will free up ") +
           sizeText(model.size) + QStringLiteral(" of disk space.");
}

ModelManagerView *ModelManagerView::open(AppState &appState, QWidget *parent)
{
    auto *view = new ModelManagerView(appState.ollamaService(), parent);
    // The dialog deletes itself when it closes, so the returned pointer must not be kept past that
    // point. The call to QDialog::open is qualified because this class's static open hides the
    // inherited name, and it returns at once without blocking.
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->QDialog::open();
    return view;
}

ModelManagerView::ModelManagerView(OllamaService &service, QWidget *parent) : QDialog(parent), m_service(service)
{
    setObjectName(QStringLiteral("modelManagerView"));
    setWindowTitle(QStringLiteral("Model Manager"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(fixedWidth, fixedHeight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    header->addWidget(plainLabel(QStringLiteral("Model Manager"), Style::TextRole::title2));
    // itemAt(0) is the title label added on the previous line; this gives it the DemiBold weight.
    header->itemAt(0)->widget()->setFont(Style::font(Style::TextRole::title2, QFont::DemiBold));
    header->addStretch();
    auto *done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("doneButton"));
    done->setDefault(true);
    // Done takes the Enter key. The Download buttons turn autoDefault off so that they never take
    // it over.
    done->setAutoDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    header->addWidget(done);
    layout->addLayout(header);

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    m_stack = new QStackedWidget;
    auto *loading = new QWidget;
    loading->setObjectName(QStringLiteral("loadingPage"));
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addStretch();
    auto *spinner = new QProgressBar;
    // A 0..0 range turns the bar into an indeterminate busy indicator.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(120);
    loadingLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    loadingLayout->addWidget(plainLabel(QStringLiteral("Loading models..."), Style::TextRole::body), 0,
                             Qt::AlignHCenter);
    loadingLayout->addStretch();
    m_stack->addWidget(loading);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("modelScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The vertical bar is always shown, so the content width stays the same whether or not the
    // list overflows and rows do not shift when it grows.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The page order is relied on elsewhere: index 0 is the loading page and index 1 is the scroll
    // area, and rebuild casts widget(1) to QScrollArea.
    m_stack->addWidget(scroll);
    layout->addWidget(m_stack, 1);

    // The first rebuild fills the pages before any data arrives; the loading itself starts from
    // showEvent.
    rebuild();
}

QMessageBox *ModelManagerView::errorAlert() const
{
    return m_errorAlert;
}

QMessageBox *ModelManagerView::deleteConfirmation() const
{
    return m_deleteConfirmation;
}

void ModelManagerView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimized window,
    // so only shows driven by the program reload the list.
    if (!event->spontaneous())
        loadModels();
}

void ModelManagerView::loadModels()
{
    m_isLoading = true;
    // The spinner page stays up until either continuation clears m_isLoading and rebuilds.
    m_stack->setCurrentIndex(0);
    continueOn(
        m_service.listModels(), this,
        [this](const QList<OllamaModel> &models) {
            m_installedModels = models;
            m_isLoading = false;
            rebuild();
        },
        [this](const FutureFailure &failure) {
            // On failure the previous m_installedModels are kept and shown again before the alert
            // is raised.
            m_isLoading = false;
            rebuild();
            fail(QStringLiteral("Failed to load models: ") + failure.message);
        });
}

void ModelManagerView::downloadModel(const QString &name)
{
    // A second start while one runs would share the entry and end it early.
    if (m_downloadProgress.contains(name))
        return;
    // The zero entry makes rebuild show a bar and "Downloading..." in place of the Download
    // button. It also lets availableRow register that bar in m_progressParts for showProgress.
    m_downloadProgress.insert(name, 0.0);
    rebuild();
    // Progress and the end both arrive queued on the UI thread in the order
    // they happened, so the end is applied after the last fraction. The pull
    // outlives a closed sheet; its late fractions are dropped by the service.
    auto progress = [this, name](double fraction) {
        // A fraction for a name whose entry the end handlers have already removed is ignored, so
        // it cannot bring the entry back.
        if (!m_downloadProgress.contains(name))
            return;
        m_downloadProgress.insert(name, fraction);
        showProgress(name, fraction);
    };
    continueOn(
        m_service.pullModel(name, this, progress), this,
        [this, name] {
            // The entry is removed before the reload, and the reload is what moves the row to its
            // Installed state once the server lists the model.
            m_downloadProgress.remove(name);
            rebuild();
            loadModels();
        },
        [this, name](const FutureFailure &failure) {
            m_downloadProgress.remove(name);
            rebuild();
            fail(QStringLiteral("Failed to download ") + name + QStringLiteral(": ") + failure.message);
        });
}

void ModelManagerView::deleteModel(const OllamaModel &model)
{
    // Nothing local changes before the call; the list changes only through the reload that follows
    // a successful delete.
    continueOn(
        m_service.deleteModel(model.name), this, [this] { loadModels(); },
        [this](const FutureFailure &failure) { fail(QStringLiteral("Failed to delete model: ") + failure.message); });
}

void ModelManagerView::confirmDelete(const OllamaModel &model)
{
    // Only one confirmation is kept at a time. Any open confirmation is closed, which deletes it
    // through its WA_DeleteOnClose, before the new box takes its place.
    if (m_deleteConfirmation)
        m_deleteConfirmation->close();
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Delete Model"), deleteConfirmationText(model),
                                QMessageBox::NoButton, this);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->addButton(QMessageBox::Cancel);
    QPushButton *remove = box->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    // Cancel is the default button, so pressing Enter dismisses the box without deleting.
    box->setDefaultButton(qobject_cast<QPushButton *>(box->button(QMessageBox::Cancel)));
    // The model is captured by value, so the delete uses the name shown in the text even if
    // rebuild has replaced the row in the meantime. Any button other than Delete, and closing the
    // box, delete nothing.
    connect(box, &QMessageBox::buttonClicked, this, [this, remove, model](QAbstractButton *button) {
        if (button == remove)
            deleteModel(model);
    });
    m_deleteConfirmation = box;
    box->open();
}

void ModelManagerView::fail(const QString &message)
{
    // m_errorMessage keeps the latest message even after the alert has been dismissed.
    m_errorMessage = message;
    // One alert at a time: a later failure replaces the text of the one shown.
    if (m_errorAlert) {
        m_errorAlert->setText(message);
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Error"), message, QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    m_errorAlert = box;
    box->open();
}

void ModelManagerView::addCaption(QVBoxLayout *layout, const QString &text, int spaceAbove)
{
    // A zero or negative spaceAbove adds no space.
    if (spaceAbove > 0)
        layout->addSpacing(spaceAbove);
    QLabel *caption = plainLabel(text, Style::TextRole::subheadline);
    caption->setObjectName(QStringLiteral("caption"));
    setTextColor(caption, Style::color(Style::ColorRole::secondary));
    layout->addWidget(caption);
}

void ModelManagerView::addDivider(QVBoxLayout *layout, int spaceAround)
{
    layout->addSpacing(spaceAround);
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("groupDivider"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    layout->addSpacing(spaceAround);
}

void ModelManagerView::showProgress(const QString &name, double fraction)
{
    // value() returns empty parts for a name with no registered bar. Such a fraction then falls
    // back to a full rebuild, which creates the bar from m_downloadProgress.
    const ProgressParts parts = m_progressParts.value(name);
    if (!parts.bar || !parts.percent) {
        rebuild();
        return;
    }
    parts.bar->setValue(barValue(fraction));
    parts.percent->setText(percentText(fraction));
}

void ModelManagerView::rebuild()
{
    // The map is cleared first because every bar and label in it belongs to the content that is
    // about to be discarded; availableRow fills it again.
    m_progressParts.clear();
    m_stack->setCurrentIndex(m_isLoading ? 0 : 1);
    auto *scroll = static_cast<QScrollArea *>(m_stack->widget(1));
    // The scroll offset is read before the content is swapped and set again at the end, so a
    // rebuild in the middle of a scroll, such as when a download ends, keeps the view in place.
    const int scrolled = scroll->verticalScrollBar() ? scroll->verticalScrollBar()->value() : 0;

    // The old content may hold the button whose click led here.
    if (QWidget *old = scroll->takeWidget()) {
        // hide takes the old content off screen at once. deleteLater waits until control returns
        // to the event loop, so a clicked button is not destroyed inside its own signal.
        old->hide();
        old->deleteLater();
    }
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("modelContent"));
    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    content->setSpacing(0);

    // Installed models.
    auto *installed = new QVBoxLayout;
    installed->setSpacing(12);
    auto *installedHeader = new QHBoxLayout;
    installedHeader->setSpacing(6);
    installedHeader->addWidget(symbolLabel(QStringLiteral("checkmark.circle.fill"), kGreen, 16));
    QLabel *installedTitle = plainLabel(QStringLiteral("Installed Models"), Style::TextRole::headline);
    setTextColor(installedTitle, kGreen);
    installedHeader->addWidget(installedTitle);
    installedHeader->addStretch();
    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setAutoRaise(true);
    refresh->setIcon(Style::symbolIcon(QStringLiteral("arrow.clockwise")));
    refresh->setToolTip(QStringLiteral("Refresh list"));
    refresh->setAccessibleName(QStringLiteral("Refresh list"));
    connect(refresh, &QToolButton::clicked, this, &ModelManagerView::loadModels);
    installedHeader->addWidget(refresh);
    installed->addLayout(installedHeader);

    if (m_installedModels.isEmpty()) {
        QLabel *none = plainLabel(QStringLiteral("No models installed yet"), Style::TextRole::body);
        none->setObjectName(QStringLiteral("noModelsLabel"));
        none->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
        setTextColor(none, Style::color(Style::ColorRole::secondary));
        installed->addWidget(none);
    } else {
        QList<OllamaModel> vision;
        QList<OllamaModel> others;
        for (const OllamaModel &model : m_installedModels)
            (model.isVisionModel() ? vision : others).append(model);
        auto *group = new QVBoxLayout;
        group->setSpacing(12);
        if (!vision.isEmpty()) {
            addCaption(group, QStringLiteral("Vision Models"), 4);
            for (const OllamaModel &model : vision)
                group->addWidget(installedRow(model));
        }
        // The divider appears only when both groups have entries.
        if (!vision.isEmpty() && !others.isEmpty())
            addDivider(group, 8);
        if (!others.isEmpty()) {
            // The "Other Models" caption gets the top spacing only when it opens the group, that
            // is when there are no vision models.
            addCaption(group, QStringLiteral("Other Models"), vision.isEmpty() ? 4 : 0);
            for (const OllamaModel &model : others)
                group->addWidget(installedRow(model));
        }
        installed->addLayout(group);
    }
    content->addLayout(installed);

    content->addSpacing(24);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    content->addWidget(divider);
    content->addSpacing(24);

    // Recommended models.
    auto *available = new QVBoxLayout;
    available->setSpacing(12);
    auto *availableHeader = new QHBoxLayout;
    availableHeader->setSpacing(6);
    const QColor blue = Style::color(Style::ColorRole::blue);
    availableHeader->addWidget(symbolLabel(QStringLiteral("arrow.down.circle"), blue, 16));
    QLabel *availableTitle = plainLabel(QStringLiteral("Available Vision Models"), Style::TextRole::headline);
    setTextColor(availableTitle, blue);
    availableHeader->addWidget(availableTitle);
    availableHeader->addStretch();
    available->addLayout(availableHeader);

    auto *rows = new QVBoxLayout;
    rows->setSpacing(8);
    QStringList recommendedNames;
    for (const AvailableVisionModel &model : recommendedModels()) {
        recommendedNames.append(model.name);
        const bool isInstalled = std::any_of(m_installedModels.cbegin(), m_installedModels.cend(),
                                             [&](const OllamaModel &m) { return m.name == model.name; });
        std::optional<double> progress;
        // An entry exists only while a download is in flight, and it decides which trailing
        // control availableRow adds.
        if (m_downloadProgress.contains(model.name))
            progress = m_downloadProgress.value(model.name);
        rows->addWidget(availableRow(model, isInstalled, progress));
    }
    // Installed models that are not in the recommended list are shown again at the bottom. Each of
    // them therefore appears twice: once in the installed section and once here.
    QList<OllamaModel> otherInstalled;
    for (const OllamaModel &model : m_installedModels)
        if (!recommendedNames.contains(model.name))
            otherInstalled.append(model);
    if (!otherInstalled.isEmpty()) {
        addDivider(rows, 8);
        addCaption(rows, QStringLiteral("Other Installed Models"), 4);
        for (const OllamaModel &model : otherInstalled)
            rows->addWidget(installedRow(model));
    }
    available->addLayout(rows);
    content->addLayout(available);
    content->addStretch();

    scroll->setWidget(m_content);
    // The offset read before the swap is put back on the new content.
    scroll->verticalScrollBar()->setValue(scrolled);
}

QWidget *ModelManagerView::installedRow(const OllamaModel &model)
{
    QFrame *row = rowFrame("installedModelRow");
    // The row carries the full name, not the elided text shown in its label.
    row->setProperty("modelName", model.name);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(kMargin, 10, kMargin, 10);
    layout->setSpacing(12);
    layout->addWidget(symbolLabel(QStringLiteral("cube.fill"), Style::color(Style::ColorRole::blue), 20));

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *line1 = new QHBoxLayout;
    line1->setSpacing(6);
    const QFont nameFont = Style::font(Style::TextRole::body, QFont::Medium);
    QLabel *name =
        plainLabel(QFontMetrics(nameFont).elidedText(model.name, Qt::ElideMiddle, kNameWidth), Style::TextRole::body);
    name->setObjectName(QStringLiteral("modelName"));
    name->setFont(nameFont);
    // The tooltip text is HTML-escaped because tooltips may be shown as rich text, which would
    // otherwise read markup in a server-supplied name.
    name->setToolTip(model.name.toHtmlEscaped());
    line1->addWidget(name);
    if (model.isVisionModel()) {
        QLabel *vision =
            badge(QStringLiteral("Vision"), Style::color(Style::ColorRole::blue), 0.2, 6, 2, Style::TextRole::caption2);
        vision->setObjectName(QStringLiteral("visionBadge"));
        line1->addWidget(vision);
    }
    line1->addStretch();
    column->addLayout(line1);

    QString details = sizeText(model.size);
    // The family is optional; without it the details line shows only the size.
    if (model.family)
        details += QStringLiteral(" • ") + *model.family;
    QLabel *detailLabel = plainLabel(details, Style::TextRole::caption);
    detailLabel->setObjectName(QStringLiteral("modelDetails"));
    setTextColor(detailLabel, Style::color(Style::ColorRole::secondary));
    column->addWidget(detailLabel);
    layout->addLayout(column, 1);

    auto *trash = new QToolButton;
    trash->setObjectName(QStringLiteral("deleteButton"));
    trash->setAutoRaise(true);
    trash->setIcon(Style::symbolIcon(QStringLiteral("trash"), kRed));
    trash->setToolTip(QStringLiteral("Delete model"));
    trash->setAccessibleName(QStringLiteral("Delete model"));
    connect(trash, &QToolButton::clicked, this, [this, model] { confirmDelete(model); });
    layout->addWidget(trash);
    return row;
}

QWidget *ModelManagerView::availableRow(const AvailableVisionModel &model, bool isInstalled,
                                        std::optional<double> progress)
{
    QFrame *row = rowFrame("availableModelRow");
    row->setProperty("modelName", model.name);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(kMargin, 10, kMargin, 10);
    layout->setSpacing(12);
    const QColor blue = Style::color(Style::ColorRole::blue);
    layout->addWidget(isInstalled ? symbolLabel(QStringLiteral("checkmark.circle.fill"), kGreen, 20)
                                  : symbolLabel(QStringLiteral("arrow.down.circle"), blue, 20));

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    QLabel *description = plainLabel(model.description, Style::TextRole::body);
    description->setFont(Style::font(Style::TextRole::body, QFont::Medium));
    column->addWidget(description);
    QLabel *purpose = plainLabel(model.recommendedFor, Style::TextRole::caption);
    setTextColor(purpose, Style::color(Style::ColorRole::secondary));
    column->addWidget(purpose);
    auto *sizeLine = new QHBoxLayout;
    sizeLine->setSpacing(8);
    QLabel *size = plainLabel(model.approximateSize, Style::TextRole::caption2);
    setTextColor(size, Style::color(Style::ColorRole::secondary));
    sizeLine->addWidget(size);
    if (progress) {
        auto *bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("downloadProgress"));
        bar->setRange(0, 1000);
        bar->setValue(barValue(*progress));
        bar->setTextVisible(false);
        bar->setFixedWidth(100);
        bar->setMaximumHeight(8);
        sizeLine->addWidget(bar);
        QLabel *percent = plainLabel(percentText(*progress), Style::TextRole::caption2);
        percent->setObjectName(QStringLiteral("downloadPercent"));
        setTextColor(percent, Style::color(Style::ColorRole::secondary));
        sizeLine->addWidget(percent);
        // Only rows with a download in flight register a bar and a label, and those are what
        // showProgress looks up by name.
        m_progressParts.insert(model.name, {bar, percent});
    }
    sizeLine->addStretch();
    column->addLayout(sizeLine);
    layout->addLayout(column, 1);

    // The Installed badge wins even when a download entry exists. Otherwise an idle row gets
    // Download and a row in flight gets a plain label, so no second download can start from that
    // row.
    if (isInstalled) {
        QLabel *installed = badge(QStringLiteral("Installed"), kGreen, 0.1, 8, 4, Style::TextRole::caption);
        installed->setObjectName(QStringLiteral("installedBadge"));
        layout->addWidget(installed);
    } else if (!progress) {
        auto *download = new QPushButton(QStringLiteral("Download"));
        download->setObjectName(QStringLiteral("downloadButton"));
        download->setAutoDefault(false);
        // The name is copied into a local so that the lambda owns its own string and does not
        // depend on the model reference.
        const QString name = model.name;
        connect(download, &QPushButton::clicked, this, [this, name] { downloadModel(name); });
        layout->addWidget(download);
    } else {
        QLabel *downloading = plainLabel(QStringLiteral("Downloading..."), Style::TextRole::caption);
        downloading->setObjectName(QStringLiteral("downloadingLabel"));
        setTextColor(downloading, blue);
        layout->addWidget(downloading);
    }
    return row;
}
