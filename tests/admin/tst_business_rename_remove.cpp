/*
 * Checks renaming and removing a delivery address through BusinessManager, on its list and items
 * in memory and on the keys in both settings stores. Each test seeds a number of addresses, loads
 * them with initController, makes the change and compares all copies, which must stay in step.
 * Refused calls must change nothing but the error text. An error set beforehand shows whether a
 * successful call leaves it alone.
 */
#include "addressfixture.h"
#include "admin/businessitem.h"
#include "admin/businessmanager.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "tests/support/testsupport.h"

#include <QTest>

class TestBusinessRenameRemove : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::initApplicationFolders(); }
    void rename_data();
    void rename();
    void remove_data();
    void remove();
    void removeWithoutDeliveryName();
};

void TestBusinessRenameRemove::rename_data()
{
    QTest::addColumn<int>("seeded");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");

    const QString badIndex = "Internal error: invalid businessIndex";
    // Outer blanks go and inner runs shrink to one, so this is stored as "Site A". The error stays
    // "earlier", since success does not clear it.
    QTest::newRow("simplified") << 4 << 0 << "  Site   A " << true << "earlier";
    QTest::newRow("the last row") << 4 << 3 << "Gate" << true << "earlier";
    QTest::newRow("blanks") << 4 << 0 << " \t " << false
                            << "You must enter a valid delivery address name";
    QTest::newRow("past the rows") << 4 << 7 << "x" << false << badIndex;
    QTest::newRow("negative") << 4 << -1 << "x" << false << badIndex;
    // The largest int, on which a bounds check that adds one to the index would overflow.
    QTest::newRow("huge") << 4 << 2147483647 << "x" << false << badIndex;
    QTest::newRow("no rows") << 0 << 0 << "x" << false << badIndex;
}

void TestBusinessRenameRemove::rename()
{
    QFETCH(int, seeded);
    QFETCH(int, index);
    QFETCH(QString, newName);
    QFETCH(bool, ok);
    QFETCH(QString, error);

    seedAddresses(seeded);
    appSettings* shared = Utils::iniSettings;
    BusinessManager m;
    m.initController();
    // A marker: it must survive a success and be replaced by a failure.
    m.set_error("earlier");
    const QStringList before = m.delAddressList();

    QCOMPARE(m.updateDeliveryName(index, newName), ok);
    QCOMPARE(m.error(), error);
    if (!ok) {
        // Nothing renamed, in particular not another row.
        QCOMPARE(m.delAddressList(), before);
        QCOMPARE(shared->QSettings::value("buslist/C123456").toStringList(), before);
        // Site 0 is seeded without a display name, so any value here would come from the refused
        // rename.
        QCOMPARE(shared->QSettings::value("C123456_m/Site 0").toString(), QString());
        return;
    }
    const QString shown = newName.simplified();
    // The display name is filed under the original delivery name, which a rename never changes, so
    // a second rename would replace the same key.
    const QString key = QString("C123456_m/Site %1").arg(index);
    QCOMPARE(m.getBusinessItem(index)->manDeliveryName(), shown);
    QCOMPARE(m.getBusinessItem(index)->deliveryName(), QString("Site %1").arg(index));
    QCOMPARE(shared->QSettings::value(key).toString(), shown);
    QStringList expected = before;
    // The new name takes the old one's place in the list, so the other rows keep their indexes.
    expected[index] = shown;
    QCOMPARE(m.delAddressList(), expected);
    QCOMPARE(shared->QSettings::value("buslist/C123456").toStringList(), expected);

    // A fresh manager knows only what was stored, so this shows that the rename outlives the first
    // one.
    BusinessManager again;
    again.initController();
    QCOMPARE(again.delAddressList(), expected);
}

void TestBusinessRenameRemove::remove_data()
{
    QTest::addColumn<int>("seeded");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("names");

    // Worded differently from the index error of a rename, so the two cannot share one constant.
    const QString badIndex = "Internal error: invalid business Index";
    // Site 1 has the display name Back door, so the lists show that name while the keys still use
    // Site 1.
    const QStringList all{"Site 0", "Back door", "Site 2", "Site 3"};
    QTest::newRow("past the rows") << 4 << 7 << false << badIndex << all;
    QTest::newRow("negative") << 4 << -1 << false << badIndex << all;
    QTest::newRow("no rows") << 0 << 0 << false << badIndex << QStringList();
    QTest::newRow("a renamed row")
        << 4 << 1 << true << "earlier" << QStringList{"Site 0", "Site 2", "Site 3"};
    QTest::newRow("the only row") << 1 << 0 << true << "earlier" << QStringList();
}

void TestBusinessRenameRemove::remove()
{
    QFETCH(int, seeded);
    QFETCH(int, index);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(QStringList, names);

    seedAddresses(seeded);
    appSettings* shared = Utils::iniSettings;
    appSettings* native = Utils::settings;
    BusinessManager m;
    m.initController();
    m.set_error("earlier");
    // Id and delivery name have to be read before the removal, because the row no longer exists
    // afterwards.
    const QString id = m.getIDFromIndex(index);
    const QString deliveryName = ok ? m.getBusinessItem(index)->deliveryName() : QString();

    QCOMPARE(m.remove(index), ok);
    QCOMPARE(m.error(), error);
    QCOMPARE(m.delAddressList(), names);
    QCOMPARE(m.getBusinessItems()->count(), names.size());
    QCOMPARE(shared->QSettings::value("buslist/C123456").toStringList(), names);
    // The display name goes only with its own row. It must survive refused calls and the removal
    // of any other row.
    QCOMPARE(shared->contains("C123456_m/Site 1"), !(ok && index == 1));
    if (!ok)
        return;
    QVERIFY(!native->contains("busItems/C123456/" + id));
    // The location stays for orders already made to this address.
    QCOMPARE(shared->QSettings::value("C123456/" + deliveryName).toString(), "L" + id);
    if (names.isEmpty()) {
        // An account whose last address is gone keeps its key with an empty list, so it still
        // differs from an account that never had one.
        QVERIFY(shared->contains("buslist/C123456"));
        QCOMPARE(shared->QSettings::value("buslist/C123456").type(), QVariant::StringList);
    }
}

void TestBusinessRenameRemove::removeWithoutDeliveryName()
{
    // A record stored without a delivery name must not take the account's display names with it.
    seedAddresses(2);
    // Six fields with the first one empty, so the record is accepted and loads as row 2.
    Utils::settings->setValue("busItems/C123456/2", "|Shop Ltd|Road|PC|GB|L2");
    BusinessManager m;
    m.initController();
    QCOMPARE(m.getBusinessItem(2)->deliveryName(), QString());
    // QSettings::remove on a group name deletes everything in it. With an empty delivery name the
    // key "C123456_m/" is just the group, so the display name of Site 1 would be lost as well.
    QVERIFY(m.remove(2));
    QCOMPARE(Utils::iniSettings->QSettings::value("C123456_m/Site 1").toString(),
             QString("Back door"));
    QCOMPARE(m.delAddressList(), QStringList({"Site 0", "Back door"}));
}

QTEST_GUILESS_MAIN(TestBusinessRenameRemove)
#include "tst_business_rename_remove.moc"
