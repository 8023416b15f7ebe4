// The order's document operations for QML.
#include "order/veskorder.h"

#include "output/documents.h"

QString VeskOrder::documentHTML(int docType)
{
    Q_UNUSED(docType)
    return Documents(this).orderDetails(true);
}

QStringList VeskOrder::dropAddress()
{
    return Documents::dropAddress(m_properties);
}
