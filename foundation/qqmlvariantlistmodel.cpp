/*
 * Keeps a list of variants and presents it to Qt views as a flat model with one role per row.
 * Methods that change the length check their arguments, announce the rows, alter the list, end the
 * announcement and then call _updateCounter, in that order. Single appends and prepends, and
 * appendList, pass through the insert methods and so share their range checks. Replacing or moving
 * a value leaves the length alone and notifies only about the rows concerned.
 */
#include "foundation/qqmlvariantlistmodel.h"

QQmlVariantListModel::QQmlVariantListModel(QObject* parent)
    : QAbstractListModel(parent), m_roles{{valueRole(), QByteArrayLiteral("qtVariant")}}
{}

QQmlVariantListModel::~QQmlVariantListModel()
{
    clear();
}

int QQmlVariantListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent has no children in a flat list.
    return parent.isValid() ? 0 : m_items.size();
}

QVariant QQmlVariantListModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1, so the range test also covers it.
    const int row = index.row();
    if (role != valueRole() || row < 0 || row >= m_items.size())
        return {};
    return m_items.at(row);
}

bool QQmlVariantListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int row = index.row();
    if (role != valueRole() || row < 0 || row >= m_items.size())
        return false;
    m_items[row] = value;
    emit dataChanged(index, index, {valueRole()});
    return true;
}

QHash<int, QByteArray> QQmlVariantListModel::roleNames() const
{
    return m_roles;
}

void QQmlVariantListModel::clear()
{
    if (m_items.isEmpty())
        return;
    // Both row numbers are inclusive: three items announce 0 to 2. An empty list would give 0 to
    // -1, hence the early return.
    beginRemoveRows(QModelIndex(), 0, m_items.size() - 1);
    m_items.clear();
    endRemoveRows();
    _updateCounter();
}

int QQmlVariantListModel::count() const
{
    // During the rowsInserted or rowsRemoved signal this still gives the old number, while
    // rowCount() already gives the new one.
    return m_count;
}

bool QQmlVariantListModel::isEmpty() const
{
    return m_items.isEmpty();
}

void QQmlVariantListModel::append(const QVariant& item)
{
    insert(m_items.size(), item);
}

void QQmlVariantListModel::prepend(const QVariant& item)
{
    insert(0, item);
}

void QQmlVariantListModel::insert(int idx, const QVariant& item)
{
    // An index equal to the size is allowed and appends.
    if (idx < 0 || idx > m_items.size())
        return;
    beginInsertRows(QModelIndex(), idx, idx);
    m_items.insert(idx, item);
    endInsertRows();
    _updateCounter();
}

void QQmlVariantListModel::appendList(const QVariantList& itemList)
{
    insertList(m_items.size(), itemList);
}

void QQmlVariantListModel::prependList(const QVariantList& itemList)
{
    // Prepending [1, 2] to [3] gives [2, 1, 3], whereas insertList at 0 would give [1, 2, 3].
    if (itemList.isEmpty())
        return;
    beginInsertRows(QModelIndex(), 0, itemList.size() - 1);
    // Each value goes to the top in turn, so the list lands reversed.
    for (const QVariant& item : itemList)
        m_items.prepend(item);
    endInsertRows();
    _updateCounter();
}

void QQmlVariantListModel::replace(int pos, const QVariant& item)
{
    if (pos < 0 || pos >= m_items.size())
        return;
    m_items[pos] = item;
    const QModelIndex cell = index(pos);
    emit dataChanged(cell, cell, {valueRole()});
}

void QQmlVariantListModel::insertList(int idx, const QVariantList& itemList)
{
    if (itemList.isEmpty() || idx < 0 || idx > m_items.size())
        return;
    // The last row is inclusive: three values inserted at 2 become rows 2 to 4.
    beginInsertRows(QModelIndex(), idx, idx + itemList.size() - 1);
    m_items.reserve(m_items.size() + itemList.size());
    for (int i = 0; i < itemList.size(); ++i)
        m_items.insert(idx + i, itemList.at(i));
    endInsertRows();
    _updateCounter();
}

void QQmlVariantListModel::move(int idx, int pos)
{
    const int n = m_items.size();
    // pos is the row the value ends up in, so it must already exist. Moving 0 to 2 in A B C D
    // gives B C A D, announced to Qt with destination 3.
    if (idx == pos || idx < 0 || pos < 0 || idx >= n || pos >= n)
        return;
    // Qt names the row the value goes before, counted before the move: one past pos downwards.
    if (!beginMoveRows(QModelIndex(), idx, idx, QModelIndex(), pos > idx ? pos + 1 : pos))
        return;
    m_items.move(idx, pos);
    endMoveRows();
}

void QQmlVariantListModel::remove(int idx)
{
    if (idx < 0 || idx >= m_items.size())
        return;
    beginRemoveRows(QModelIndex(), idx, idx);
    m_items.removeAt(idx);
    endRemoveRows();
    _updateCounter();
}

QVariant QQmlVariantListModel::get(int idx) const
{
    return idx >= 0 && idx < m_items.size() ? m_items.at(idx) : QVariant();
}

QVariantList QQmlVariantListModel::list() const
{
    return m_items;
}

void QQmlVariantListModel::_updateCounter()
{
    // Emits only on a real change, and stores the number first so that a handler reading count()
    // gets the new one.
    if (m_count == m_items.size())
        return;
    m_count = m_items.size();
    emit countChanged(m_count);
}
