#include "views/layers/LayerFactories.h"

#include "state/AppState.h"
#include "views/templates/TemplateManagerView.h"

LayerFactories makeLayerFactories(AppState &appState)
{
    LayerFactories factories;
    factories.templateManager = [&appState](QWidget *parent) { return new TemplateManagerView(appState, parent); };
    return factories;
}
