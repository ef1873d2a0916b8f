#pragma once

#include "models/FileItem.h"

#include <QSet>
#include <QToolBar>

#include <array>
#include <functional>

class AppState;
class QAbstractButton;
class QButtonGroup;
class QToolButton;

// The main window's toolbar: the layout and file-type pickers, then Search,
// Templates, Rename, Resize, Metadata, Analyze and Settings. The pickers are
// two-way with the session's preferences; Rename needs a selection in the
// active pane, Resize, Metadata and Analyze a photo or RAW file in it.
//
// Search triggers the Search menu's action, so one action holds Ctrl+K. A
// tool whose sheet is not part of the window yet stays disabled until
// `setToolAvailable` connects it; then the enablement rules above apply.
class MainToolbar : public QToolBar
{
    Q_OBJECT
public:
    enum class Tool
    {
        templates,
        rename,
        resize,
        metadata,
        analyze
    };

    static constexpr int layoutPickerWidth = 140;
    static constexpr int filterPickerWidth = 200;

    MainToolbar(AppState &appState, QAction *searchAction, std::function<void()> openSettings,
                QWidget *parent = nullptr);

    // True when the selection holds a photo or a RAW file.
    static bool canAnalyzeSelection(const QSet<FileItem> &selection);

    void setToolAvailable(Tool tool, bool available);

    QWidget *layoutPicker() const { return m_layoutPicker; }
    QWidget *filterPicker() const { return m_filterPicker; }
    QAbstractButton *layoutSegment(int index) const;
    QAbstractButton *filterSegment(int index) const;
    // The button titled `title` ("Search", "Templates", ... "Settings").
    QToolButton *button(const QString &title) const;

private:
    QWidget *picker(const QString &title, const QString &help, int width,
                    const QList<std::pair<QString, QString>> &segments, QButtonGroup *&group);
    QAction *addTool(const QString &title, const QString &symbol, const QString &help);
    void updateEnablement();
    void showPickedValues();

    AppState &m_appState;
    QWidget *m_layoutPicker = nullptr;
    QWidget *m_filterPicker = nullptr;
    QButtonGroup *m_layoutGroup = nullptr;
    QButtonGroup *m_filterGroup = nullptr;
    QHash<QString, QAction *> m_actions;
    std::array<bool, 5> m_available{};
};
