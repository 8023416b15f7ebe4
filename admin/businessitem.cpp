#include "admin/businessitem.h"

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
{
}

QString BusinessItem::record() const
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(m_deliveryName, m_name, m_address, m_postcode, m_countryID, m_locationID);
}

#define VLO_TEXT_SETTER(fn, member, signal)                                                        \
    bool BusinessItem::fn(const QString& v)                                                        \
    {                                                                                              \
        if (member == v)                                                                           \
            return false;                                                                          \
        member = v;                                                                                \
        emit signal(member);                                                                       \
        return true;                                                                               \
    }

VLO_TEXT_SETTER(set_manDeliveryName, m_manDeliveryName, manDeliveryNameChanged)
VLO_TEXT_SETTER(assign_deliveryName, m_deliveryName, deliveryNameChanged)
VLO_TEXT_SETTER(assign_name, m_name, nameChanged)
VLO_TEXT_SETTER(assign_address, m_address, addressChanged)
VLO_TEXT_SETTER(assign_postcode, m_postcode, postcodeChanged)
VLO_TEXT_SETTER(assign_countryID, m_countryID, countryIDChanged)
VLO_TEXT_SETTER(assign_locationID, m_locationID, locationIDChanged)
