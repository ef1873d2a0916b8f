/*
 * Keeps four view settings in the shared UserDefaults store, each saved under its own key as the
 * name of its enum value. The constructor restores the stored values through the ordinary setters,
 * so each restored value still emits its signals. The queued timer keeps m_isInitializing true
 * until the event loop has run once, so the saves those setters make during the restore do
 * nothing. After that, every setter emits its signals and then rewrites all four keys.
 */
#include "state/PreferencesState.h"

#include "platform/UserDefaults.h"

#include <QTimer>

namespace {
const QString viewModeKey = QStringLiteral("sessionViewMode");
const QString fileTypeFilterKey = QStringLiteral("sessionFileTypeFilter");
const QString toolbarStyleKey = QStringLiteral("sessionToolbarStyle");
const QString layoutModeKey = QStringLiteral("sessionLayoutMode");

QString storedText(const QString &key)
{
    const QVariant value = UserDefaults::store().value(key);
    // Anything stored that is not text, including a missing key, reads as an empty string. Only a
    // name that the matching ...FromName converter accepts replaces the default in
    // loadSessionState.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}
} // namespace

PreferencesState::PreferencesState(QObject *parent) : QObject(parent)
{
    loadSessionState();
    // The timer is queued, so it fires only after the constructor has returned and the loop has
    // turned once. Until then saveSessionState returns at once.
    QTimer::singleShot(0, this, [this] { m_isInitializing = false; });
}

void PreferencesState::setViewMode(ViewMode mode)
{
    m_viewMode = mode;
    Q_EMIT changed();
    saveSessionState();
}

void PreferencesState::setToolbarStyle(ToolbarStyle style)
{
    m_toolbarStyle = style;
    Q_EMIT changed();
    saveSessionState();
}

void PreferencesState::setLayoutMode(LayoutMode mode)
{
    m_layoutMode = mode;
    Q_EMIT layoutModeChanged(mode);
    Q_EMIT changed();
    saveSessionState();
}

void PreferencesState::setFileTypeFilter(FileTypeFilter filter)
{
    m_fileTypeFilter = filter;
    Q_EMIT fileTypeFilterChanged(filter);
    Q_EMIT changed();
    saveSessionState();
}

void PreferencesState::loadSessionState()
{
    if (const auto mode = viewModeFromName(storedText(viewModeKey)))
        setViewMode(*mode);
    if (const auto filter = fileTypeFilterFromName(storedText(fileTypeFilterKey)))
        setFileTypeFilter(*filter);
    if (const auto style = toolbarStyleFromName(storedText(toolbarStyleKey)))
        setToolbarStyle(*style);
    if (const auto layout = layoutModeFromName(storedText(layoutModeKey)))
        setLayoutMode(*layout);
}

void PreferencesState::saveSessionState()
{
    // This also skips the saves made by the setters that loadSessionState calls during
    // construction.
    if (m_isInitializing)
        return;
    QSettings &store = UserDefaults::store();
    store.setValue(viewModeKey, viewModeName(m_viewMode));
    store.setValue(fileTypeFilterKey, fileTypeFilterName(m_fileTypeFilter));
    store.setValue(toolbarStyleKey, toolbarStyleName(m_toolbarStyle));
    store.setValue(layoutModeKey, layoutModeName(m_layoutMode));
}
