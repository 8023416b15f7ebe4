// Times the delivery-address store and the account look-ups against floors measured in the same
// run: the same settings calls made straight on the stores, with keys and values made
// beforehand. A ratio above target means work of our own on top of the stores' own cost.
// Smoke run by default (1/100 of the sizes, no target check); VLO_BENCH_FULL=1 checks targets.
// The broken run looks everything up in stores that were never filled.
#include "admin/businessmanager.h"
#include "bench/benchsupport.h"
#include "foundation/appsettings.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QVector>
#include <algorithm>
#include <cstdio>

namespace {
// The number keeps six digits, as in "C100007" for 7, so accounts sort as text in the same order
// as by index.
QString account(int a)
{
    return QStringLiteral("C%1").arg(100000 + a, 6, 10, QLatin1Char('0'));
}

// The number is not padded, so text order differs from number order: "Site 10" sorts before "Site
// 2".
QString deliveryName(int r)
{
    return QStringLiteral("Site %1").arg(r);
}

// What selectAccount must touch for one account, made before the floor is timed.
struct AccountKeys
{
    // Parallel lists: index r means the same record in each, so all must be appended to once per
    // record.
    QStringList recordKeys, displayKeys, names, locationKeys, locations, shown;
    QString listKey;
};
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vesk"));
    QCoreApplication::setApplicationName(QStringLiteral("Vlo"));
    Utils::init();
    appSettings* native = Utils::settings;
    appSettings* shared = Utils::iniSettings;
    // How many times each single call is timed for its median; the last rename below is therefore
    // numbered calls - 1.
    const int calls = Bench::full() ? 100 : 5;

    {
        const int accounts = int(Bench::scaled(20));
        const int records = int(Bench::scaled(100));
        native->clear();
        shared->clear();
        native->setValue(QStringLiteral("controller"), true);
        // The last account starts as the current one; the rename part below switches to the first,
        // whose keys its floor uses.
        native->setValue(QStringLiteral("currSuppAccnt"), account(accounts - 1));
        QVector<AccountKeys> keys(accounts);
        for (int a = 0; a < accounts; ++a) {
            AccountKeys& k = keys[a];
            k.listKey = QStringLiteral("buslist/") + account(a);
            for (int r = 0; r < records; ++r) {
                const QString location = QStringLiteral("L%1").arg(r);
                k.recordKeys.append(QStringLiteral("busItems/%1/%2").arg(account(a)).arg(r));
                // Record 7 of the first account is stored under "busItems/C100000/7" with six
                // fields split by "|", from "Site 7" to "L7". The broken run skips this write but
                // still builds the keys, so the floor has the same number of look-ups to make.
                if (!Bench::broken())
                    native->setValue(k.recordKeys.last(),
                                     QStringLiteral("%1|Shop Ltd|%2 Road\nTown|AB1 2CD|GB|%3")
                                         .arg(deliveryName(r))
                                         .arg(r)
                                         .arg(location));
                k.names.append(deliveryName(r));
                k.displayKeys.append(account(a) + QStringLiteral("_m/") + deliveryName(r));
                k.locationKeys.append(account(a) + QLatin1Char('/') + deliveryName(r));
                k.locations.append(location);
                k.shown.append(deliveryName(r));
                // One record in ten has a stored display name, so reading the names meets both
                // stored values and the fallback.
                if (r % 10 == 0)
                    shared->setValue(k.displayKeys.last(), QStringLiteral("Shown %1").arg(r));
            }
        }
        // Counts the fields the floor splits out, as proof that it read real records: a full
        // record gives 6, a missing one splits an empty text and gives 1.
        int parts = 0;
        auto floorWork = [&] {
            for (const AccountKeys& k : qAsConst(keys)) {
                for (int r = 0; r < records; ++r) {
                    // The qualified call goes straight to QSettings, past any value() that
                    // appSettings has of its own, so the floor holds only the store's cost.
                    parts += native->QSettings::value(k.recordKeys.at(r))
                                 .toString()
                                 .split(QLatin1Char('|'))
                                 .size();
                    shared->QSettings::value(k.displayKeys.at(r), k.names.at(r)).toString();
                    shared->setValue(k.locationKeys.at(r), k.locations.at(r));
                }
                // One list per account, written after its records, against one location write per
                // record.
                shared->setArray(k.listKey, k.shown);
            }
        };
        BusinessManager m;
        parts = 0;
        const Bench::Pair init = Bench::bestPair(
            5, [&] { m.initController(); }, floorWork);
        // The model is expected to hold one account's records, although the floor goes through
        // those of every account.
        Bench::check(m.getBusinessItems()->count() == records, "initController rows");
        // Holds only if the floor ran exactly five times, the count given to bestPair: 2 accounts
        // of 10 records would give 5 * 2 * 10 * 6 = 600.
        Bench::check(parts == 5 * accounts * records * 6, "records read by the floor");
        Bench::reportRatio("initController", init.measured, init.floor, 6.0);

        const int rows = records;
        const int row = rows / 2;
        // The account chosen here must be the one keys.first() was built for, or the rename and
        // its floor would write to different keys.
        m.setSuppAccnt(account(0));
        const AccountKeys& k = keys.first();
        QStringList shown = m.delAddressList();
        // The floor below assigns to shown[row], which needs a full list, so a short one ends the
        // run here.
        if (!Bench::check(shown.size() == rows, "delivery addresses listed"))
            return Bench::exitCode();
        // Each call gets a new name, so no rename repeats the value already there.
        const qint64 rename = Bench::median(
            calls, [&](int i) { m.updateDeliveryName(row, QStringLiteral("Renamed %1").arg(i)); });
        // The writes counted for one rename: the display name, the location of every row and the
        // whole list once. The names start with "Again" so that they differ from those the manager
        // has just set.
        const qint64 renameFloor = Bench::median(calls, [&](int i) {
            const QString name = QStringLiteral("Again %1").arg(i);
            shared->setValue(k.displayKeys.at(row), name);
            shown[row] = name;
            for (int r = 0; r < rows; ++r)
                shared->setValue(k.locationKeys.at(r), k.locations.at(r));
            shared->setArray(k.listKey, shown);
        });
        // By now the floor has put its own "Again" name under the same display and list keys, so
        // this passes only while the manager answers from its own copy and not from those keys.
        // With 5 calls the name expected is "Renamed 4".
        Bench::check(m.delAddressList().value(row) == QStringLiteral("Renamed %1").arg(calls - 1),
                     "updateDeliveryName result");
        Bench::reportRatio("updateDeliveryName", rename, renameFloor, 2.5);
    }

    {
        const int accounts = int(Bench::scaled(20));
        const int addresses = int(Bench::scaled(100));
        native->clear();
        shared->clear();
        for (int a = 0; a < accounts && !Bench::broken(); ++a) {
            // The account is the key and the business name the value, so finding an account by
            // name means searching the values.
            shared->setValue(QStringLiteral("busNames/") + account(a),
                             QStringLiteral("Business %1").arg(a));
            QStringList shown;
            for (int r = 0; r < addresses; ++r) {
                shared->setValue(account(a) + QLatin1Char('/') + deliveryName(r),
                                 QStringLiteral("L%1").arg(r));
                shared->setValue(account(a) + QStringLiteral("_m/") + deliveryName(r),
                                 QStringLiteral("Shown %1").arg(r));
                shown.append(QStringLiteral("Shown %1").arg(r));
            }
            shared->setArray(QStringLiteral("buslist/") + account(a), shown);
        }
        // Unrelated entries spread over 50 groups, such as "other23/key123", so that the look-ups
        // run in a store holding much more than their own keys.
        for (int i = 0; i < Bench::scaled(5000); ++i)
            shared->setValue(QStringLiteral("other%1/key%2").arg(i % 50).arg(i), i);

        // The worst case of each scan: the last account, the last address.
        const QString lastAccount = account(accounts - 1);
        const QString lastBusiness = QStringLiteral("Business %1").arg(accounts - 1);
        const QString lastName = deliveryName(addresses - 1);
        // The last key in text order need not be the highest number: with 12 addresses it is "Site
        // 9", not "Site 11", while with 100 both are "Site 99".
        QStringList sorted;
        for (int r = 0; r < addresses; ++r)
            sorted.append(deliveryName(r));
        sorted.sort();
        const QString lastKey = sorted.last();
        // Dropping the five characters of "Site " leaves the number, so "Site 99" gives "Shown
        // 99", the display name stored for that key.
        const QString lastShown = QStringLiteral("Shown %1").arg(lastKey.mid(5));
        const QString busNames = QStringLiteral("busNames");
        const QString listKey = QStringLiteral("buslist/") + lastAccount;
        const QString displayGroup = lastAccount + QStringLiteral("_m");

        // The plain search the look-ups are compared with. By value, it reads entry after entry
        // until one matches and returns its key; by key, it compares names alone and reads just
        // the match. A hit leaves the loop with break, not return, because endGroup must still run
        // or later keys would land inside the group.
        auto scan = [&](const QString& group, const QString& wanted, bool byValue) {
            shared->beginGroup(group);
            const QStringList keys = byValue ? shared->childKeys() : shared->allKeys();
            QString found;
            for (const QString& key : keys) {
                if (byValue ? shared->QSettings::value(key).toString() == wanted : key == wanted) {
                    found = byValue ? key : shared->QSettings::value(key).toString();
                    break;
                }
            }
            shared->endGroup();
            return found;
        };
        // Also searches by value, but lists the keys with allKeys, which includes those in nested
        // groups, where scan uses childKeys for such a search.
        auto allKeysScan = [&](const QString& group, const QString& wanted) {
            shared->beginGroup(group);
            const QStringList keys = shared->allKeys();
            QString found;
            for (const QString& key : keys) {
                if (shared->QSettings::value(key).toString() == wanted) {
                    found = key;
                    break;
                }
            }
            shared->endGroup();
            return found;
        };

        QString result;
        qint64 t = Bench::median(
            calls, [&](int) { result = BusinessManager::accountIDforName(lastBusiness); });
        qint64 f = Bench::median(calls, [&](int) { scan(busNames, lastBusiness, true); });
        Bench::check(result == lastAccount, "accountIDforName result");
        Bench::reportRatio("accountIDforName", t, f, 2.0);

        BusinessManager m;
        QStringList names;
        t = Bench::median(calls, [&](int) { names = m.deliveryNames(lastBusiness); });
        // Two steps: the account is found from the business name, then its address list is read
        // with a single look-up.
        f = Bench::median(calls, [&](int) {
            scan(busNames, lastBusiness, true);
            shared->QSettings::value(listKey).toStringList();
        });
        Bench::check(names.size() == addresses, "deliveryNames result");
        Bench::reportRatio("deliveryNames", t, f, 2.0);

        // Each call gets a fresh copy of the name, so any change made to the argument cannot carry
        // over into the next call.
        t = Bench::median(calls, [&](int) {
            QString name = lastName;
            result = BusinessManager::locationIDForLocationName(lastAccount, name);
        });
        f = Bench::median(calls, [&](int) { scan(lastAccount, lastName, false); });
        Bench::check(result == QStringLiteral("L%1").arg(addresses - 1), "location result");
        Bench::reportRatio("locationIDForLocationName", t, f, 2.0);

        // Goes from display name back to delivery name, so the floor has to search the values of
        // the "_m" group.
        t = Bench::median(calls, [&](int) {
            result = BusinessManager::getOriginalLocationName(lastAccount, lastShown);
        });
        f = Bench::median(calls, [&](int) { allKeysScan(displayGroup, lastShown); });
        Bench::check(result == lastKey, "getOriginalLocationName result");
        Bench::reportRatio("getOriginalLocationName", t, f, 2.0);
    }
    return Bench::exitCode();
}
