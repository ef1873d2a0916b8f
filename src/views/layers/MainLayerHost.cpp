#include "views/layers/MainLayerHost.h"

#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "state/AppState.h"
#include "views/layers/LayerTransition.h"
#include "views/layers/ModalOverlay.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {
// The palette fades in and out, growing from and shrinking to 95 % about its centre.
constexpr int paletteTransitionMs = 200;
constexpr qreal paletteTransitionScale = 0.95;

// Layers may go while one of their own events is delivered (a backdrop tap,
// a Close button): hide at once, delete when control is back in the loop.
void discard(QPointer<QWidget> &layer)
{
    if (layer) {
        layer->hide();
        layer->deleteLater();
    }
    layer = nullptr;
}
} // namespace

MainLayerHost::MainLayerHost(AppState &appState, QWidget *detailColumn, LayerFactories factories, QObject *parent)
    : QObject(parent), m_appState(appState), m_detailColumn(detailColumn), m_factories(std::move(factories))
{
    m_detailColumn->installEventFilter(this);
    connect(&appState.modalState(), &UIModalState::changed, this, &MainLayerHost::sync);
    NotificationHub::instance().observe(NotificationNames::toggleQuickLookPreview, this,
                                        [this](const QVariant &) { toggleQuickLookPreview(); });
    sync();
}

void MainLayerHost::showModal(UIModalState &state, UIModalState::ActiveModal modal)
{
    state.setActiveModal(modal);
}

void MainLayerHost::dismissActiveModal(UIModalState &state)
{
    const auto modal = state.activeModal();
    if (!modal || *modal == UIModalState::ActiveModal::search)
        return;
    state.setActiveModal(std::nullopt);
}

void MainLayerHost::toggleQuickLookPreview()
{
    UIModalState &modal = m_appState.modalState();
    if (modal.showQuickLookPreview()) {
        modal.setShowQuickLookPreview(false);
        return;
    }
    if (m_appState.selectionState().previewImageURL().isEmpty())
        return;
    modal.setShowQuickLookPreview(true);
}

void MainLayerHost::handleAnalysisComplete(qsizetype errorCount)
{
    // With errors the overlay stays up and lists them; after several files it
    // stays up with its completion message until the user closes it.
    if (errorCount > 0)
        return;
    const QSet<FileItem> &selection = m_appState.selectionState().currentSelection();
    if (selection.size() != 1)
        return;
    const FileItem item = *selection.cbegin();
    m_appState.modalState().setShowAnalysisProgress(false);
    // Not cancelled by anything: the sheet opens for the file even if the
    // selection moves meanwhile (the pane that holds it decides).
    QTimer::singleShot(showFileInfoDelayMs, QCoreApplication::instance(), [item] {
        NotificationHub::instance().post(NotificationNames::showFileInfo, QVariant::fromValue(item));
    });
}

void MainLayerHost::sync()
{
    const bool hadLayers = m_modalLayer || m_progressLayer || m_quickLookLayer;
    if (!hadLayers) {
        QWidget *focused = QApplication::focusWidget();
        m_focusBeforeLayers = focused && m_detailColumn->window()->isAncestorOf(focused) ? focused : nullptr;
    }
    syncModal();
    syncProgress();
    syncQuickLook();
    placeLayers();
    stackLayers();
    // Once every layer is gone the keys go back where they act: otherwise the
    // keyboard stays with a widget being deleted, and the window's shortcuts
    // and the arrows do nothing until the user clicks somewhere.
    if (hadLayers && !m_modalLayer && !m_progressLayer && !m_quickLookLayer) {
        if (m_focusReturn)
            m_focusReturn();
        else if (m_focusBeforeLayers)
            m_focusBeforeLayers->setFocus(Qt::OtherFocusReason);
        m_focusBeforeLayers = nullptr;
    }
}

QWidget *MainLayerHost::makeSheet(const LayerFactories::Factory &factory, QSize size)
{
    if (!factory)
        return nullptr;
    QWidget *content = factory(nullptr);
    if (!content)
        return nullptr;
    m_modalContent = content;
    UIModalState &state = m_appState.modalState();
    return new ModalOverlay(
        content, size, true, [&state] { dismissActiveModal(state); }, m_detailColumn);
}

void MainLayerHost::syncModal()
{
    const auto wanted = m_appState.modalState().activeModal();
    if (wanted == m_shownModal && (m_modalLayer || !wanted))
        return;
    if (m_modalLayer && m_shownModal == UIModalState::ActiveModal::search)
        LayerTransition::disappear(m_modalLayer, paletteTransitionMs, paletteTransitionScale);
    discard(m_modalLayer);
    m_modalContent = nullptr;
    m_shownModal = wanted;
    if (!wanted)
        return;
    using Modal = UIModalState::ActiveModal;
    switch (*wanted) {
    case Modal::search:
        // The palette has no backdrop: it sits at its own size over the column.
        if (m_factories.search) {
            m_modalLayer = m_factories.search(m_detailColumn);
            m_modalContent = m_modalLayer;
        }
        break;
    case Modal::templateManager:
        m_modalLayer = makeSheet(m_factories.templateManager, templateManagerSize);
        break;
    case Modal::rename:
        m_modalLayer = makeSheet(m_factories.rename, renameSize);
        break;
    case Modal::resize:
        m_modalLayer = makeSheet(m_factories.resize, resizeSize);
        break;
    case Modal::metadataAdjustment:
        m_modalLayer = makeSheet(m_factories.metadataAdjustment, metadataAdjustmentSize);
        break;
    }
    if (m_modalLayer) {
        m_modalLayer->setObjectName(m_modalLayer->objectName().isEmpty() ? QStringLiteral("modalLayer")
                                                                         : m_modalLayer->objectName());
        m_modalLayer->show();
        if (*wanted == Modal::search)
            LayerTransition::appear(m_modalLayer, paletteTransitionMs, paletteTransitionScale);
        if (m_modalContent)
            m_modalContent->setFocus(Qt::OtherFocusReason);
    }
}

void MainLayerHost::syncProgress()
{
    const bool wanted = m_appState.modalState().showAnalysisProgress();
    if (wanted == bool(m_progressLayer))
        return;
    discard(m_progressLayer);
    if (!wanted || !m_factories.analysisProgress)
        return;
    QPointer<MainLayerHost> self(this);
    QWidget *content = m_factories.analysisProgress(nullptr, [self](qsizetype errorCount) {
        if (self)
            self->handleAnalysisComplete(errorCount);
    });
    if (!content)
        return;
    m_progressLayer = new ModalOverlay(content, QSize(), false, {}, m_detailColumn);
    m_progressLayer->setObjectName(QStringLiteral("analysisProgressLayer"));
    m_progressLayer->show();
    content->setFocus(Qt::OtherFocusReason);
}

void MainLayerHost::syncQuickLook()
{
    const bool wanted = m_appState.modalState().showQuickLookPreview();
    if (wanted == bool(m_quickLookLayer))
        return;
    discard(m_quickLookLayer);
    if (!wanted || !m_factories.quickLook)
        return;
    m_quickLookLayer = m_factories.quickLook(m_detailColumn);
    if (!m_quickLookLayer)
        return;
    // Quick Look takes the keyboard itself, a moment after it appears.
    m_quickLookLayer->show();
}

void MainLayerHost::placeLayers()
{
    const QRect column = m_detailColumn->rect();
    if (m_modalLayer) {
        if (m_shownModal == UIModalState::ActiveModal::search) {
            // The palette keeps its own size, centred, never larger than the column.
            const QSize size = m_modalLayer->sizeHint().boundedTo(column.size());
            m_modalLayer->setGeometry(QRect(
                QPoint(column.center().x() - size.width() / 2 + 1, column.center().y() - size.height() / 2 + 1), size));
        } else {
            m_modalLayer->setGeometry(column);
        }
    }
    if (m_progressLayer)
        m_progressLayer->setGeometry(column);
    if (m_quickLookLayer)
        m_quickLookLayer->setGeometry(column);
}

void MainLayerHost::stackLayers()
{
    for (QWidget *layer : {m_modalLayer.data(), m_progressLayer.data(), m_quickLookLayer.data()})
        if (layer)
            layer->raise();
}

bool MainLayerHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_detailColumn) {
        if (event->type() == QEvent::Resize)
            placeLayers();
        else if (event->type() == QEvent::ChildAdded)
            // A layout change adds new panes to the column: keep the layers on top.
            QTimer::singleShot(0, this, &MainLayerHost::stackLayers);
    }
    return QObject::eventFilter(watched, event);
}
