/*
 * Checks how BusinessManager and StaffManager load their records from the two settings stores and
 * which lists, look-ups and signals result. Delivery records live in Utils::settings, while names,
 * look-ups and staff live in Utils::iniSettings. Both stores are emptied before each test and row,
 * and a test seeds them before it loads. BusinessManager loads on initController or when an
 * account is selected, whereas StaffManager loads as it is constructed.
 */
#include "admin/businessitem.h"
#include "admin/businessmanager.h"
#include "admin/staffitem.h"
#include "admin/staffmanager.h"
#include "foundation/appsettings.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "tests/support/testsupport.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

class TestAdminStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::initApplicationFolders(); }
    void init();
    void notControllerChangesNothing();
    void initControllerLoadsAccounts_data();
    void initControllerLoadsAccounts();
    void selectAccountWithoutRecords();
    void setSuppAccntAlwaysSignals();
    void staffLoad();

private:
    void seedRecords();
};

// QtTest calls this before every test function and every data row, so the look-ups one load writes
// cannot satisfy the checks of the next.
void TestAdminStore::init()
{
    Utils::settings->clear();
    Utils::iniSettings->clear();
}

// Mixes good, overlong, short and foreign records, so one load meets each case. A record has six
// fields split by bars: delivery name, business name, address, postcode, country and location id.
void TestAdminStore::seedRecords()
{
    appSettings* n = Utils::settings;
    // Listed in text order, where "10" and "11" come before "2". The loaded names are expected in
    // this order too.
    const char* ids[] = {"0", "1", "10", "11", "2"};
    for (const char* id : ids)
        n->setValue(QStringLiteral("busItems/C123456/") + id,
                    QStringLiteral("Site %1|Shop Ltd|1 Road\nTown|AB1 2CD|GB|L%1").arg(id));
    // A surplus seventh field is tolerated: this record loads under the name Seven.
    n->setValue("busItems/C123456/3", "Seven|a|b|c|d|L3|extra");
    // One field short, so it is reported and left out, while Depot of the same account still
    // loads.
    n->setValue("busItems/C234567/0", "Five|fields|only|here|GB");
    n->setValue("busItems/C234567/1", "Depot|Other Ltd|2 Lane|ZZ9 9ZZ|GB|D1");
    // An account starting with M must not appear among the supplier accounts, nor get a location
    // look-up.
    n->setValue("busItems/M1234567/0", "Master|M|x|y|GB|M1");
    Utils::iniSettings->setValue("busNames/C123456", "Shop Ltd");
    // Display name for Site 2, which is why the expected lists show Back door in its place.
    Utils::iniSettings->setValue("C123456_m/Site 2", "Back door");
}

// The records are present but the controller flag is not set, so initController must leave lists,
// stores and signals untouched.
void TestAdminStore::notControllerChangesNothing()
{
    seedRecords();
    BusinessManager m;
    QSignalSpy changed(&m, &BusinessManager::suppAccntChanged);
    m.initController();
    QCOMPARE(m.suppAccnt(), QString());
    QCOMPARE(m.delAddressList(), QStringList());
    QCOMPARE(m.getBusinessItems()->rowCount(), 0);
    QVERIFY(!Utils::iniSettings->contains("suppAccnts_sl"));
    QCOMPARE(changed.count(), 0);
}

void TestAdminStore::initControllerLoadsAccounts_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("expectedAccount");
    QTest::addColumn<int>("signalCount");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("no current account: the first, one signal")
        << ""
        << "C123456" << 1
        << QStringList{"Site 0", "Site 1", "Site 10", "Site 11", "Back door", "Seven"};
    // The stored account is already current, so loading it is no change and sends no signal.
    QTest::newRow("stored current account: no signal") << "C234567"
                                                       << "C234567" << 0 << QStringList{"Depot"};
}

void TestAdminStore::initControllerLoadsAccounts()
{
    QFETCH(QString, current);
    QFETCH(QString, expectedAccount);
    QFETCH(int, signalCount);
    QFETCH(QStringList, names);
    seedRecords();
    Utils::settings->setValue("controller", true);
    if (!current.isEmpty())
        Utils::settings->setValue("currSuppAccnt", current);

    BusinessManager m;
    QSignalSpy changed(&m, &BusinessManager::suppAccntChanged);
    // The faulty record gives two critical messages each time its account is loaded, one with the
    // heading and one with the record itself.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^fault in business entries"));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Five\\|fields"));
    if (expectedAccount == "C234567") {
        // Selected once in the sweep and once as the current account.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^fault in business entries"));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Five\\|fields"));
    }
    m.initController();

    // Calls the QSettings base version explicitly, so the check sees the raw stored value and not
    // what appSettings might make of it.
    QCOMPARE(Utils::iniSettings->QSettings::value("suppAccnts_sl").toStringList(),
             QStringList({"C123456", "C234567"}));
    QCOMPARE(m.suppAccnt(), expectedAccount);
    QCOMPARE(changed.count(), signalCount);
    QCOMPARE(m.delAddressList(), names);
    QCOMPARE(Utils::iniSettings->QSettings::value("buslist/" + expectedAccount).toStringList(),
             names);
    // Every account's location look-up was written during the sweep.
    QCOMPARE(Utils::iniSettings->QSettings::value("C123456/Site 10").toString(), QString("L10"));
    QCOMPARE(Utils::iniSettings->QSettings::value("C234567/Depot").toString(), QString("D1"));
    QVERIFY(!Utils::iniSettings->contains("M1234567/Master"));
    // busNames has no entry for C234567, so its business name is empty even though its record says
    // Other Ltd.
    QCOMPARE(Utils::settings->value("bus_s").toString(),
             expectedAccount == "C123456" ? QString("Shop Ltd") : QString());
    auto* row =
        qobject_cast<BusinessItem*>(m.getBusinessItems()->index(0).data(256).value<QObject*>());
    QVERIFY(row);
    // The manager is the parent of its items, so they are deleted with it and must not be used
    // after it.
    QCOMPARE(row->parent(), &m);
}

void TestAdminStore::selectAccountWithoutRecords()
{
    BusinessManager m;
    QSignalSpy names(&m, &BusinessManager::delAddressListChanged);
    m.selectAccount("C999999");
    QCOMPARE(m.suppAccnt(), QString("C999999"));
    // Signalled once even though the list is empty before and after.
    QCOMPARE(names.count(), 1);
    QCOMPARE(m.delAddressList(), QStringList());
    // A missing key would also read as an empty string, so contains() is needed to show that the
    // empty name was really written.
    QVERIFY(Utils::settings->contains("bus_s"));
    QCOMPARE(Utils::settings->value("bus_s").toString(), QString());
}

void TestAdminStore::setSuppAccntAlwaysSignals()
{
    seedRecords();
    BusinessManager m;
    m.selectAccount("C123456");
    // Created after the first selection, so it counts only the repeated one.
    QSignalSpy changed(&m, &BusinessManager::suppAccntChanged);
    m.setSuppAccnt("C123456");
    QCOMPARE(changed.count(), 1);
    QCOMPARE(Utils::settings->value("currSuppAccnt").toString(), QString("C123456"));
    QCOMPARE(m.delAddressList().size(), 6);
}

void TestAdminStore::staffLoad()
{
    appSettings* ini = Utils::iniSettings;
    // Written out of order. Ids are expected to sort as numbers, 1, 2, 10; as text, 10 would come
    // before 2.
    ini->setValue("staff/10", "Cy:Cy Clark::");
    ini->setValue("staff/2", "Bo:<b>Bo</b>:A1234:2460000");
    ini->setValue("staff/1", "Admin:Administrator::");
    // Three fields instead of four, so the record is reported and takes up no row: Cy, with id 10,
    // sits at row 2.
    ini->setValue("staff/3", "Broken:record:three");
    ini->sync();
    QTest::ignoreMessage(QtCriticalMsg, "fault in staff entries");
    StaffManager m;
    QCOMPARE(m.staffIDList(), QStringList({"1", "2", "10"}));
    QCOMPARE(m.staffList(), QStringList({"Admin", "Bo", "Cy"}));
    QCOMPARE(m.getStaffItems()->rowCount(), 3);
    QCOMPARE(m.getStaffItem(1)->accessCode(), QString("A1234"));
    QCOMPARE(m.getStaffItem(1)->jday(), QString("2460000"));
    // Three members were loaded, so row 3 is the first past the end and must give null, as must a
    // negative row.
    QVERIFY(!m.getStaffItem(3));
    QVERIFY(!m.getStaffItem(-1));
    // The name comes back as stored, markup included, so whoever displays it has to escape it.
    QCOMPARE(m.fullNameFromShortName("Bo"), QString("<b>Bo</b>"));
    QCOMPARE(m.fullNameFromShortName("bo"), QString());
    QCOMPARE(m.nameFromID("10"), QString("Cy"));
    QCOMPARE(m.nameFromID("3"), QString());
}

QTEST_GUILESS_MAIN(TestAdminStore)
#include "tst_admin_store.moc"
