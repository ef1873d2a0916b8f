#include "views/layers/LayerFactories.h"

#include "state/AppState.h"
#include "views/preview/QuickLookPreviewView.h"
#include "views/search/SearchView.h"
#include "views/templates/TemplateManagerView.h"

LayerFactories makeLayerFactories(AppState &appState)
{
    LayerFactories factories;
    factories.search = [&appState](QWidget *parent) { return new SearchView(appState, parent); };
    factories.templateManager = [&appState](QWidget *parent) { return new TemplateManagerView(appState, parent); };
    factories.quickLook = [&appState](QWidget *parent) -> QWidget * {
        return new QuickLookPreviewView(appState, parent);
    };
    return factories;
}
