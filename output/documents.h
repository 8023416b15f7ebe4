#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

class VeskOrder;
class VeskOrderItem;

// Builds the HTML order document of one order: the full form for viewing and printing, the
// supplier form (no customer details, no excluded items) for the supplier's order mail.
// Every value from the order or the shared store is escaped; the fixed markup is not.
class Documents
{
public:
    explicit Documents(VeskOrder* order) : m_order(order) {}

    // One HTML text, entries joined by "<br>", without closing body or html tags.
    QString orderDetails(bool full) const;
    // The one-off delivery address as paragraph lines; needs no bound order.
    static QStringList dropAddress(const QVariantMap& props);
    // The item at a row of the sort proxy (sorted) or of the item list; null outside.
    VeskOrderItem* getOrderItem(int index, bool sorted, int* unused = nullptr) const;

private:
    VeskOrder* m_order;
};
