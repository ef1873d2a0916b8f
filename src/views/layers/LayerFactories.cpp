/*
 * Builds the table of view constructors that the layer host calls each time a layer opens. Every
 * lambda captures `appState` by reference, so the AppState must outlive the returned factories and
 * any copies of them. Building the table also installs the rename command. The progress factory
 * additionally captures the batch runner by reference and turns the view's error list into the
 * error count that the host's completion handler expects.
 */
#include "views/layers/LayerFactories.h"

#include "state/AppState.h"
#include "state/SelectionState.h"
#include "state/UIModalState.h"
#include "views/ai/AnalysisProgressView.h"
#include "views/batch/MetadataAdjustmentView.h"
#include "views/batch/RenameCommand.h"
#include "views/batch/RenameView.h"
#include "views/batch/ResizeView.h"
#include "views/preview/QuickLookPreviewView.h"
#include "views/search/SearchView.h"
#include "views/templates/TemplateManagerView.h"

LayerFactories makeLayerFactories(AppState &appState, AnalysisBatchRunner *batchRunner)
{
    LayerFactories factories;
    // Each factory passes the host-supplied parent straight to the view; the host hands null for
    // sheets it wraps in an overlay.
    factories.search = [&appState](QWidget *parent) { return new SearchView(appState, parent); };
    factories.templateManager = [&appState](QWidget *parent) { return new TemplateManagerView(appState, parent); };
    factories.rename = [&appState](QWidget *parent) { return new RenameView(appState, parent); };
    factories.resize = [&appState](QWidget *parent) { return new ResizeView(appState, parent); };
    factories.metadataAdjustment = [&appState](QWidget *parent) {
        return new MetadataAdjustmentView(appState, parent);
    };
    factories.quickLook = [&appState](QWidget *parent) -> QWidget * {
        return new QuickLookPreviewView(appState, parent);
    };
    // The rename command opens the rename layer, so it lives with the layers.
    installRenameCommand(appState);
    // With a null runner, `analysisProgress` stays an empty function.
    if (batchRunner)
        factories.analysisProgress = makeAnalysisProgressFactory(appState, *batchRunner);
    return factories;
}

LayerFactories::ProgressFactory makeAnalysisProgressFactory(AppState &appState, AnalysisBatchRunner &batchRunner)
{
    return [&appState, &batchRunner](QWidget *parent, LayerFactories::CompletionHandler onComplete) -> QWidget * {
        AnalysisProgressView::Bindings bindings;
        bindings.setPresented = [&appState](bool presented) {
            appState.modalState().setShowAnalysisProgress(presented);
        };
        bindings.forceOverride = [&appState] { return appState.forceAnalysisOverride(); };
        bindings.setForceOverride = [&appState](bool force) { appState.setForceAnalysisOverride(force); };
        bindings.owner = &appState;
        // The selection set is copied into a list when the overlay is built, in the set's
        // iteration order.
        const QSet<FileItem> &selection = appState.selectionState().currentSelection();
        return new AnalysisProgressView(
            std::move(bindings), QList<FileItem>(selection.cbegin(), selection.cend()), appState.analysisSettings(),
            batchRunner,
            [onComplete = std::move(onComplete)](const QList<AnalysisImageError> &errors) {
                // An empty handler is tolerated; only the count of errors is passed on, never the
                // errors themselves.
                if (onComplete)
                    onComplete(errors.size());
            },
            parent);
    };
}
