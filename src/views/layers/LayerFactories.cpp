#include "views/layers/LayerFactories.h"

#include "state/AppState.h"
#include "views/search/SearchView.h"

LayerFactories makeLayerFactories(AppState &appState)
{
    LayerFactories factories;
    factories.search = [&appState](QWidget *parent) { return new SearchView(appState, parent); };
    return factories;
}
