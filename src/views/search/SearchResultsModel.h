#pragma once

#include <QAbstractListModel>

#include <vector>

class SearchPaletteState;

// The palette's list as rows of a list view: the "Commands" header and its
// rows, the "Files" header and its rows, and a bottom spacer. Result rows
// carry their result number (the numbering of SearchPaletteState), which a
// header or the spacer does not have.
class SearchResultsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum class RowKind
    {
        header,
        result,
        spacer
    };

    enum Role
    {
        KindRole = Qt::UserRole + 1,
        ResultNumberRole,
        SubtitleRole,
        SymbolRole,
        IsCommandRole,
        IsSelectedRole,
        TopInsetRole
    };

    // Space above the first header, and above "Files" when commands precede it.
    static constexpr int firstHeaderInset = 4;
    static constexpr int laterHeaderInset = 12;
    // Space below the last row.
    static constexpr int bottomInset = 8;

    explicit SearchResultsModel(SearchPaletteState &state, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The list row of result number `result`; -1 when there is none.
    int rowOfResult(int result) const;

private:
    struct Row
    {
        RowKind kind = RowKind::result;
        int result = -1;
        QString title;
        QString symbol;
        int topInset = 0;
    };

    void rebuild();
    void selectionMoved(int index);

    SearchPaletteState &m_state;
    std::vector<Row> m_rows;
    int m_shownSelection = 0;
};
