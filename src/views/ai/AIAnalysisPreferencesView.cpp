/*
 * Builds and runs the AI analysis preferences panel: choosing a language-model provider, keeping
 * its API key in the keychain, installing and running the local model server, picking a vision
 * model, switching analysis options and editing the prompt. Every user edit goes through
 * updateSettings into AppState and is saved at once. refresh repaints the whole panel from
 * AppState plus the view's cached results (m_hasAPIKey, m_installationStatus, m_serverRunning,
 * m_availableModels). Keychain, installer, server and model queries are futures continued on this
 * view; their handlers update a cached result, call refresh and emit stateChanged or modelsLoaded.
 * m_updating is held while refresh and refreshModels set widgets, so the widgets' change signals
 * do not write those values back into the settings.
 */
#include "views/ai/AIAnalysisPreferencesView.h"

#include "models/AIAnalysisSettings.h"
#include "platform/LogError.h"
#include "platform/ServiceAddresses.h"
#include "services/KeychainManager.h"
#include "services/LLMProviderFactory.h"
#include "services/OllamaInstaller.h"
#include "services/OllamaService.h"
#include "state/AppState.h"
#include "utilities/ContinueOn.h"
#include "views/ai/APIKeyInputSheet.h"
#include "views/ai/ModelRowDelegate.h"
#include "views/style/ColorStyle.h"
#include "views/style/Symbols.h"
#include "views/style/TextStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Colours for the status dots and warning notes, chosen by refresh and refreshModels according to
// each status.
const QColor kGreen(0x34, 0xC7, 0x59);
const QColor kRed(0xFF, 0x3B, 0x30);
const QColor kOrange(0xFF, 0x95, 0x00);
const QColor kGray(0x8E, 0x8E, 0x93);

// Labels are plain text, so nothing in a status or message is read as markup. They wrap, and their
// text colour is the given colour or, when none is passed, the secondary style colour.
QLabel *makeLabel(const QString &text, Style::TextRole role, QWidget *parent, std::optional<QColor> colour = {})
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Style::font(role));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour ? *colour : Style::color(Style::ColorRole::secondary));
    label->setPalette(palette);
    return label;
}

// The size is fixed so the dot keeps its shape whatever row it sits in; paintDot's radius depends
// on this size.
QLabel *makeDot(QWidget *parent)
{
    auto *dot = new QLabel(parent);
    dot->setFixedSize(10, 10);
    return dot;
}

void paintDot(QLabel *dot, const QColor &colour)
{
    // A radius of 5 on a 10 by 10 label, half of each side, turns the square into a circle.
    dot->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 5px;").arg(colour.name()));
    // The colour is also kept as a dynamic property, so it can be read back from the widget
    // without parsing the style sheet.
    dot->setProperty("dotColor", colour);
}

// A status row: a small label over a coloured dot and the status text.
QWidget *statusRow(const QString &title, QLabel *&dot, QLabel *&text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(makeLabel(title, Style::TextRole::subheadline, row));
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    // The dot and text label are passed back through the reference parameters so the caller can
    // repaint and retitle them later; the title label is not kept.
    dot = makeDot(row);
    text = new QLabel(row);
    text->setTextFormat(Qt::PlainText);
    text->setFont(Style::font(Style::TextRole::body));
    line->addWidget(dot);
    line->addWidget(text, 1);
    column->addLayout(line);
    return row;
}

// The title in the headline font; a font set on the box itself would pass
// down to every control inside it.
void styleHeader(QGroupBox *box)
{
    const QFont headline = Style::font(Style::TextRole::headline);
    // Only the weight and the point size of the headline font are carried over into the style
    // sheet, which styles the title alone.
    box->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; font-size: %1pt; }").arg(headline.pointSizeF()));
}

// Each section is a titled box with a vertical layout; later code adds rows to box->layout() and
// relies on it being a QVBoxLayout.
QGroupBox *section(const QString &title, QWidget *parent, int spacing)
{
    auto *box = new QGroupBox(title, parent);
    styleHeader(box);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(spacing);
    // Top only: an item aligned left gets no more than its size hint, which
    // cuts a wrapped note short.
    layout->setAlignment(Qt::AlignTop);
    return box;
}

// Characters as the user sees them: one per grapheme cluster.
int graphemeCount(const QString &text)
{
    // Each call to toNextBoundary moves past one grapheme cluster and returns -1 at the end, so an
    // empty text counts 0 and an "e" followed by a combining accent, two QChars, counts 1.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace

// One caption per provider; a value outside the enum falls through the switch to an empty caption.
QString AIAnalysisPreferencesView::caption(LLMProviderType provider)
{
    switch (provider) {
    case LLMProviderType::ollama:
        return QStringLiteral("Run models locally on this computer. No API costs, but requires installation.");
    case LLMProviderType::claude:
        return QStringLiteral("Anthropic's Claude models with vision capabilities. Requires API key.");
    case LLMProviderType::openai:
        return QStringLiteral("OpenAI's GPT-4 models with vision capabilities. Requires API key.");
    case LLMProviderType::gemini:
        return QStringLiteral("Google's Gemini models with vision capabilities. Requires API key.");
    }
    return {};
}

// A model with a free tier or no tier at all shows its display name alone; any other tier is
// appended in brackets, for example "Name (" + costTierText(tier) + ")".
QString AIAnalysisPreferencesView::modelRowText(const LLMModel &model)
{
    if (!model.costTier || *model.costTier == CostTier::free)
        return model.displayName;
    return model.displayName + QStringLiteral(" (") + costTierText(*model.costTier) + QStringLiteral(")");
}

// A null keychain means the shared KeychainManager instance is used, so m_keychain is never null
// after construction.
AIAnalysisPreferencesView::AIAnalysisPreferencesView(AppState &appState, KeychainManager *keychain, QWidget *parent)
    : QWidget(parent), m_appState(appState), m_keychain(keychain ? keychain : &KeychainManager::shared())
{
    setObjectName(QStringLiteral("aiAnalysisPreferencesView"));
    // Only https links are opened: for any other scheme the && stops before QDesktopServices is
    // called and false is returned.
    openURL = [](const QUrl &url) { return url.scheme() == QLatin1String("https") && QDesktopServices::openUrl(url); };
    // Errors are shown window-modal and opened with open(), so the call returns at once; the box
    // deletes itself when closed.
    showError = [this](const QString &message) {
        auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Error"), message, QMessageBox::Ok, window());
        box->setTextFormat(Qt::PlainText);
        box->setWindowModality(Qt::WindowModal);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    };
    // Unlike showError, this blocks in exec() until the user answers; it returns true only when
    // Install was clicked, so Cancel or closing the box means no install.
    confirmInstall = [this](const QString &text) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Install Ollama"), text, QMessageBox::NoButton, window());
        box.setTextFormat(Qt::PlainText);
        QPushButton *install = box.addButton(QStringLiteral("Install"), QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Cancel);
        box.exec();
        return box.clickedButton() == install;
    };
    // The provider for key entry starts out as the saved provider; providerChanged, handleAppear
    // and openAPIKeySheet update it later.
    m_selectedProviderForKeyEntry = m_appState.analysisSettings().selectedProvider;
    // build must run before refresh, which dereferences every widget build creates.
    build();
    refresh();
}

LLMProviderType AIAnalysisPreferencesView::selectedProvider() const
{
    // The provider is read from AppState each time rather than cached, so stale-result checks
    // compare against the current setting.
    return m_appState.analysisSettings().selectedProvider;
}

bool AIAnalysisPreferencesView::isLocal() const
{
    return selectedProvider() == LLMProviderType::ollama;
}

void AIAnalysisPreferencesView::build()
{
    // Everything sits in a resizable scroll area, so the form keeps its layout when the window is
    // shorter than the content.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    scroll->setWidget(content);
    auto *form = new QVBoxLayout(content);
    form->setSpacing(16);

    // LLM Provider
    auto *providerBox = section(QStringLiteral("LLM Provider"), content, 12);
    // The group boxes' style sheet leaves nested rows without spacing.
    auto *pickerRow = new QHBoxLayout;
    pickerRow->setSpacing(8);
    auto *pickerLabel = new QLabel(QStringLiteral("Provider"), providerBox);
    pickerLabel->setFont(Style::font(Style::TextRole::body));
    m_providerPicker = new QComboBox(providerBox);
    m_providerPicker->setObjectName(QStringLiteral("providerPicker"));
    // Each item's data is the provider as an int; refresh looks the saved provider up with
    // findData on that int.
    for (LLMProviderType provider : allProviders())
        m_providerPicker->addItem(providerText(provider), int(provider));
    pickerLabel->setBuddy(m_providerPicker);
    pickerRow->addWidget(pickerLabel);
    pickerRow->addWidget(m_providerPicker, 1);
    providerBox->layout()->addItem(pickerRow);
    m_providerCaption = makeLabel({}, Style::TextRole::caption, providerBox);
    providerBox->layout()->addWidget(m_providerCaption);
    connect(m_providerPicker, &QComboBox::currentIndexChanged, this, [this](int index) {
        // m_updating is set while refresh selects the saved provider, so that programmatic change
        // is not saved again; index -1 means nothing is selected.
        if (m_updating || index < 0)
            return;
        const auto provider = LLMProviderType(m_providerPicker->itemData(index).toInt());
        // The setting is written before providerChanged runs, because the loading and key checks
        // it starts read the provider back through selectedProvider().
        updateSettings([provider](AIAnalysisSettings &settings) { settings.selectedProvider = provider; });
        providerChanged(provider);
    });
    form->addWidget(providerBox);

    // API Configuration
    m_apiSection = section(QStringLiteral("API Configuration"), content, 12);
    auto *keyRow = new QHBoxLayout;
    // statusRow fills m_keyDot and m_keyStatus, which refresh repaints from m_hasAPIKey.
    keyRow->addWidget(statusRow(QStringLiteral("Status"), m_keyDot, m_keyStatus, m_apiSection));
    keyRow->addStretch(1);
    // refresh shows Update and Remove only when a key is stored and Add only when none is, so one
    // of the two sets is visible at a time.
    m_updateKey = new QPushButton(QStringLiteral("Update Key"), m_apiSection);
    m_removeKey = new QPushButton(QStringLiteral("Remove Key"), m_apiSection);
    {
        QPalette palette = m_removeKey->palette();
        palette.setColor(QPalette::ButtonText, kRed);
        m_removeKey->setPalette(palette);
    }
    m_addKey = new QPushButton(QStringLiteral("Add Key"), m_apiSection);
    m_addKey->setDefault(true);
    keyRow->addWidget(m_updateKey);
    keyRow->addWidget(m_removeKey);
    keyRow->addWidget(m_addKey);
    m_apiSection->layout()->addItem(keyRow);
    m_keyLink = new QLabel(m_apiSection);
    m_keyLink->setTextFormat(Qt::RichText);
    m_keyLink->setFont(Style::font(Style::TextRole::caption));
    m_keyLink->setText(QStringLiteral("<a href=\"key\">Get API Key →</a>"));
    m_keyLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The link's href is not used; the page is looked up for the provider selected at click time,
    // and nothing opens if that page is invalid or the openURL hook is empty.
    connect(m_keyLink, &QLabel::linkActivated, this, [this] {
        const QUrl page = APIKeyInputSheet::keyPage(selectedProvider());
        if (page.isValid() && openURL)
            openURL(page);
    });
    m_apiSection->layout()->addWidget(m_keyLink);
    // Adding and updating a key open the same sheet; saving it replaces whatever key is stored for
    // the provider.
    connect(m_addKey, &QPushButton::clicked, this, &AIAnalysisPreferencesView::openAPIKeySheet);
    connect(m_updateKey, &QPushButton::clicked, this, &AIAnalysisPreferencesView::openAPIKeySheet);
    connect(m_removeKey, &QPushButton::clicked, this, &AIAnalysisPreferencesView::removeAPIKey);
    form->addWidget(m_apiSection);

    // Ollama Installation
    m_installSection = section(QStringLiteral("Ollama Installation"), content, 12);
    auto *installRow = new QHBoxLayout;
    installRow->addWidget(statusRow(QStringLiteral("Status"), m_installDot, m_installStatus, m_installSection));
    installRow->addStretch(1);
    m_installButton = new QPushButton(QStringLiteral("Install Ollama"), m_installSection);
    m_installButton->setDefault(true);
    m_installBar = new QProgressBar(m_installSection);
    // A range of 0 to 1000 lets refresh show a fraction to a tenth of a percent: progress 0.4567
    // becomes 456.
    m_installBar->setRange(0, 1000);
    m_installBar->setTextVisible(false);
    m_installBar->setFixedWidth(150);
    installRow->addWidget(m_installButton);
    installRow->addWidget(m_installBar);
    m_installSection->layout()->addItem(installRow);
    m_installCaption = makeLabel(
        QStringLiteral("Ollama is required for AI image analysis. It will be installed locally on this computer."),
        Style::TextRole::caption, m_installSection);
    m_installSection->layout()->addWidget(m_installCaption);
    connect(m_installButton, &QPushButton::clicked, this, &AIAnalysisPreferencesView::installOllama);
    form->addWidget(m_installSection);

    // Server Status
    m_serverSection = new QGroupBox(QStringLiteral("Server Status"), content);
    styleHeader(m_serverSection);
    auto *serverRow = new QHBoxLayout(m_serverSection);
    serverRow->setContentsMargins(10, 4, 10, 4);
    serverRow->addWidget(statusRow(QStringLiteral("Server Status"), m_serverDot, m_serverStatus, m_serverSection));
    serverRow->addStretch(1);
    m_stopServer = new QPushButton(QStringLiteral("Stop Server"), m_serverSection);
    m_startServer = new QPushButton(QStringLiteral("Start Server"), m_serverSection);
    m_startServer->setDefault(true);
    auto *refreshServer = new QToolButton(m_serverSection);
    refreshServer->setObjectName(QStringLiteral("refreshServerButton"));
    refreshServer->setIcon(Style::symbolIcon(QStringLiteral("arrow.clockwise")));
    refreshServer->setAutoRaise(true);
    refreshServer->setToolTip(QStringLiteral("Refresh status"));
    refreshServer->setAccessibleName(QStringLiteral("Refresh status"));
    serverRow->addWidget(m_stopServer);
    serverRow->addWidget(m_startServer);
    serverRow->addWidget(refreshServer);
    connect(m_startServer, &QPushButton::clicked, this, &AIAnalysisPreferencesView::startServer);
    connect(m_stopServer, &QPushButton::clicked, this, &AIAnalysisPreferencesView::stopServer);
    connect(refreshServer, &QToolButton::clicked, this, &AIAnalysisPreferencesView::checkServerStatus);
    form->addWidget(m_serverSection);

    // Vision Models
    auto *modelsBox = section(QStringLiteral("Vision Models"), content, 12);
    auto *modelRow = new QHBoxLayout;
    modelRow->setSpacing(8);
    auto *modelLabel = new QLabel(QStringLiteral("Selected Model"), modelsBox);
    modelLabel->setFont(Style::font(Style::TextRole::body));
    m_modelPicker = new QComboBox(modelsBox);
    m_modelPicker->setObjectName(QStringLiteral("modelPicker"));
    // The delegate draws each row from the nameRole and suffixRole data that refreshModels stores.
    m_modelPicker->setItemDelegate(new ModelRowDelegate(m_modelPicker));
    modelLabel->setBuddy(m_modelPicker);
    auto *refreshModels = new QToolButton(modelsBox);
    refreshModels->setObjectName(QStringLiteral("refreshModelsButton"));
    refreshModels->setIcon(Style::symbolIcon(QStringLiteral("arrow.clockwise")));
    refreshModels->setAutoRaise(true);
    refreshModels->setToolTip(QStringLiteral("Refresh models"));
    refreshModels->setAccessibleName(QStringLiteral("Refresh models"));
    modelRow->addWidget(modelLabel);
    modelRow->addWidget(m_modelPicker, 1);
    modelRow->addWidget(refreshModels);
    modelsBox->layout()->addItem(modelRow);
    m_contextLine = makeLabel({}, Style::TextRole::caption, modelsBox);
    modelsBox->layout()->addWidget(m_contextLine);
    m_manageModels = new QPushButton(QStringLiteral("Manage Models..."), modelsBox);
    // The cast holds because section() always gives the box a QVBoxLayout; the left alignment
    // keeps the button at its size hint instead of stretching it.
    static_cast<QVBoxLayout *>(modelsBox->layout())->addWidget(m_manageModels, 0, Qt::AlignLeft);
    m_emptyLine = makeLabel({}, Style::TextRole::caption, modelsBox);
    modelsBox->layout()->addWidget(m_emptyLine);
    connect(refreshModels, &QToolButton::clicked, this, &AIAnalysisPreferencesView::loadModelsForCurrentProvider);
    connect(m_manageModels, &QPushButton::clicked, this, [this] {
        if (onManageModels)
            onManageModels();
    });
    connect(m_modelPicker, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Rebuilding the list in refreshModels clears and refills the picker under m_updating, so
        // those index changes are ignored here.
        if (m_updating || index < 0)
            return;
        // The item data is the model's name, not its display text, and that name is what is saved
        // as selectedModel.
        const QString name = m_modelPicker->itemData(index).toString();
        updateSettings([name](AIAnalysisSettings &settings) { settings.selectedModel = name; });
        // refresh is called so the context line and notes follow the newly chosen model.
        refresh();
    });
    form->addWidget(modelsBox);

    // Analysis Settings
    auto *optionsBox = section(QStringLiteral("Analysis Settings"), content, 12);
    // A pointer to a bool member lets one lambda create and wire every switch; the toggle handler
    // writes through settings.*field, so each switch edits only its own field.
    const auto addSwitch = [&](const QString &text, bool AIAnalysisSettings::*field) {
        auto *box = new QCheckBox(text, optionsBox);
        box->setFont(Style::font(Style::TextRole::body));
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            if (m_updating)
                return;
            updateSettings([field, on](AIAnalysisSettings &settings) { settings.*field = on; });
            refresh();
        });
        optionsBox->layout()->addWidget(box);
        return box;
    };
    // Switches and notes appear in the order they are added, which places the metadata note right
    // below its switch and the automatic-mode note last.
    m_automatic = addSwitch(QStringLiteral("Automatic Analysis"), &AIAnalysisSettings::automaticMode);
    m_markdown = addSwitch(QStringLiteral("Save to Markdown Files"), &AIAnalysisSettings::saveToMarkdown);
    m_metadata = addSwitch(QStringLiteral("Write to Image Metadata (IPTC)"), &AIAnalysisSettings::writeToImageMetadata);
    m_metadataNote =
        makeLabel(QStringLiteral("AI description and keywords will be written to the image file's IPTC metadata."),
                  Style::TextRole::caption, optionsBox);
    optionsBox->layout()->addWidget(m_metadataNote);
    m_skip = addSwitch(QStringLiteral("Skip Already Analyzed Images"), &AIAnalysisSettings::skipExistingAnalysis);
    m_automaticNote = makeLabel(QStringLiteral("Images will be automatically analyzed when displayed."),
                                Style::TextRole::caption, optionsBox, kOrange);
    optionsBox->layout()->addWidget(m_automaticNote);
    form->addWidget(optionsBox);

    // Custom Prompt
    auto *promptBox = section(QStringLiteral("Custom Prompt"), content, 8);
    m_prompt = new QPlainTextEdit(promptBox);
    m_prompt->setObjectName(QStringLiteral("promptEditor"));
    m_prompt->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_prompt->setFixedHeight(100);
    // Only the red, green and blue of border reach the style sheet; the alpha written is the
    // literal 51, which is 0.2 of 255.
    QColor border = Style::color(Style::ColorRole::secondary);
    border.setAlphaF(0.2);
    m_prompt->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid rgba(%1, %2, %3, 51); }")
                                .arg(border.red())
                                .arg(border.green())
                                .arg(border.blue()));
    promptBox->layout()->addWidget(m_prompt);
    auto *promptRow = new QHBoxLayout;
    auto *reset = new QPushButton(QStringLiteral("Reset to Default"), promptBox);
    reset->setFont(Style::font(Style::TextRole::footnote));
    m_promptCount = makeLabel({}, Style::TextRole::caption, promptBox);
    m_promptCount->setWordWrap(false);
    promptRow->addWidget(reset);
    promptRow->addStretch(1);
    promptRow->addWidget(m_promptCount);
    promptBox->layout()->addItem(promptRow);
    promptBox->layout()->addWidget(
        makeLabel(QStringLiteral("The prompt sent to the vision model. Include instructions for description and tags."),
                  Style::TextRole::caption, promptBox));
    connect(reset, &QPushButton::clicked, this, &AIAnalysisPreferencesView::resetPromptToDefault);
    // Every keystroke saves the prompt. The handler updates the count label itself and does not
    // call refresh.
    connect(m_prompt, &QPlainTextEdit::textChanged, this, [this] {
        if (m_updating)
            return;
        const QString text = m_prompt->toPlainText();
        updateSettings([text](AIAnalysisSettings &settings) { settings.customPrompt = text; });
        m_promptCount->setText(QString::number(graphemeCount(text)) + QStringLiteral(" characters"));
    });
    form->addWidget(promptBox);
    form->addStretch(1);
}

// Settings are copied, edited and written back as a whole, then saved, so every edit reaches
// storage as soon as it is made.
void AIAnalysisPreferencesView::updateSettings(const std::function<void(AIAnalysisSettings &)> &edit)
{
    AIAnalysisSettings settings = m_appState.analysisSettings();
    edit(settings);
    m_appState.setAnalysisSettings(settings);
    m_appState.saveAISettings();
}

// showError is a public hook; when it is empty, errors are dropped without a message.
void AIAnalysisPreferencesView::reportError(const QString &message)
{
    if (showError)
        showError(message);
}

// m_updating stays set while widgets are set from the settings, so their change signals do nothing
// here. It is cleared before refreshModels, which sets and clears it on its own.
void AIAnalysisPreferencesView::refresh()
{
    m_updating = true;
    const AIAnalysisSettings &settings = m_appState.analysisSettings();
    const bool local = isLocal();
    // findData returns -1 for a provider missing from the list, which clears the picker; the
    // picker's handler ignores index -1.
    m_providerPicker->setCurrentIndex(m_providerPicker->findData(int(settings.selectedProvider)));
    m_providerCaption->setText(caption(settings.selectedProvider));

    // The API section shows only for remote providers, the install section only for the local one,
    // and the server section only when the local provider is chosen and installed.
    m_apiSection->setVisible(!local);
    paintDot(m_keyDot, m_hasAPIKey ? kGreen : kRed);
    m_keyStatus->setText(m_hasAPIKey ? QStringLiteral("Configured") : QStringLiteral("Not configured"));
    m_updateKey->setVisible(m_hasAPIKey);
    m_removeKey->setVisible(m_hasAPIKey);
    m_addKey->setVisible(!m_hasAPIKey);

    using Kind = InstallationStatus::Kind;
    const Kind kind = m_installationStatus.kind;
    m_installSection->setVisible(local);
    // Installed paints green and installing orange; every other kind, not installed or failed,
    // paints red.
    paintDot(m_installDot, kind == Kind::installed ? kGreen : kind == Kind::installing ? kOrange : kRed);
    m_installStatus->setText(m_installationStatus.displayText());
    m_installButton->setVisible(kind == Kind::notInstalled);
    m_installBar->setVisible(kind == Kind::installing);
    // The fraction is clamped before scaling, so 1.3 shows as 1000 and -0.1 as 0.
    m_installBar->setValue(int(std::clamp(m_installProgress, 0.0, 1.0) * 1000));
    m_installCaption->setVisible(kind == Kind::notInstalled);

    // A server someone else started is used as it is and never stopped from here.
    const bool ours = m_appState.ollamaService().serverIsOurs();
    m_serverSection->setVisible(local && kind == Kind::installed);
    paintDot(m_serverDot, m_serverRunning ? kGreen : kGray);
    m_serverStatus->setText(m_serverRunning ? QStringLiteral("Running") : QStringLiteral("Stopped"));
    // A running server that is not ours shows neither button: Stop needs it to be ours and Start
    // needs it stopped.
    m_stopServer->setVisible(m_serverRunning && ours);
    m_startServer->setVisible(!m_serverRunning);

    m_automatic->setChecked(settings.automaticMode);
    m_markdown->setChecked(settings.saveToMarkdown);
    m_metadata->setChecked(settings.writeToImageMetadata);
    m_skip->setChecked(settings.skipExistingAnalysis);
    m_metadataNote->setVisible(settings.writeToImageMetadata);
    m_automaticNote->setVisible(settings.automaticMode);
    // Text is replaced only when it differs, because setPlainText resets the cursor and the undo
    // history of the editor.
    if (m_prompt->toPlainText() != settings.customPrompt)
        m_prompt->setPlainText(settings.customPrompt);
    m_promptCount->setText(QString::number(graphemeCount(settings.customPrompt)) + QStringLiteral(" characters"));
    m_updating = false;
    refreshModels();
}

// The picker is rebuilt in full from m_availableModels each time. With no models it holds a single
// placeholder row whose data is an empty string.
void AIAnalysisPreferencesView::refreshModels()
{
    m_updating = true;
    const AIAnalysisSettings &settings = m_appState.analysisSettings();
    m_modelPicker->clear();
    if (m_availableModels.isEmpty()) {
        m_modelPicker->addItem(QStringLiteral("No models available"), QString());
    } else {
        // Only the copy is sorted; m_availableModels keeps the provider's order, which the checks
        // below and the replacement choice in loadModelsForCurrentProvider use.
        QList<LLMModel> sorted = m_availableModels;
        sortModelsVisionFirst(sorted);
        for (const LLMModel &model : sorted) {
            m_modelPicker->addItem(modelRowText(model), model.name);
            const int row = m_modelPicker->count() - 1;
            m_modelPicker->setItemData(row, model.displayName, ModelRowDelegate::nameRole);
            // The suffix follows the same rule as modelRowText: only a tier that is present and
            // not free gets one.
            if (model.costTier && *model.costTier != CostTier::free)
                m_modelPicker->setItemData(row,
                                           QStringLiteral("(") + costTierText(*model.costTier) + QStringLiteral(")"),
                                           ModelRowDelegate::suffixRole);
        }
    }
    // When the saved model is not in the list, findData returns -1 and no row is selected.
    m_modelPicker->setCurrentIndex(m_modelPicker->findData(settings.selectedModel));

    const auto selected = std::find_if(m_availableModels.cbegin(), m_availableModels.cend(),
                                       [&](const LLMModel &model) { return model.name == settings.selectedModel; });
    // The context line needs the saved model to be among the loaded models and to report a context
    // window.
    const bool showContext = selected != m_availableModels.cend() && selected->contextWindow.has_value();
    m_contextLine->setVisible(showContext);
    if (showContext)
        m_contextLine->setText(QStringLiteral("Context: %1 tokens").arg(*selected->contextWindow));

    m_manageModels->setVisible(isLocal());
    QPalette palette = m_emptyLine->palette();
    // Three cases: no models shows a hint in the secondary colour, models without any
    // vision-capable one show an orange warning, and otherwise the line is cleared and hidden.
    if (m_availableModels.isEmpty()) {
        m_emptyLine->setText(
            QStringLiteral("No models available. ") +
            (isLocal() ? QStringLiteral("Click 'Manage Models' to download.") : QStringLiteral("Check your API key.")));
        palette.setColor(QPalette::WindowText, Style::color(Style::ColorRole::secondary));
        m_emptyLine->setVisible(true);
    } else if (std::none_of(m_availableModels.cbegin(), m_availableModels.cend(),
                            [](const LLMModel &model) { return model.isVisionCapable; })) {
        m_emptyLine->setText(
            QStringLiteral("No vision models available. Vision models are required for image analysis."));
        palette.setColor(QPalette::WindowText, kOrange);
        m_emptyLine->setVisible(true);
    } else {
        m_emptyLine->clear();
        m_emptyLine->setVisible(false);
    }
    m_emptyLine->setPalette(palette);
    m_updating = false;
}

void AIAnalysisPreferencesView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example a restored window; only a
    // show requested by the application starts the status checks again.
    if (!event->spontaneous())
        handleAppear();
}

// The three checks run at once and finish in any order; each one refreshes the view when its
// answer arrives.
void AIAnalysisPreferencesView::handleAppear()
{
    m_selectedProviderForKeyEntry = selectedProvider();
    checkInstallation();
    loadModelsForCurrentProvider();
    checkAPIKeyStatus();
}

// providerChanged runs after the new provider is saved, so the model list and key status it starts
// are for the new provider.
void AIAnalysisPreferencesView::providerChanged(LLMProviderType provider)
{
    m_selectedProviderForKeyEntry = provider;
    loadModelsForCurrentProvider();
    checkAPIKeyStatus();
    m_appState.saveAISettings();
    refresh();
}

void AIAnalysisPreferencesView::checkAPIKeyStatus()
{
    const LLMProviderType provider = selectedProvider();
    // The local provider has no API key, so the flag is cleared at once without asking the
    // keychain, and stateChanged is emitted synchronously.
    if (provider == LLMProviderType::ollama) {
        m_hasAPIKey = false;
        refresh();
        Q_EMIT stateChanged();
        return;
    }
    continueOn(m_keychain->hasAPIKey(provider), this, [this, provider](bool has) {
        // An answer about a provider that is no longer selected says nothing
        // about the one shown now.
        if (selectedProvider() != provider)
            return;
        m_hasAPIKey = has;
        refresh();
        Q_EMIT stateChanged();
    });
}

void AIAnalysisPreferencesView::openAPIKeySheet()
{
    // The sheet's callback reads m_selectedProviderForKeyEntry when the key is submitted, not the
    // value set here, so a later change of that member changes where the key is saved.
    m_selectedProviderForKeyEntry = selectedProvider();
    auto *sheet = new APIKeyInputSheet(
        m_selectedProviderForKeyEntry, [this](const QString &key) { saveAPIKey(key, m_selectedProviderForKeyEntry); },
        window());
    // open() returns at once; the sheet deletes itself once closed, so no pointer to it is kept.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void AIAnalysisPreferencesView::saveAPIKey(const QString &key, LLMProviderType provider)
{
    // The factory's cache for the provider is cleared before the keychain write starts, whether
    // the write succeeds or fails.
    m_appState.providerFactory().clearCache(provider);
    continueOn(
        m_keychain->saveAPIKey(key, provider), this,
        [this] {
            // The flag is set at once on success, then checkAPIKeyStatus confirms it from the
            // keychain and the models are loaded with the new key.
            m_hasAPIKey = true;
            refresh();
            Q_EMIT stateChanged();
            checkAPIKeyStatus();
            loadModelsForCurrentProvider();
        },
        [this](const FutureFailure &failure) {
            // The error's text names the keyring failure, never the key.
            logError(QStringLiteral("Failed to save API key: ") + failure.message, LogCategory::Ollama, __FILE__,
                     "saveAPIKey(_:for:)", __LINE__);
            reportError(QStringLiteral("Failed to save API key: ") + failure.message);
            Q_EMIT stateChanged();
        });
}

void AIAnalysisPreferencesView::removeAPIKey()
{
    const LLMProviderType provider = selectedProvider();
    // As when saving, the provider's cache is cleared before the keychain is asked to delete.
    m_appState.providerFactory().clearCache(provider);
    continueOn(
        m_keychain->deleteAPIKey(provider), this,
        [this] {
            m_hasAPIKey = false;
            refresh();
            Q_EMIT stateChanged();
        },
        [this](const FutureFailure &failure) {
            // A key that is still there must not be shown as gone.
            reportError(QStringLiteral("Failed to remove API key: ") + failure.message);
            checkAPIKeyStatus();
        });
}

// Only an installed result goes on to check the server and load models; any other status just
// repaints the view.
void AIAnalysisPreferencesView::checkInstallation()
{
    continueOn(m_appState.ollamaService().checkInstallation(), this, [this](const InstallationStatus &status) {
        m_installationStatus = status;
        refresh();
        Q_EMIT stateChanged();
        if (status.kind == InstallationStatus::Kind::installed) {
            checkServerStatus();
            loadModelsForCurrentProvider();
        }
    });
}

void AIAnalysisPreferencesView::installOllama()
{
    const QString text =
        QStringLiteral("Ollama %1 for Linux will be downloaded from %2, checked against the publisher's checksum "
                       "from %3, and installed into %4. Nothing is installed for other users and no system "
                       "service is added.")
            .arg(QString::fromLatin1(ServiceAddresses::pinnedOllamaVersion),
                 ServiceAddresses::address(ServiceAddresses::ollamaArchiveKey).toString(),
                 ServiceAddresses::address(ServiceAddresses::ollamaChecksumKey).toString(),
                 OllamaInstaller::installRoot());
    // Installation goes ahead only when the hook exists and returns true; with no hook nothing is
    // installed.
    if (!confirmInstall || !confirmInstall(text))
        return;
    // The status is set to installing at zero before the download starts, so the progress bar
    // replaces the install button at once.
    m_installProgress = 0;
    m_installationStatus = InstallationStatus::installing(0);
    refresh();
    // The service drops fractions that arrive after this view is gone.
    continueOn(
        m_appState.ollamaService().installOllama(this, [this](double progress) { handleInstallProgress(progress); }),
        this, [this] { checkInstallation(); },
        [this](const FutureFailure &failure) {
            m_installationStatus = InstallationStatus::failed(failure.message);
            refresh();
            // The installer's own errors already open with the prefix; the
            // alert names the failure once.
            const QString prefix = QStringLiteral("Installation failed: ");
            // The prefix is added only when missing: "Installation failed: disk full" is shown as
            // it is, and "disk full" becomes "Installation failed: disk full".
            reportError(failure.message.startsWith(prefix) ? failure.message : prefix + failure.message);
            Q_EMIT stateChanged();
        });
}

// Each reported fraction redraws the whole view; refresh clamps it before it reaches the bar.
void AIAnalysisPreferencesView::handleInstallProgress(double progress)
{
    m_installProgress = progress;
    m_installationStatus = InstallationStatus::installing(progress);
    refresh();
}

void AIAnalysisPreferencesView::startServer()
{
    continueOn(
        m_appState.ollamaService().startServer(), this,
        [this] {
            // Success marks the server running and reloads models; a failure leaves
            // m_serverRunning as it was.
            m_serverRunning = true;
            refresh();
            Q_EMIT stateChanged();
            loadModelsForCurrentProvider();
        },
        [this](const FutureFailure &failure) {
            reportError(QStringLiteral("Failed to start server: ") + failure.message);
            Q_EMIT stateChanged();
        });
}

void AIAnalysisPreferencesView::stopServer()
{
    // The view is marked stopped whether the stop succeeds or fails; the failure is not reported.
    const auto stopped = [this] {
        m_serverRunning = false;
        refresh();
        Q_EMIT stateChanged();
    };
    continueOn(
        m_appState.ollamaService().stopServer(), this, [stopped] { stopped(); },
        [stopped](const FutureFailure &) { stopped(); });
}

void AIAnalysisPreferencesView::checkServerStatus()
{
    continueOn(
        m_appState.ollamaService().apiClient().isServerRunning(), this,
        [this](bool running) {
            m_serverRunning = running;
            refresh();
            Q_EMIT stateChanged();
        },
        [this](const FutureFailure &) {
            // A failed status query is shown the same as a stopped server.
            m_serverRunning = false;
            refresh();
            Q_EMIT stateChanged();
        });
}

void AIAnalysisPreferencesView::loadModelsForCurrentProvider()
{
    // The provider is fixed at the start of the call; every later step, whether it applies a
    // result or drops it, is measured against this value.
    const LLMProviderType provider = selectedProvider();
    // The models come from the provider itself, in its own order.
    const auto load = [this, provider] {
        continueOn(
            m_appState.providerFactory().getProvider(provider), this,
            [this, provider](const std::shared_ptr<LLMProvider> &llm) {
                continueOn(
                    llm->listModels(), this,
                    [this, provider](const QList<LLMModel> &models) {
                        // A list for a provider no longer selected must not
                        // replace the shown one or pick its model.
                        if (selectedProvider() != provider)
                            return;
                        m_availableModels = models;
                        const QString selected = m_appState.analysisSettings().selectedModel;
                        const bool present = std::any_of(models.cbegin(), models.cend(),
                                                         [&](const LLMModel &model) { return model.name == selected; });
                        // A replacement is chosen only when the saved model is absent and the list
                        // has models; an empty list leaves the setting unchanged.
                        if (!present && !models.isEmpty()) {
                            const auto vision = std::find_if(models.cbegin(), models.cend(), [](const LLMModel &model) {
                                return model.isVisionCapable;
                            });
                            // The first vision-capable model in the provider's order wins, else
                            // the first model: with models a (no vision) and b (vision) and a
                            // saved model x, b is chosen.
                            const QString replacement = (vision != models.cend() ? *vision : models.first()).name;
                            logError(QStringLiteral("Selected model '") + selected +
                                         QStringLiteral("' not found. Switching to '") + replacement +
                                         QStringLiteral("'"),
                                     LogCategory::Ollama, __FILE__, "loadModelsForCurrentProvider()", __LINE__);
                            updateSettings(
                                [replacement](AIAnalysisSettings &settings) { settings.selectedModel = replacement; });
                        }
                        refresh();
                        Q_EMIT modelsLoaded();
                    },
                    [this](const FutureFailure &failure) {
                        reportError(QStringLiteral("Failed to load models: ") + failure.message);
                        Q_EMIT modelsLoaded();
                    });
            },
            [this](const FutureFailure &failure) {
                reportError(QStringLiteral("Failed to load models: ") + failure.message);
                Q_EMIT modelsLoaded();
            });
    };
    // The local provider needs no key and loads straight away; remote providers check the keychain
    // first.
    if (provider == LLMProviderType::ollama) {
        load();
        return;
    }
    continueOn(m_keychain->hasAPIKey(provider), this, [this, provider, load](bool has) {
        if (has) {
            load();
            return;
        }
        // Without a key the list is cleared only if the provider is still selected, but
        // modelsLoaded is emitted either way.
        if (selectedProvider() == provider) {
            m_availableModels.clear();
            refresh();
        }
        Q_EMIT modelsLoaded();
    });
}

void AIAnalysisPreferencesView::resetPromptToDefault()
{
    // refresh then puts the default into the editor, as it differs from the text there; the
    // textChanged that follows is ignored because m_updating is set.
    updateSettings([](AIAnalysisSettings &settings) { settings.customPrompt = AIAnalysisSettings::defaultPrompt; });
    refresh();
}
