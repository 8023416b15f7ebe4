#pragma once

#include <QSortFilterProxyModel>

// Sorts the order's items for the review by their display role (the room).
class OrderSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit OrderSortFilterProxyModel(QObject* parent = nullptr) : QSortFilterProxyModel(parent) {}
};
