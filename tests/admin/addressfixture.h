#pragma once

#include "foundation/appsettings.h"
#include "foundation/utils.h"

#include <QString>

// A controller device whose current account C123456 has `rows` delivery addresses
// "Site <n>" with the location IDs "L<n>", and a second account C234567 with two.
inline void seedAddresses(int rows = 4)
{
    appSettings* native = Utils::settings;
    appSettings* shared = Utils::iniSettings;
    native->clear();
    shared->clear();
    native->setValue(QStringLiteral("controller"), true);
    native->setValue(QStringLiteral("currSuppAccnt"), QStringLiteral("C123456"));
    for (int n = 0; n < rows; ++n)
        native->setValue(QStringLiteral("busItems/C123456/%1").arg(n),
                         QStringLiteral("Site %1|Shop Ltd|%1 Road\nTown|AB1 2CD|GB|L%1").arg(n));
    native->setValue(QStringLiteral("busItems/C234567/0"),
                     QStringLiteral("Depot|Other Ltd|2 Lane|ZZ9 9ZZ|GB|D1"));
    native->setValue(QStringLiteral("busItems/C234567/1"),
                     QStringLiteral("Yard|Other Ltd|3 Lane|ZZ9 9ZY|GB|D2"));
    shared->setValue(QStringLiteral("busNames/C123456"), QStringLiteral("Shop Ltd"));
    shared->setValue(QStringLiteral("C123456_m/Site 1"), QStringLiteral("Back door"));
}
