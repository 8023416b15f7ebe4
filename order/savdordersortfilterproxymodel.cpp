/*
 * Filters and sorts saved-order rows, with two paths for comparing them. When the source is a
 * SavedItem list that displays sortDate, _row() hands lessThan() the rows and their ready numbers
 * are compared; otherwise the values come through data() as variants. Both paths apply the same
 * day and tie rules, so a change to one belongs in the other too.
 */
#include "order/savdordersortfilterproxymodel.h"

#include "foundation/qqmlobjectlistmodel.h"
#include "order/saveditem.h"

#include <QDateTime>
#include <QRegExp>

SavdOrderSortFilterProxyModel::SavdOrderSortFilterProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{}

void SavdOrderSortFilterProxyModel::setSourceModel(QAbstractItemModel* sourceModel)
{
    // Set before the base call, which resets the proxy and may lead to sorting; a source of
    // another type leaves null.
    m_rows = dynamic_cast<const QQmlObjectListModel<SavedItem>*>(sourceModel);
    QSortFilterProxyModel::setSourceModel(sourceModel);
}

// Null sends lessThan() to the data() path. The pointer is compared with sourceModel() before it
// is dereferenced, because m_rows is not cleared when the source is destroyed.
const SavedItem* SavdOrderSortFilterProxyModel::_row(int sourceRow) const
{
    // Gone or replaced, the source is not the list it was.
    if (!m_rows || sourceModel() != m_rows || sortRole() != Qt::DisplayRole
        || m_rows->displayRoleName() != "sortDate")
        return nullptr;
    return m_rows->at(sourceRow);
}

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
        // A match anywhere in one field is enough. An invalid pattern matches nothing, so it hides
        // every row.
        const bool found = rx.indexIn(item->custAddr()) >= 0 || rx.indexIn(item->orderID()) >= 0
            || rx.indexIn(item->custEmail()) >= 0 || rx.indexIn(item->custPhone()) >= 0
            || rx.indexIn(item->manOrderID()) >= 0;
        if (!found)
            return false;
    }
    // An order with both texts set passes under either type; any other number filters nothing out.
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
    // Rows that compare equal keep the order of the source, whichever the direction, so that
    // rows added one by one land where sorting the whole list would put them; the descending
    // sort asks with the arguments swapped.
    const bool ascending = sortOrder() == Qt::AscendingOrder;
    // Descending, rows 3 and 5 are asked as lessThan(5, 3): 5 > 3 gives true, so row 3 stays
    // ahead.
    const bool sourceOrder = ascending ? left.row() < right.row() : left.row() > right.row();
    const SavedItem* l = _row(left.row());
    const SavedItem* r = _row(right.row());
    if (l && r) {
        // Within one day the earliest appointment comes first in both directions.
        if (l->sortDay() == r->sortDay()) {
            if (l->sortTimeOfDay() == r->sortTimeOfDay())
                return sourceOrder;
            return ascending ? l->sortTimeOfDay() < r->sortTimeOfDay()
                             : l->sortTimeOfDay() > r->sortTimeOfDay();
        }
        // The days differ here, yet the instants can be equal when the two dates carry different
        // UTC offsets.
        if (l->sortInstant() == r->sortInstant())
            return sourceOrder;
        return l->sortInstant() < r->sortInstant();
    }
    const QVariant lv = sourceModel()->data(left, sortRole());
    const QVariant rv = sourceModel()->data(right, sortRole());
    if (lv.userType() == QMetaType::QDateTime) {
        const QDateTime ld = lv.toDateTime();
        const QDateTime rd = rv.toDateTime();
        if (rd.isValid() && ld.date() == rd.date()) {
            if (ld.time() == rd.time())
                return sourceOrder;
            return ascending ? ld.time() < rd.time() : ld.time() > rd.time();
        }
        if (ld == rd)
            return sourceOrder;
        return ld < rd;
    }
    // Values of other kinds compare as text, numbers included.
    const int order = QString::localeAwareCompare(lv.toString(), rv.toString());
    return order == 0 ? sourceOrder : order < 0;
}
