#pragma once

#include <QSortFilterProxyModel>

// Sorts one saved-order list by its rows' sort date and filters it by the search pattern and,
// for the sent list, by how the order left.
class SavdOrderSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    enum FilterType {
        AllOrders = 0,
        SupplierReceived = 1,
        PassedToUser = 2,
    };

    explicit SavdOrderSortFilterProxyModel(QObject* parent = nullptr);

    int filterType() const { return m_filterType; }
    // Stores the type and filters the rows again.
    void setFilterType(int filterType);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    int m_filterType = AllOrders;
};
