/*
 * Picks the comparison from the type of the left cell alone; the right value is converted to
 * match.
 */
#include "order/ordersortfilterproxymodel.h"

OrderSortFilterProxyModel::OrderSortFilterProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{}

bool OrderSortFilterProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QVariant l = sourceModel()->data(left, Qt::DisplayRole);
    const QVariant r = sourceModel()->data(right, Qt::DisplayRole);
    switch (l.userType()) {
    case QMetaType::QString:
        return QString::localeAwareCompare(l.toString(), r.toString()) < 0;
    case QMetaType::Int:
        return l.toInt() < r.toInt();
    // Such values count as equal, and the stable sort keeps their source order.
    default:
        return false;
    }
}
