#include "views/FileExplorerView.h"

#include "explorer/DisplayItemModel.h"
#include "explorer/ExplorerPaneState.h"
#include "explorer/InfoSheetRequests.h"
#include "explorer/PaneCommandHandlers.h"
#include "explorer/PaneSelectionController.h"
#include "views/explorer/ExplorerGridView.h"
#include "views/explorer/ExplorerListView.h"
#include "views/explorer/PathBreadcrumb.h"
#include "views/info/FileInfoView.h"
#include "views/info/MetadataEditorView.h"

#include "state/AppState.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Opacity of the text colour laid over a pane that is not the active one.
constexpr double inactiveShade = 0.02;

// After a listing, thumbnails are made ahead of time for the first photos in
// display order: about the first screens of a grid. Visible cells ask for their
// own; preloading a whole 50,000-file folder would only churn the 1000-entry
// cache and queue the cells the user is looking at behind it.
constexpr qsizetype preloadLimit = 300;
} // namespace

FileExplorerView::FileExplorerView(AppState &appState, PaneIdentifier pane, QWidget *parent)
    : QWidget(parent), m_appState(appState), m_pane(pane)
{
    m_state = new ExplorerPaneState(appState, pane, this);
    m_selection = new PaneSelectionController(*m_state, this);
    m_model = new DisplayItemModel(*m_state, appState.selectionTracker(), this);
    new PaneCommandHandlers(*m_state, *m_selection, this);
    auto *infoRequests = new InfoSheetRequests(*m_state, this);
    connect(infoRequests, &InfoSheetRequests::fileInfoRequested, this, &FileExplorerView::showFileInfo);
    connectImageServices();

    m_headerRow = new QWidget(this);
    auto *headerLayout = new QHBoxLayout(m_headerRow);
    headerLayout->setContentsMargins(12, 8, 12, 8);
    m_breadcrumb = new PathBreadcrumb(m_headerRow);
    headerLayout->addWidget(m_breadcrumb, 1);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);

    m_content = new QStackedWidget(this);
    auto *progressPage = new QWidget(m_content);
    auto *progressLayout = new QVBoxLayout(progressPage);
    auto *progressBar = new QProgressBar(progressPage);
    progressBar->setRange(0, 0);
    progressBar->setTextVisible(false);
    progressBar->setMaximumWidth(160);
    progressLayout->addWidget(progressBar, 0, Qt::AlignCenter);
    m_progress = progressPage;
    m_message = new QLabel(m_content);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_grid = new ExplorerGridView(*m_state, *m_selection, *m_model, m_content);
    m_list = new ExplorerListView(*m_state, *m_selection, *m_model, m_content);
    for (QWidget *page : {m_progress, static_cast<QWidget *>(m_message), static_cast<QWidget *>(m_grid),
                          static_cast<QWidget *>(m_list)})
        m_content->addWidget(page);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_headerRow);
    layout->addWidget(divider);
    layout->addWidget(m_content, 1);

    // Any press inside the pane makes it the active one.
    for (QWidget *watched : {static_cast<QWidget *>(this), m_headerRow, m_grid->viewport(), m_list->viewport(),
                             static_cast<QWidget *>(m_message), m_progress})
        watched->installEventFilter(this);

    m_shownPath = m_state->path();
    m_breadcrumb->setPath(m_shownPath);
    NavigationState &navigation = appState.navigationState();
    connect(&navigation,
            pane == PaneIdentifier::right ? &NavigationState::rightPanePathChanged
                                          : &NavigationState::leftPanePathChanged,
            this, &FileExplorerView::pathChanged);
    connect(&appState.preferencesState(), &PreferencesState::fileTypeFilterChanged, m_state,
            [this] { m_state->updateDisplayItems(); });
    // The shade changes only when the pane gains or loses the active role.
    m_wasActive = m_state->isActivePane();
    connect(&appState.selectionState(), &SelectionState::activePaneChanged, this, [this] {
        if (m_state->isActivePane() != m_wasActive) {
            m_wasActive = !m_wasActive;
            update();
            // A pane made active by other means than a click in it (the other
            // pane was hidden) takes the keys from the other pane; focus
            // elsewhere (a text field) is left where it is.
            QWidget *focus = QApplication::focusWidget();
            FileExplorerView *owner = nullptr;
            for (QWidget *w = focus; w && !owner; w = w->parentWidget())
                owner = qobject_cast<FileExplorerView *>(w);
            if (m_wasActive && (!focus || (owner && owner != this)))
                takeFocus();
        }
    });
    connect(m_breadcrumb, &PathBreadcrumb::navigateRequested, m_state,
            [this](const QString &folder) { m_state->setPath(folder); });
    connect(m_state, &ExplorerPaneState::contentStateChanged, this, &FileExplorerView::updateContent);
    connect(m_state, &ExplorerPaneState::viewModeChanged, this, &FileExplorerView::updateContent);
    updateContent();
}

FileExplorerView::~FileExplorerView() = default;

QWidget *FileExplorerView::currentContent() const
{
    return m_content->currentWidget();
}

void FileExplorerView::showFileInfo(const DisplayItem &item)
{
    auto *sheet = new FileInfoView(m_appState, item, this);
    sheet->open();
}

void FileExplorerView::showIndexEditor()
{
    const QString folder = m_state->path();
    if (folder.isEmpty())
        return;
    auto *sheet = new MetadataEditorView(QDir(folder).filePath(QStringLiteral("index.md")), this);
    sheet->open();
}

void FileExplorerView::pathChanged(const QString &path)
{
    // Setting the folder the pane already shows does not list it again.
    if (path == m_shownPath)
        return;
    m_shownPath = path;
    m_breadcrumb->setPath(path);
    m_focusWhenShown = true;
    m_state->loadFiles();
}

void FileExplorerView::updateContent()
{
    // The grid or list gives up the focus while the progress or a message
    // shows; it takes it back once the items show again.
    if (m_content->currentWidget() && m_content->currentWidget()->hasFocus())
        m_focusWhenShown = true;
    if (m_state->isLoading()) {
        m_content->setCurrentWidget(m_progress);
    } else if (m_state->error()) {
        m_message->setText(*m_state->error());
        m_content->setCurrentWidget(m_message);
    } else {
        QWidget *items = m_state->viewMode() == ViewMode::grid ? static_cast<QWidget *>(m_grid) : m_list;
        const bool hadFocus = m_content->currentWidget() && m_content->currentWidget()->hasFocus();
        m_content->setCurrentWidget(items);
        if (hadFocus || (m_focusWhenShown && m_state->isActivePane()))
            items->setFocus();
        // Before the first listing has started, the folder is still to come.
        if (m_hasLoaded || m_state->path().isEmpty())
            m_focusWhenShown = false;
    }
}

void FileExplorerView::takeFocus()
{
    QWidget *shown = m_content->currentWidget();
    if (shown == m_grid || shown == m_list)
        shown->setFocus();
    else
        m_focusWhenShown = true; // once the folder has loaded
}

void FileExplorerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_hasLoaded) {
        m_hasLoaded = true;
        m_state->loadFiles();
    }
}

void FileExplorerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    if (!m_state->isActivePane()) {
        QColor shade = palette().color(QPalette::WindowText);
        shade.setAlphaF(float(inactiveShade));
        painter.fillRect(rect(), shade);
    }
}

bool FileExplorerView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && !m_state->isActivePane())
        m_state->activatePane();
    return QWidget::eventFilter(watched, event);
}

void FileExplorerView::connectImageServices()
{
    AppState &appState = m_appState;
    m_selection->setMetadataReader(
        [&appState](const QString &path) { return appState.metadataService().metadata(path); });
    m_model->setThumbnailSource(
        [&appState](const QString &path) { return appState.thumbnailService().thumbnail(path); });
    connect(m_state, &ExplorerPaneState::listingApplied, this, [this] {
        QStringList paths;
        // Only what the cells show: a pair's RAW half never appears in the
        // grid (the photo stands for both), so it is not decoded ahead.
        for (const DisplayItem &item : m_state->displayItems()) {
            const FileItem &shown = item.primaryFile();
            if (isImage(shown.fileType))
                paths.append(shown.path);
            if (paths.size() >= preloadLimit)
                break;
        }
        if (!paths.isEmpty())
            m_appState.thumbnailService().preloadThumbnails(paths);
    });
}
