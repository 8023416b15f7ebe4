/*
 * Keeps the supplier records in one list model, created as the object's child and read whole or
 * one at a time.
 */
#include "admin/tradesuppliers.h"

#include "foundation/qqmlobjectlistmodel.h"

TradeSuppliers::TradeSuppliers(QObject* parent)
    : QObject(parent), m_model(new QQmlObjectListModel<SupplierItem>(this))
{}

TradeSuppliers::~TradeSuppliers() = default;

QQmlObjectListModelBase* TradeSuppliers::supplierItems() const
{
    return m_model;
}

SupplierItem* TradeSuppliers::getSupplierItem(int index) const
{
    return m_model->at(index);
}
