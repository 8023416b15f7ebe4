#include "order/veskorder.h"

#include "admin/ediconfig.h"
#include "foundation/csvparser.h"
#include "foundation/utils.h"

#include <QFileInfo>

namespace {

// The table, or an empty one when either file is missing.
csvParser txAccountsTable()
{
    const QString table = Utils::cfgFolder + QStringLiteral("/txaccounts.csv");
    if (!QFileInfo::exists(EdiConfig::path()) || !QFileInfo::exists(table))
        return csvParser();
    return csvParser(table);
}

// The `to` cell of the first row whose `from` cell is `value` and whose `to` cell is not empty.
QString lookUp(const QString& value, int from, int to)
{
    const csvParser table = txAccountsTable();
    if (table.header.size() < 2)
        return QString();
    for (int i = 0; i < table.rows.size(); ++i) {
        const QStringList row = table.rows.at(i);
        if (row.value(from) == value && !row.value(to).isEmpty())
            return row.value(to);
    }
    return QString();
}

}

QStringList VeskOrder::txAccounts() const
{
    const csvParser table = txAccountsTable();
    if (table.header.size() < 2)
        return {};
    return table.getColumnValues(1);
}

QString VeskOrder::txAccCodeFromAcc(const QString& account) const
{
    return lookUp(account, 1, 0);
}

QString VeskOrder::txAccFromAccCode(const QString& code) const
{
    return lookUp(code, 0, 1);
}
