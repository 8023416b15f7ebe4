#include "foundation/qqmlvariantlistmodel.h"

QQmlVariantListModel::QQmlVariantListModel(QObject* parent) : QAbstractListModel(parent) {}

int QQmlVariantListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant QQmlVariantListModel::data(const QModelIndex& index, int) const
{
    return m_items.value(index.row());
}
