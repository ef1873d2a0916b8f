#include "views/layers/LayerFactories.h"

#include "state/AppState.h"
#include "views/batch/MetadataAdjustmentView.h"
#include "views/batch/RenameCommand.h"
#include "views/batch/RenameView.h"
#include "views/batch/ResizeView.h"
#include "views/preview/QuickLookPreviewView.h"
#include "views/search/SearchView.h"
#include "views/templates/TemplateManagerView.h"

LayerFactories makeLayerFactories(AppState &appState)
{
    LayerFactories factories;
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
    return factories;
}
