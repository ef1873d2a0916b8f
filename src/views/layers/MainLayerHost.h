#pragma once

#include "state/UIModalState.h"
#include "views/layers/LayerFactories.h"

#include <QObject>
#include <QPointer>
#include <QSize>

#include <functional>
#include <optional>

class AppState;
class QWidget;

// Shows the main window's modal tools as layers over the detail column,
// decided only by UIModalState: at most one tool of `activeModal` (the search
// palette, or one of the four sheets on a dimmed backdrop), the analysis
// progress overlay, and Quick Look above everything. Layers are stacked from
// bottom to top in that order; each keeps to the column's geometry as the
// window resizes. The sidebar and the toolbar stay usable meanwhile.
//
// The host also answers the panes' "toggleQuickLookPreview" and the progress
// overlay's end of batch.
class MainLayerHost : public QObject
{
    Q_OBJECT
public:
    // The fixed content sizes of the four sheets, in points.
    static constexpr QSize templateManagerSize{900, 700};
    static constexpr QSize renameSize{750, 550};
    static constexpr QSize resizeSize{700, 600};
    static constexpr QSize metadataAdjustmentSize{850, 700};
    // Delay between an analysis of one file closing its overlay and that
    // file's information sheet opening.
    static constexpr int showFileInfoDelayMs = 300;

    MainLayerHost(AppState &appState, QWidget *detailColumn, LayerFactories factories, QObject *parent = nullptr);

    // Replaces whatever tool is shown by `modal`.
    static void showModal(UIModalState &state, UIModalState::ActiveModal modal);
    // Closes a sheet; the palette closes itself, so this leaves it up.
    static void dismissActiveModal(UIModalState &state);

    // Where the keyboard goes once the last layer has closed; without it,
    // back to the widget that held it before the first layer opened.
    void setFocusReturn(std::function<void()> focusReturn) { m_focusReturn = std::move(focusReturn); }

    void toggleQuickLookPreview();
    void handleAnalysisComplete(qsizetype errorCount);

    // The layers as now shown (null when absent), bottom to top.
    QWidget *modalLayer() const { return m_modalLayer; }
    QWidget *progressLayer() const { return m_progressLayer; }
    QWidget *quickLookLayer() const { return m_quickLookLayer; }
    // The content inside a layer (the layer itself for the palette and Quick Look).
    QWidget *modalContent() const { return m_modalContent; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    void syncModal();
    void syncProgress();
    void syncQuickLook();
    void placeLayers();
    void stackLayers();
    QWidget *makeSheet(const LayerFactories::Factory &factory, QSize size);

    AppState &m_appState;
    QWidget *m_detailColumn;
    LayerFactories m_factories;
    std::optional<UIModalState::ActiveModal> m_shownModal;
    QPointer<QWidget> m_modalLayer;
    QPointer<QWidget> m_modalContent;
    QPointer<QWidget> m_progressLayer;
    QPointer<QWidget> m_quickLookLayer;
    QPointer<QWidget> m_focusBeforeLayers;
    std::function<void()> m_focusReturn;
};
