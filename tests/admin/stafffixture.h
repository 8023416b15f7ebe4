#pragma once

#include "foundation/appsettings.h"
#include "foundation/utils.h"

#include <QMap>
#include <QString>

// A controller device of the account shop@example.com whose shared store holds `records`
// (staff ID -> staff record) and nothing else.
inline void seedStaff(const QMap<QString, QString>& records)
{
    appSettings* native = Utils::settings;
    appSettings* shared = Utils::iniSettings;
    native->clear();
    shared->clear();
    native->setValue(QStringLiteral("controller"), true);
    native->setValue(QStringLiteral("regem_s"), QStringLiteral("shop@example.com"));
    for (auto it = records.cbegin(); it != records.cend(); ++it)
        shared->setValue(QStringLiteral("staff/") + it.key(), it.value());
}

inline QString storedStaff(const QString& staffID)
{
    return Utils::iniSettings->QSettings::value(QStringLiteral("staff/") + staffID).toString();
}
