/*
 * Converts sort orders to their stored text and back; the reverse lookup scans allSortOrders.
 */
#include "explorer/ExplorerTypes.h"

QString sortOrderText(SortOrder order)
{
    switch (order) {
    case SortOrder::name:
        return QStringLiteral("Name");
    case SortOrder::date:
        return QStringLiteral("Date Modified");
    case SortOrder::size:
        return QStringLiteral("Size");
    }
    // Reached only by a value outside the three enumerators; such a value reads as Name.
    return QStringLiteral("Name");
}

std::optional<SortOrder> sortOrderFromText(const QString &text)
{
    for (SortOrder order : allSortOrders())
        if (sortOrderText(order) == text)
            return order;
    return std::nullopt;
}

QList<SortOrder> allSortOrders()
{
    return {SortOrder::name, SortOrder::date, SortOrder::size};
}
