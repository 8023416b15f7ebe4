#pragma once

#include <QSortFilterProxyModel>

// Sorts the order's items for the review by their display role (the room, unless the review
// asks for another property).
class OrderSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit OrderSortFilterProxyModel(QObject* parent = nullptr);

protected:
    // Text compares locale-aware, integers by value; any other kind never sorts before.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};
