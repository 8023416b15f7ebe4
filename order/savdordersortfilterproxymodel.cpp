#include "order/savdordersortfilterproxymodel.h"

#include "foundation/qqmlobjectlistmodel.h"
#include "order/saveditem.h"

#include <QDateTime>
#include <QRegExp>

SavdOrderSortFilterProxyModel::SavdOrderSortFilterProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{}

void SavdOrderSortFilterProxyModel::setFilterType(int filterType)
{
    m_filterType = filterType;
    invalidateFilter();
}

bool SavdOrderSortFilterProxyModel::filterAcceptsRow(int sourceRow,
                                                     const QModelIndex& sourceParent) const
{
    Q_UNUSED(sourceParent)
    const auto* source = qobject_cast<const QQmlObjectListModelBase*>(sourceModel());
    const SavedItem* item = source ? qobject_cast<SavedItem*>(source->get(sourceRow)) : nullptr;
    if (!item)
        return false;

    const QRegExp rx = filterRegExp();
    if (!rx.pattern().isEmpty()) {
        const bool found = rx.indexIn(item->custAddr()) >= 0 || rx.indexIn(item->orderID()) >= 0
            || rx.indexIn(item->custEmail()) >= 0 || rx.indexIn(item->custPhone()) >= 0
            || rx.indexIn(item->manOrderID()) >= 0;
        if (!found)
            return false;
    }
    switch (m_filterType) {
    case SupplierReceived:
        return !item->supplierRcpt().isEmpty();
    case PassedToUser:
        return !item->xto().isEmpty();
    default:
        return true;
    }
}

bool SavdOrderSortFilterProxyModel::lessThan(const QModelIndex& left,
                                             const QModelIndex& right) const
{
    const QVariant l = sourceModel()->data(left, sortRole());
    const QVariant r = sourceModel()->data(right, sortRole());
    if (l.userType() == QMetaType::QDateTime) {
        const QDateTime ld = l.toDateTime();
        const QDateTime rd = r.toDateTime();
        // Within one day the earliest appointment comes first in both directions; the
        // descending sort asks with the arguments swapped, hence the reversed test.
        if (rd.isValid() && ld.date() == rd.date()) {
            return sortOrder() == Qt::AscendingOrder ? ld.time() < rd.time()
                                                     : ld.time() > rd.time();
        }
        return ld < rd;
    }
    return QString::localeAwareCompare(l.toString(), r.toString()) < 0;
}
