#include "views/search/SearchResultsModel.h"

#include "state/SearchPaletteState.h"

SearchResultsModel::SearchResultsModel(SearchPaletteState &state, QObject *parent)
    : QAbstractListModel(parent), m_state(state)
{
    connect(&state, &SearchPaletteState::resultsChanged, this, &SearchResultsModel::rebuild);
    connect(&state, &SearchPaletteState::selectedIndexChanged, this, &SearchResultsModel::selectionMoved);
    rebuild();
}

void SearchResultsModel::rebuild()
{
    std::vector<Row> rows;
    const QList<SearchResult> &results = m_state.results();
    const int commands = int(m_state.commandCount());
    if (commands > 0) {
        rows.push_back({RowKind::header, -1, QStringLiteral("Commands"), QStringLiteral("command"), firstHeaderInset});
        for (int i = 0; i < commands; ++i)
            rows.push_back({RowKind::result, i, {}, {}, 0});
    }
    if (results.size() > commands) {
        rows.push_back({RowKind::header, -1, QStringLiteral("Files"), QStringLiteral("doc.text"),
                        commands > 0 ? laterHeaderInset : firstHeaderInset});
        for (int i = commands; i < results.size(); ++i)
            rows.push_back({RowKind::result, i, {}, {}, 0});
    }
    if (!rows.empty())
        rows.push_back({RowKind::spacer, -1, {}, {}, 0});
    m_shownSelection = m_state.selectedIndex();

    // Changed in place, never reset: a new file index while the palette is
    // open (a pane reloaded by the folder watcher) must not throw the list
    // back to its top and the highlighted row out of view. Rows alike in
    // place are kept (their texts may change); the rest are replaced.
    const auto alike = [](const Row &a, const Row &b) {
        return a.kind == b.kind && a.result == b.result && a.title == b.title && a.symbol == b.symbol &&
               a.topInset == b.topInset;
    };
    size_t kept = 0;
    while (kept < rows.size() && kept < m_rows.size() && alike(rows[kept], m_rows[kept]))
        ++kept;
    if (m_rows.size() > kept) {
        beginRemoveRows({}, int(kept), int(m_rows.size()) - 1);
        m_rows.resize(kept);
        endRemoveRows();
    }
    if (rows.size() > kept) {
        beginInsertRows({}, int(kept), int(rows.size()) - 1);
        m_rows.insert(m_rows.end(), rows.begin() + qsizetype(kept), rows.end());
        endInsertRows();
    }
    if (kept > 0)
        Q_EMIT dataChanged(index(0), index(int(kept) - 1));
}

void SearchResultsModel::selectionMoved(int index)
{
    const int before = rowOfResult(m_shownSelection);
    m_shownSelection = index;
    const int after = rowOfResult(index);
    for (int row : {before, after})
        if (row >= 0)
            Q_EMIT dataChanged(this->index(row), this->index(row), {IsSelectedRole});
}

int SearchResultsModel::rowOfResult(int result) const
{
    if (result < 0 || result >= m_state.results().size())
        return -1;
    // A header precedes the commands, and another the files.
    const int commands = int(m_state.commandCount());
    const int headersBefore = (commands > 0 ? 1 : 0) + (result >= commands ? 1 : 0);
    return result + headersBefore;
}

int SearchResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

Qt::ItemFlags SearchResultsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Enabled, so every row paints in the active colours; never selectable:
    // the highlight is the palette's own. Clicks on a header do nothing.
    return Qt::ItemIsEnabled;
}

QVariant SearchResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row &row = m_rows[size_t(index.row())];
    if (role == KindRole)
        return int(row.kind);
    if (role == TopInsetRole)
        return row.topInset;
    if (row.kind != RowKind::result) {
        if (role == Qt::DisplayRole)
            return row.title;
        if (role == SymbolRole)
            return row.symbol;
        return {};
    }
    const SearchResult &result = m_state.results().at(row.result);
    switch (role) {
    case Qt::DisplayRole:
        return result.title;
    case ResultNumberRole:
        return row.result;
    case SubtitleRole:
        return result.subtitle ? QVariant(*result.subtitle) : QVariant();
    case SymbolRole:
        return result.icon;
    case IsCommandRole:
        return result.type == SearchResultType::command;
    case IsSelectedRole:
        return row.result == m_state.selectedIndex();
    default:
        return {};
    }
}
