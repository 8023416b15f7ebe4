/*
 * Builds a staff record from its five stored texts and defines the setters for four of them. The
 * staff ID has none, so it stays as constructed, as its CONSTANT property promises to QML.
 */
#include "admin/staffitem.h"

#include "order/propertyupdate.h"

StaffItem::StaffItem(const QString& staffID, const QString& shortName, const QString& fullName,
                     const QString& accessCode, const QString& jday, QObject* parent)
    : QObject(parent),
      m_staffID(staffID),
      m_shortName(shortName),
      m_fullName(fullName),
      m_accessCode(accessCode),
      m_jday(jday)
{}

VLO_DEFINE_SETTER(StaffItem, set_shortName, shortName, const QString&)
VLO_DEFINE_SETTER(StaffItem, set_fullName, fullName, const QString&)
VLO_DEFINE_SETTER(StaffItem, assign_accessCode, accessCode, const QString&)
VLO_DEFINE_SETTER(StaffItem, assign_jday, jday, const QString&)
