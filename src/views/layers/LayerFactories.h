#pragma once

#include <QtGlobal>

#include <functional>

class AnalysisBatchRunner;
class AppState;
class QWidget;

// How the main window builds the content of each layer over its detail
// column. A layer whose factory is empty is never shown. Content is built anew
// each time its layer appears and destroyed when it goes, so every opening
// starts the tool in its initial state.
struct LayerFactories
{
    using Factory = std::function<QWidget *(QWidget *parent)>;
    // The progress overlay reports the end of its batch with the number of
    // images that failed.
    using CompletionHandler = std::function<void(qsizetype errorCount)>;
    using ProgressFactory = std::function<QWidget *(QWidget *parent, CompletionHandler onComplete)>;

    Factory search;
    Factory templateManager;
    Factory rename;
    Factory resize;
    Factory metadataAdjustment;
    ProgressFactory analysisProgress;
    Factory quickLook;
};

// The factories of the application's own tools. The progress overlay exists
// only with a batch runner to drive.
LayerFactories makeLayerFactories(AppState &appState, AnalysisBatchRunner *batchRunner = nullptr);

// The analysis-progress overlay over `appState`: it analyses the active
// pane's selection with the state's settings of that moment, closes through
// "showAnalysisProgress" and sets the override flag back when its batch ends.
LayerFactories::ProgressFactory makeAnalysisProgressFactory(AppState &appState, AnalysisBatchRunner &batchRunner);
