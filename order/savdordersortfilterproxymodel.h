#pragma once

#include <QSortFilterProxyModel>

// Sorts and filters one saved-order list.
class SavdOrderSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit SavdOrderSortFilterProxyModel(QObject* parent = nullptr)
        : QSortFilterProxyModel(parent)
    {
    }
};
