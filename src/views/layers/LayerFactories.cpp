#include "views/layers/LayerFactories.h"

#include "state/AppState.h"

LayerFactories makeLayerFactories(AppState &appState)
{
    Q_UNUSED(appState);
    LayerFactories factories;
    return factories;
}
