#pragma once

#include <QSortFilterProxyModel>

class SavedItem;
template <class T>
class QQmlObjectListModel;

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

    void setSourceModel(QAbstractItemModel* sourceModel) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    // The rows of the source, when it is a list of saved orders sorted by their sort date.
    const SavedItem* _row(int sourceRow) const;

    int m_filterType = AllOrders;
    const QQmlObjectListModel<SavedItem>* m_rows = nullptr;
};
