#include "views/layers/LayerFactories.h"

#include "state/AppState.h"
#include "views/preview/QuickLookPreviewView.h"

LayerFactories makeLayerFactories(AppState &appState)
{
    LayerFactories factories;
    factories.quickLook = [&appState](QWidget *parent) -> QWidget * {
        return new QuickLookPreviewView(appState, parent);
    };
    return factories;
}
