#pragma once

#include "models/SearchResult.h"

#include <QList>
#include <QObject>

class AppState;

// The state of one opening of the search palette, and what running one of its
// rows does. The view shows it and forwards keys and clicks; everything it
// decides lives here.
//
// Rows: for a non-empty query, every matching command (CommandService), then
// the best maxFileResults files (SearchService), numbered from 0 across both.
// The rows are recomputed whenever the query, the file index or the image
// facts change, so what is shown is always what a key or click runs; the
// highlight stays where it is when only the index changed, and may then lie
// past the last row (nothing is highlighted, Return and Down do nothing, Up
// walks back).
//
// Closing sets the modal state to none; the host then removes the palette, so
// after running a row nothing of this object is touched again.
class SearchPaletteState : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype maxFileResults = 20;

    explicit SearchPaletteState(AppState &appState, QObject *parent = nullptr);

    const QString &query() const { return m_query; }
    // A new query highlights the first row again.
    void setQuery(const QString &query);
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    const QList<SearchResult> &results() const { return m_results; }
    qsizetype commandCount() const { return m_commandCount; }

    void moveUp();
    void moveDown();
    // Runs the highlighted row: closes the palette, then shows the file or
    // carries out the command. Does nothing (the palette stays open) when no
    // row is highlighted, and nothing once the palette has closed.
    void executeSelectedResult();
    // Highlights row `index` and runs it (a click).
    void executeResultAt(int index);
    // Escape, a click on the backdrop.
    void close();
    // True once the palette was closed by this state; further input is ignored.
    bool isClosed() const { return m_isClosed; }

    // Sets the modal state to none and announces the change.
    static void closePalette(AppState &appState);
    // Shows `file` in the active pane: the pane goes to the folder that holds
    // it and selects it alone (a folder is selected there, not opened).
    static void openFileResult(AppState &appState, const FileItem &file);
    static void executeCommand(AppState &appState, const Command &command);

Q_SIGNALS:
    void resultsChanged();
    void selectedIndexChanged(int index);

private:
    void updateResults();

    AppState &m_appState;
    QString m_query;
    int m_selectedIndex = 0;
    QList<SearchResult> m_results;
    qsizetype m_commandCount = 0;
    bool m_isClosed = false;
};
