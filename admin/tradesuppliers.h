#pragma once

#include "admin/supplieritem.h"

#include <QObject>
#include <QString>

class QQmlObjectListModelBase;
template <class T>
class QQmlObjectListModel;

// A list of supplier records with an error text.
class TradeSuppliers : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        QQmlObjectListModelBase* supplierItems READ supplierItems NOTIFY supplierItemsChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
public:
    explicit TradeSuppliers(QObject* parent = nullptr);
    ~TradeSuppliers() override;

    QQmlObjectListModelBase* supplierItems() const;
    QString error() const { return m_error; }

    // The record at `index`, or null outside the list.
    Q_INVOKABLE SupplierItem* getSupplierItem(int index) const;

signals:
    void supplierItemsChanged();
    void errorChanged(QString error);

private:
    QQmlObjectListModel<SupplierItem>* m_model = nullptr;
    QString m_error;
};
