/*
 * Builds one address row and packs it into the text BusinessManager stores; selectAccount() there
 * splits that text and hands the six parts back to this constructor in the same order.
 */
#include "admin/businessitem.h"

#include "order/propertyupdate.h"

// m_manDeliveryName is not set here; it stays empty until the manager looks it up in the shared
// store.
BusinessItem::BusinessItem(const QString& ID, const QString& deliveryName, const QString& name,
                           const QString& address, const QString& postcode,
                           const QString& countryID, const QString& locationID, QObject* parent)
    : QObject(parent),
      m_ID(ID),
      m_deliveryName(deliveryName),
      m_name(name),
      m_address(address),
      m_postcode(postcode),
      m_countryID(countryID),
      m_locationID(locationID)
{}

QString BusinessItem::record() const
{
    // One arg() call with all six texts fills the markers in a single pass, so a field that itself
    // holds "%2" is kept as it is.
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(m_deliveryName, m_name, m_address, m_postcode, m_countryID, m_locationID);
}

VLO_DEFINE_SETTER(BusinessItem, set_manDeliveryName, manDeliveryName, const QString&)
VLO_DEFINE_SETTER(BusinessItem, assign_deliveryName, deliveryName, const QString&)
VLO_DEFINE_SETTER(BusinessItem, assign_name, name, const QString&)
VLO_DEFINE_SETTER(BusinessItem, assign_address, address, const QString&)
VLO_DEFINE_SETTER(BusinessItem, assign_postcode, postcode, const QString&)
VLO_DEFINE_SETTER(BusinessItem, assign_countryID, countryID, const QString&)
VLO_DEFINE_SETTER(BusinessItem, assign_locationID, locationID, const QString&)
