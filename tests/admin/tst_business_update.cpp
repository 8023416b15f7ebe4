/*
 * Drives BusinessManager::updateBusiness through a table of refused and accepted calls, then
 * compares the row model, the list of delivery names and two settings stores. A refused call must
 * leave them as they were; an accepted one must leave them in agreement. Snapshots of the stores
 * are therefore taken after initController and before the call. The last test switches the account
 * without a signal and checks where a new row is filed.
 */
#include "addressfixture.h"
#include "admin/businessitem.h"
#include "admin/businessmanager.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "tests/support/testsupport.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

class TestBusinessUpdate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::initApplicationFolders(); }
    void update_data();
    void update();
    void storedUnderTheAccountOfTheMoment();
};

void TestBusinessUpdate::update_data()
{
    QTest::addColumn<int>("seeded");
    // -1 adds a row; another value edits the row at that index.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("deliveryName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("postcode");
    QTest::addColumn<QString>("countryID");
    QTest::addColumn<QString>("locationID");
    QTest::addColumn<bool>("primary");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error"); // after the call; "earlier" is the text set before it
    QTest::addColumn<int>("row"); // where the stored item sits afterwards
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("storedCountry");
    // A QtMsgType as int, or -1 when no message is expected; QtDebugMsg is 0, so 0 is a real type.
    QTest::addColumn<int>("logType");
    QTest::addColumn<QString>("logLine");

    const QString emptyName = "The delivery name must not be empty";
    const QString badIndex = "Internal error: invalid businessIndex";
    const int none = -1;

    QTest::newRow("blank name") << 4 << -1 << "New"
                                << "   "
                                << "PC"
                                << "GB"
                                << "L9" << false << false << emptyName << none << ""
                                << ""
                                << "" << none << "";
    QTest::newRow("name of bars only") << 4 << -1 << "New"
                                       << "||"
                                       << "PC"
                                       << "GB"
                                       << "L9" << false << false << emptyName << none << ""
                                       << ""
                                       << "" << none << "";
    QTest::newRow("name of bars and blanks") << 4 << -1 << "New"
                                             << " | | "
                                             << "PC"
                                             << "GB"
                                             << "L9" << false << false << emptyName << none << ""
                                             << ""
                                             << "" << none << "";
    // A missing delivery name is logged and leaves the error text alone, unlike a missing name,
    // which sets it.
    QTest::newRow("empty delivery name")
        << 4 << -1 << ""
        << "Acme"
        << "PC"
        << "GB"
        << "L9" << false << false << "earlier" << none << ""
        << ""
        << "" << int(QtWarningMsg) << "^Empty delivery name in data";
    QTest::newRow("blank delivery name")
        << 4 << -1 << "   "
        << "Acme"
        << "PC"
        << "GB"
        << "L9" << false << false << "earlier" << none << ""
        << ""
        << "" << int(QtWarningMsg) << "^Empty delivery name in data";
    // l1 clashes with the seeded L1, since case is ignored. The new row is refused with a log line
    // and no error text.
    QTest::newRow("duplicate location ignoring case")
        << 4 << -1 << "New"
        << "Acme"
        << "PC"
        << "GB"
        << "l1" << false << false << "earlier" << none << ""
        << ""
        << "" << int(QtDebugMsg) << "^Duplicate locationID in data:.*l1";
    // Four rows have the indexes 0 to 3, so 5 names no row. L9 is free, so the call gets as far as
    // the index check.
    QTest::newRow("edit past the rows") << 4 << 5 << "New"
                                        << "Acme"
                                        << "PC"
                                        << "GB"
                                        << "L9" << false << false << badIndex << none << ""
                                        << ""
                                        << "" << none << "";
    // Both the index and the location are wrong here. The location is the one reported, so its
    // check must stay ahead of the one for the index.
    QTest::newRow("edit past the rows with a duplicate location")
        << 4 << 5 << "New"
        << "Acme"
        << "PC"
        << "GB"
        << "L2" << false << false << "earlier" << none << ""
        << ""
        << "" << int(QtDebugMsg) << "^Duplicate locationID in data:";

    // The name is simplified first and loses its bar second: " Acme  | Ltd" becomes "Acme | Ltd",
    // then "Acme  Ltd" with two blanks. The other order would leave one blank. The country loses
    // its outer blanks on an add.
    QTest::newRow("add: bar in the name after simplifying")
        << 4 << -1 << "New"
        << " Acme  | Ltd"
        << "PC"
        << " GB "
        << "L9" << false << true << "earlier" << 4 << "4"
        << "Acme  Ltd"
        << "GB" << none << "";
    // With three rows the new ID is the old count, 3, yet the row lands at 0. IDs therefore don't
    // follow row positions.
    QTest::newRow("add: primary goes first, keeps the count as ID")
        << 3 << -1 << "New"
        << "Acme"
        << "PC"
        << "GB"
        << "L9" << true << true << "earlier" << 0 << "3"
        << "Acme"
        << "GB" << none << "";
    QTest::newRow("add: markup stored as it is") << 4 << -1 << "<b>New</b>"
                                                 << "<i>Acme</i>"
                                                 << "PC"
                                                 << "GB"
                                                 << "L9" << false << true << "earlier" << 4 << "4"
                                                 << "<i>Acme</i>"
                                                 << "GB" << none << "";
    // A bar separates the fields of a stored record, so one left in a value would shift the fields
    // after it.
    QTest::newRow("add: bars in every field") << 4 << -1 << "Yard|A"
                                              << "Acme"
                                              << "AB|1"
                                              << "G|B"
                                              << "L|9" << false << true << "earlier" << 4 << "4"
                                              << "Acme"
                                              << "GB" << none << "";
    // An edit keeps the blanks around GB, which an add removes, and the primary flag doesn't move
    // the row. l2 matches the location of the edited row itself, so it isn't a clash.
    QTest::newRow("edit: keeps ID and place, own location is no duplicate")
        << 4 << 2 << "Site 2"
        << "Acme"
        << "PC"
        << " GB "
        << "l2" << true << true << "earlier" << 2 << "2"
        << "Acme"
        << " GB " << none << "";
}

void TestBusinessUpdate::update()
{
    QFETCH(int, seeded);
    QFETCH(int, index);
    QFETCH(QString, deliveryName);
    QFETCH(QString, name);
    QFETCH(QString, postcode);
    QFETCH(QString, countryID);
    QFETCH(QString, locationID);
    QFETCH(bool, primary);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(int, row);
    QFETCH(QString, id);
    QFETCH(QString, storedName);
    QFETCH(QString, storedCountry);
    QFETCH(int, logType);
    QFETCH(QString, logLine);

    seedAddresses(seeded);
    BusinessManager m;
    m.initController();
    QCOMPARE(m.getBusinessItems()->count(), seeded);
    // A known text shows whether the call leaves the error alone; starting from an empty one, that
    // would look the same as clearing it.
    m.set_error("earlier");
    appSettings* shared = Utils::iniSettings;
    appSettings* native = Utils::settings;
    // Naming QSettings::value calls the base class directly, whatever appSettings declares under
    // that name.
    const QStringList listBefore = shared->QSettings::value("buslist/C123456").toStringList();
    // childKeys() lists the keys of the open group. The group is closed again, or later keys would
    // be looked up below it.
    native->beginGroup("busItems/C123456");
    const QStringList recordsBefore = native->childKeys();
    native->endGroup();
    QSignalSpy names(&m, &BusinessManager::delAddressListChanged);
    // The message has to be announced before the call; an announced message that doesn't come
    // fails the test.
    if (logType >= 0)
        QTest::ignoreMessage(QtMsgType(logType), QRegularExpression(logLine));

    // The address is the same for every case: its bar is dropped and its line break kept.
    QCOMPARE(m.updateBusiness(index, deliveryName, name, "1 Road|\nTown", postcode, countryID,
                              locationID, primary),
             ok);
    QCOMPARE(m.error(), error);
    // Neither path may write a key outside the account's groups.
    QVERIFY(!shared->contains("C123456"));
    QVERIFY(!shared->contains("C123456_m"));

    if (!ok) {
        QCOMPARE(names.count(), 0);
        QCOMPARE(m.getBusinessItems()->count(), seeded);
        QCOMPARE(shared->QSettings::value("buslist/C123456").toStringList(), listBefore);
        native->beginGroup("busItems/C123456");
        QCOMPARE(native->childKeys(), recordsBefore);
        native->endGroup();
        // A refused call ends here, since its row is -1 and there is no item to inspect.
        return;
    }

    const int expectedRows = index == -1 ? seeded + 1 : seeded;
    QCOMPARE(m.getBusinessItems()->count(), expectedRows);
    BusinessItem* item = m.getBusinessItem(row);
    QVERIFY(item);
    QCOMPARE(item->ID(), id);
    QCOMPARE(item->name(), storedName);
    QCOMPARE(item->countryID(), storedCountry);
    QCOMPARE(item->address(), QString("1 Road\nTown"));
    QCOMPARE(item->parent(), &m);

    // The key ends in the ID, not the row: for the primary case it is busItems/C123456/3 while the
    // item sits in row 0.
    const QString record = native->QSettings::value("busItems/C123456/" + id).toString();
    QCOMPARE(record, item->record());
    const QStringList fields = record.split('|');
    QCOMPARE(fields.size(), 6);
    QCOMPARE(fields.at(0), item->deliveryName());
    QCOMPARE(fields.at(5), item->locationID());

    // The shared store maps the delivery name to its location within the account's group.
    QCOMPARE(shared->QSettings::value("C123456/" + item->deliveryName()).toString(),
             item->locationID());
    QCOMPARE(names.count(), 1);
    QCOMPARE(m.delAddressList().size(), expectedRows);
    QCOMPARE(m.delAddressList().at(row), item->deliveryName());
    QCOMPARE(shared->QSettings::value("buslist/C123456").toStringList(), m.delAddressList());
    // The other rows keep their stored records.
    QCOMPARE(native->QSettings::value("busItems/C123456/1").toString(),
             QString("Site 1|Shop Ltd|1 Road\nTown|AB1 2CD|GB|L1"));
}

void TestBusinessUpdate::storedUnderTheAccountOfTheMoment()
{
    // Fetched rows of another account are filed under it while the screen is not told.
    seedAddresses(2);
    BusinessManager m;
    m.initController();
    QSignalSpy changed(&m, &BusinessManager::suppAccntChanged);
    m.useAccountQuietly("C234567");
    // Two rows were seeded, so the new one gets ID 2, and its record goes to the account set just
    // before.
    QVERIFY(m.updateBusiness(-1, "Gate", "Other Ltd", "4 Lane", "ZZ9 9ZX", "GB", "D3", false));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(m.suppAccnt(), QString("C234567"));
    QCOMPARE(Utils::settings->QSettings::value("busItems/C234567/2").toString(),
             QString("Gate|Other Ltd|4 Lane|ZZ9 9ZX|GB|D3"));
    QCOMPARE(Utils::iniSettings->QSettings::value("C234567/Gate").toString(), QString("D3"));
    QVERIFY(!Utils::settings->contains("busItems/C123456/2"));
}

QTEST_GUILESS_MAIN(TestBusinessUpdate)
#include "tst_business_update.moc"
