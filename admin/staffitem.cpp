#include "admin/staffitem.h"

StaffItem::StaffItem(const QString& staffID, const QString& shortName, const QString& fullName,
                     const QString& accessCode, const QString& jday, QObject* parent)
    : QObject(parent),
      m_staffID(staffID),
      m_shortName(shortName),
      m_fullName(fullName),
      m_accessCode(accessCode),
      m_jday(jday)
{
}

#define VLO_TEXT_SETTER(fn, member, signal)                                                        \
    bool StaffItem::fn(const QString& v)                                                           \
    {                                                                                              \
        if (member == v)                                                                           \
            return false;                                                                          \
        member = v;                                                                                \
        emit signal(member);                                                                       \
        return true;                                                                               \
    }

VLO_TEXT_SETTER(set_shortName, m_shortName, shortNameChanged)
VLO_TEXT_SETTER(set_fullName, m_fullName, fullNameChanged)
VLO_TEXT_SETTER(assign_accessCode, m_accessCode, accessCodeChanged)
VLO_TEXT_SETTER(assign_jday, m_jday, jdayChanged)
