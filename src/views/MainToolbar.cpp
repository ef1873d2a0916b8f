/*
 * Builds the toolbar from two segmented pickers and a row of tool actions, kept by title in
 * `m_actions`. Each picker's button ids are indexes into `layoutOrder` or `filterOrder`. A click
 * writes the matching preference, and a preferences change checks the matching segment again, so
 * picker and state agree both ways. The tools open modals by setting the active modal in the
 * shared state, except Search (forwarded to the menu's action), Analyze (posts a notification) and
 * Settings (calls the supplied callback). Enablement is recomputed from `m_available` and the
 * current selection on every state or selection change and on `setToolAvailable`.
 */
#include "views/MainToolbar.h"

#include "views/style/Symbols.h"

#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "state/AppState.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace {
// A segment's position in this list is the id `picker` gives its button, so the order must match
// the layout segments in the constructor: id 1 is `explorerPreviewRight`, the "Explorer + Preview"
// segment.
const QList<LayoutMode> layoutOrder{LayoutMode::dualExplorer, LayoutMode::explorerPreviewRight,
                                    LayoutMode::previewExplorerLeft};
// Indexed by the filter segments' ids in the same way: id 2 is `combined`.
const QList<FileTypeFilter> filterOrder{FileTypeFilter::all, FileTypeFilter::photosOnly, FileTypeFilter::combined};
} // namespace

// Returns at the first photo or RAW file; an empty selection, or one with no such file, gives
// false.
bool MainToolbar::canAnalyzeSelection(const QSet<FileItem> &selection)
{
    for (const FileItem &file : selection)
        if (file.fileType == FileType::photo || file.fileType == FileType::raw)
            return true;
    return false;
}

MainToolbar::MainToolbar(AppState &appState, QAction *searchAction, std::function<void()> openSettings, QWidget *parent)
    : QToolBar(QStringLiteral("Toolbar"), parent), m_appState(appState)
{
    setObjectName(QStringLiteral("mainToolbar"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggleViewAction()->setVisible(false);

    // `picker` stores the new group in `m_layoutGroup` through its reference parameter and numbers
    // the segments 0, 1, 2 in list order.
    m_layoutPicker = picker(QStringLiteral("Layout"), QStringLiteral("Change layout mode"), layoutPickerWidth,
                            {{QStringLiteral("Dual Explorer"), QStringLiteral("square.split.2x1")},
                             {QStringLiteral("Explorer + Preview"), QStringLiteral("sidebar.trailing")},
                             {QStringLiteral("Preview + Explorer"), QStringLiteral("sidebar.leading")}},
                            m_layoutGroup);
    m_filterPicker = picker(QStringLiteral("Filter"), QStringLiteral("Filter files by type"), filterPickerWidth,
                            {{QStringLiteral("All"), QStringLiteral("photo.on.rectangle")},
                             {QStringLiteral("Photos"), QStringLiteral("photo")},
                             {QStringLiteral("Combined"), QStringLiteral("square.stack.3d.up")}},
                            m_filterGroup);
    addWidget(m_layoutPicker);
    addWidget(m_filterPicker);
    // The clicked id indexes `layoutOrder`. Emitting `changed` after the preference is set lets
    // every AppState listener, this toolbar's enablement included, see the new value.
    connect(m_layoutGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_appState.preferencesState().setLayoutMode(layoutOrder.at(id));
        Q_EMIT m_appState.changed();
    });
    connect(m_filterGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_appState.preferencesState().setFileTypeFilter(filterOrder.at(id));
        Q_EMIT m_appState.changed();
    });

    // Makes one slot per modal: it sets that modal as active and emits `changed` so listeners of
    // the shared state react.
    auto showModal = [this](UIModalState::ActiveModal modal) {
        return [this, modal] {
            m_appState.modalState().setActiveModal(modal);
            Q_EMIT m_appState.changed();
        };
    };
    QAction *search = addTool(QStringLiteral("Search"), QStringLiteral("magnifyingglass"),
                              QStringLiteral("Search files and commands (Ctrl+K)"));
    // The toolbar's Search only forwards to the menu's action, so Ctrl+K has a single owner and
    // one trigger path.
    connect(search, &QAction::triggered, searchAction, &QAction::trigger);
    // Copies the current enabled state, then follows every later change, so this button is
    // disabled exactly when the menu's Search is.
    search->setEnabled(searchAction->isEnabled());
    connect(searchAction, &QAction::enabledChanged, search, &QAction::setEnabled);
    connect(addTool(QStringLiteral("Templates"), QStringLiteral("list.bullet.rectangle"),
                    QStringLiteral("Manage templates for renaming, organizing, resizing, and metadata")),
            &QAction::triggered, this, showModal(UIModalState::ActiveModal::templateManager));
    connect(addTool(QStringLiteral("Rename"), QStringLiteral("pencil.and.list.clipboard"),
                    QStringLiteral("Batch rename selected files")),
            &QAction::triggered, this, showModal(UIModalState::ActiveModal::rename));
    connect(addTool(QStringLiteral("Resize"), QStringLiteral("arrow.down.right.and.arrow.up.left"),
                    QStringLiteral("Resize selected images")),
            &QAction::triggered, this, showModal(UIModalState::ActiveModal::resize));
    connect(addTool(QStringLiteral("Metadata"), QStringLiteral("info.circle"),
                    QStringLiteral("Edit metadata of selected images")),
            &QAction::triggered, this, showModal(UIModalState::ActiveModal::metadataAdjustment));
    connect(addTool(QStringLiteral("Analyze"), QStringLiteral("wand.and.stars"),
                    QStringLiteral("Analyze selected images with AI")),
            &QAction::triggered, this,
            [] { NotificationHub::instance().post(NotificationNames::analyzeSelectedImages); });
    // The callback is moved into the slot; an empty function makes the button do nothing.
    connect(addTool(QStringLiteral("Settings"), QStringLiteral("gear"), QStringLiteral("Open application preferences")),
            &QAction::triggered, this, [openSettings = std::move(openSettings)] {
                if (openSettings)
                    openSettings();
            });

    // Enablement depends both on the shared state and on the active pane's selection, so both
    // signals recompute it.
    connect(&appState, &AppState::changed, this, &MainToolbar::updateEnablement);
    connect(&appState.selectionState(), &SelectionState::paneSelectionChanged, this, &MainToolbar::updateEnablement);
    connect(&appState.preferencesState(), &PreferencesState::changed, this, &MainToolbar::showPickedValues);
    // Checks the segments for the preferences already set. `m_available` still holds all false
    // here, so every tool except Search and Settings starts disabled until `setToolAvailable` is
    // called.
    showPickedValues();
    updateEnablement();
}

// Builds a fixed-width row of edge-to-edge checkable buttons. The group is exclusive, so checking
// one segment unchecks the others. Ids count up from 0 in `segments` order, matching the order
// lists.
QWidget *MainToolbar::picker(const QString &title, const QString &help, int width,
                             const QList<std::pair<QString, QString>> &segments, QButtonGroup *&group)
{
    auto *picker = new QWidget(this);
    picker->setObjectName(title);
    picker->setToolTip(help);
    picker->setAccessibleName(title);
    picker->setFixedWidth(width);
    auto *layout = new QHBoxLayout(picker);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    group = new QButtonGroup(picker);
    group->setExclusive(true);
    int id = 0;
    for (const auto &[segmentTitle, symbol] : segments) {
        auto *segment = new QToolButton(picker);
        segment->setCheckable(true);
        segment->setIcon(Style::symbolIcon(symbol));
        segment->setToolButtonStyle(Qt::ToolButtonIconOnly);
        segment->setToolTip(segmentTitle);
        segment->setAccessibleName(segmentTitle);
        segment->setText(segmentTitle);
        // Expanding lets the segments split the fixed width between them.
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        layout->addWidget(segment);
        group->addButton(segment, id++);
    }
    return picker;
}

QAction *MainToolbar::addTool(const QString &title, const QString &symbol, const QString &help)
{
    // The title is the key for `m_actions` and for `button`; a second tool with the same title
    // would replace the first in the hash.
    QAction *action = addAction(Style::symbolIcon(symbol), title);
    action->setToolTip(help);
    m_actions.insert(title, action);
    if (auto *button = qobject_cast<QToolButton *>(widgetForAction(action)))
        button->setAccessibleName(title);
    return action;
}

QAbstractButton *MainToolbar::layoutSegment(int index) const
{
    return m_layoutGroup->button(index);
}

QAbstractButton *MainToolbar::filterSegment(int index) const
{
    return m_filterGroup->button(index);
}

QToolButton *MainToolbar::button(const QString &title) const
{
    // Unknown titles give a null action and so a null button.
    QAction *action = m_actions.value(title);
    return action ? qobject_cast<QToolButton *>(widgetForAction(action)) : nullptr;
}

void MainToolbar::setToolAvailable(Tool tool, bool available)
{
    // The Tool value indexes `m_available`, which has one entry for each of the five tools; `at`
    // throws for anything outside.
    m_available.at(std::size_t(tool)) = available;
    updateEnablement();
}

void MainToolbar::showPickedValues()
{
    const PreferencesState &preferences = m_appState.preferencesState();
    // `indexOf` gives -1 for a value missing from the list; no button has that id, so `button`
    // returns null and the check stays as it was. `setChecked` emits no `idClicked`, so this does
    // not write the preference back.
    if (QAbstractButton *segment = m_layoutGroup->button(int(layoutOrder.indexOf(preferences.layoutMode()))))
        segment->setChecked(true);
    if (QAbstractButton *segment = m_filterGroup->button(int(filterOrder.indexOf(preferences.fileTypeFilter()))))
        segment->setChecked(true);
}

// All five titles were added in the constructor, so each `value` lookup finds its action. Example:
// with every tool available and one non-image file selected, Templates and Rename are enabled
// while Resize, Metadata and Analyze are not.
void MainToolbar::updateEnablement()
{
    auto isAvailable = [this](Tool tool) { return m_available.at(std::size_t(tool)); };
    const QSet<FileItem> &selection = m_appState.selectionState().currentSelection();
    const bool images = canAnalyzeSelection(selection);
    m_actions.value(QStringLiteral("Templates"))->setEnabled(isAvailable(Tool::templates));
    m_actions.value(QStringLiteral("Rename"))->setEnabled(isAvailable(Tool::rename) && !selection.isEmpty());
    m_actions.value(QStringLiteral("Resize"))->setEnabled(isAvailable(Tool::resize) && images);
    m_actions.value(QStringLiteral("Metadata"))->setEnabled(isAvailable(Tool::metadata) && images);
    m_actions.value(QStringLiteral("Analyze"))->setEnabled(isAvailable(Tool::analyze) && images);
}
