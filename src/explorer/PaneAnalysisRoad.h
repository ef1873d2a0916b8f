#pragma once

#include "models/FileItem.h"

#include <QList>
#include <QObject>

class ExplorerPaneState;

// The pane's side of starting an analysis: picks the photo and RAW files of
// the active pane's selection, looks into their folders' "index.md" for
// earlier analyses (off the UI thread, each side file read once per check),
// asks whether to skip or override them, checks that the AI setup is usable
// and finally asks for the progress overlay. While a check runs, an alert is
// up or the overlay is shown, a further request does nothing.
class PaneAnalysisRoad : public QObject
{
    Q_OBJECT
public:
    explicit PaneAnalysisRoad(ExplorerPaneState &state, QObject *parent = nullptr);

    void handleAnalyzeSelectedImages();
    void checkExistingAnalysis(const QList<FileItem> &images);
    // The override alert's "Skip Existing" (false) and "Override All" (true).
    void applyOverrideChoice(bool overrideExisting);
    // The override alert's "Cancel"; also any close of the alert.
    void dismissOverrideConfirmation();
    void dismissSetupRequired();
    void startAnalysisIfReady();

    // Whether a check, an alert or the overlay is in progress.
    bool isBusy() const;

    // Whether any of `images` has an analysis in its folder's "index.md".
    // Reads each folder's side file once; unreadable files count as none.
    static bool anyAnalysed(const QList<FileItem> &images);

Q_SIGNALS:
    // The existing-analysis check has ended (alert or readiness check next).
    void checkFinished();
    // The readiness check has ended (overlay or setup alert shown).
    void readinessChecked(bool ready);

private:
    ExplorerPaneState &m_state;
    bool m_checking = false;
};
