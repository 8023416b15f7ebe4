/*
 * Fetches address files from an FTP peer through BusinessManager and checks what ends up in the
 * native settings, the shared settings and the manager's lists. A test calls prepare() first,
 * writes a file to the peer, fetches it and compares the results, sometimes with the peer's own
 * command log. Each error text is collected in m_errors, which cleanup() searches for leaks after
 * every test row. The peer is started once in initTestCase() and stopped in cleanupTestCase(), so
 * its logs keep growing and tests compare counts taken before and after.
 */
#include "admin/businessitem.h"
#include "admin/businessmanager.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "tests/admin/supplierfetchharness.h"

#include <QDateTime>
#include <QTest>

using namespace FetchHarness;
using SupplierFiles::addressRow;
using SupplierFiles::line;

namespace {
const QString peer = QStringLiteral("ftp_supplier");
// Tests compare whole strings, so this must match the manager's text letter for letter. The number
// is appended just as it was given.
const QString invalidNumber = QStringLiteral("Invalid acount number: ");
const QString noConnection =
    QStringLiteral("Failed to get valid connection data. Contact support.");

// Returns the keys directly inside the group, without its prefix. The group must be closed again,
// or later reads through the shared settings object would look inside it.
QStringList groupKeys(const QString& group)
{
    Utils::settings->beginGroup(group);
    QStringList keys = Utils::settings->childKeys();
    Utils::settings->endGroup();
    return keys;
}

// A missing key gives an empty string, so a comparison with a real record fails instead of
// crashing.
QString record(const QString& key)
{
    return Utils::settings->value(key, QString()).toString();
}

// Delivery names of an account's stored records, in key order.
QStringList storedDeliveryNames(const QString& account)
{
    QStringList names;
    for (const QString& key : groupKeys(QStringLiteral("busItems/") + account))
        names << record(QStringLiteral("busItems/%1/%2").arg(account, key)).section('|', 0, 0);
    return names;
}

// Numbers the rows from `first`: rowsOf("C622222", "Second Ltd", 10, 2) gives references
// C622222-L10 and C622222-L11 with the names Site 10 and Site 11. The second part of a file can
// thus continue the numbers of the first.
QStringList rowsOf(const QString& account, const QString& business, int first, int count)
{
    QStringList rows;
    for (int i = first; i < first + count; ++i)
        rows << addressRow(account, business, QStringLiteral("%1-L%2").arg(account).arg(i),
                           QStringLiteral("Site %1").arg(i));
    return rows;
}
}

// Address files fetched from the supplier's server into the delivery-address store.
class TestSupplierFetch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { stop(); }
    void cleanup();

    void encodings_data();
    void encodings();
    void addresses_data();
    void addresses();
    void rows_data();
    void rows();
    void masterFile();

    void errors_data();
    void errors();

    void refetch_data();
    void refetch();
    void refetchKeepsOtherAccounts();

    void fetchAll();

private:
    // Tests that fetch one account go through here so that the error text is kept for the leak
    // search, even when the test itself expects an error.
    void fetch(BusinessManager& manager, const QString& number)
    {
        manager.fetchAccountAddresses(number);
        m_errors << manager.error();
    }

    QTemporaryDir m_dir;
    // Not emptied between tests, so each cleanup searches the earlier texts again.
    QStringList m_errors;
};

void TestSupplierFetch::initTestCase()
{
    start(m_dir);
    // Stops the whole run here, since Qt Test skips the test functions when initTestCase fails.
    QVERIFY2(Peers::port(peer) > 0, "the supplier's FTP peer is not running");
}

void TestSupplierFetch::cleanup()
{
    const QString leak = leakIn(m_errors);
    QVERIFY2(leak.isEmpty(), qPrintable(leak));
}

// The case without a byte order mark has to be recognised from the content. 8-bit text is the
// refused counterpart and stands among the errors.
void TestSupplierFetch::encodings_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<int>("encoding");
    QTest::newRow("little-endian with BOM") << "C500001" << int(SupplierFiles::Utf16LeBom);
    QTest::newRow("big-endian with BOM") << "C500002" << int(SupplierFiles::Utf16BeBom);
    QTest::newRow("little-endian without BOM") << "C500003" << int(SupplierFiles::Utf16Le);
}

void TestSupplierFetch::encodings()
{
    QFETCH(QString, account);
    QFETCH(int, encoding);
    prepare(peer);
    // The dash is U+2013, which does not fit in one byte, so swapped bytes or a narrowing
    // conversion would change the name.
    QVERIFY(writeAddresses(peer, account,
                           {addressRow(account, "Caf\u00e9 Ltd", "L1", "Front"),
                            addressRow(account, "Caf\u00e9 Ltd", "L2", "Back \u2013 yard")},
                           SupplierFiles::Encoding(encoding)));
    BusinessManager manager;
    fetch(manager, account);
    QCOMPARE(manager.error(), QString());
    QCOMPARE(manager.delAddressList(), (QStringList{"Front", "Back \u2013 yard"}));
    // A record holds delivery name, business, address, postcode, country and reference, separated
    // by bars. The address itself may span several lines. The key is the ID, which starts at 0.
    QCOMPARE(record("busItems/" + account + "/0"),
             QString("Front|Caf\u00e9 Ltd|1 High Street\nTown|AB1 2CD|GB|L1"));
    // The shared settings get the business name and the account list, while the address records go
    // to the native ones.
    QCOMPARE(Utils::iniSettings->value("busNames/" + account).toString(), QString("Caf\u00e9 Ltd"));
    QCOMPARE(Utils::iniSettings->value("suppAccnts_sl").toStringList(), QStringList{account});
}

void TestSupplierFetch::addresses_data()
{
    QTest::addColumn<QString>("account");
    // Counted from 0, these are town, county, number and street. The stored address turns the
    // order round: number and street share the first line, then town and county follow on lines of
    // their own.
    QTest::addColumn<QStringList>("parts"); // fields 4 to 7
    QTest::addColumn<QString>("address");
    QTest::newRow("number and street, blanks tidied")
        << "C510001" << QStringList{"", "", " 12  High ", "Street"} << "12 High Street";
    // Without number and street there is no empty first line.
    QTest::newRow("town and county")
        << "C510002" << QStringList{"Town", "County", "", ""} << "Town\nCounty";
    // Number and street are joined by a blank after each has been tidied, so "12" and "" give "12
    // " and the blank at the end stays.
    QTest::newRow("number alone keeps its blank")
        << "C510003" << QStringList{"", "", "12", ""} << "12 ";
    QTest::newRow("every part") << "C510004" << QStringList{" Town ", "County", "12", "High St"}
                                << "12 High St\nTown\nCounty";
    // The character is removed, not turned into a blank: "To\rwn" becomes "Town", not "To wn".
    QTest::newRow("carriage returns dropped")
        << "C510005" << QStringList{"To\rwn", "", "", "Street\r"} << "Street\nTown";
}

void TestSupplierFetch::addresses()
{
    QFETCH(QString, account);
    QFETCH(QStringList, parts);
    QFETCH(QString, address);
    prepare(peer);
    QVERIFY(writeAddresses(peer, account,
                           {line({account, "Shop Ltd", "L1", "Front", parts[0], parts[1], parts[2],
                                  parts[3], "AB1 2CD", " GB ", "0"})}));
    BusinessManager manager;
    fetch(manager, account);
    QCOMPARE(manager.error(), QString());
    // The country arrives as " GB " and is stored trimmed; the closing 0 of the row is not part of
    // the record.
    QCOMPARE(record("busItems/" + account + "/0"), "Front|Shop Ltd|" + address + "|AB1 2CD|GB|L1");
}

void TestSupplierFetch::rows_data()
{
    QTest::addColumn<bool>("controller");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("ids");
    // While fetching, the primary row goes first; the store lists records by key.
    QTest::newRow("fetched model")
        << false << "C520001" << QStringList{"Main", "Front", "Side"} << QStringList{"2", "0", "1"};
    // Main is the third stored row and has ID 2. The fetched model moves it to the front as the
    // primary row, but it keeps that ID; a model loaded from the store goes by ID, which puts it
    // last.
    QTest::newRow("reloaded from the store")
        << true << "C520002" << QStringList{"Front", "Side", "Main"} << QStringList{"0", "1", "2"};
}

void TestSupplierFetch::rows()
{
    QFETCH(bool, controller);
    QFETCH(QString, account);
    QFETCH(QStringList, names);
    QFETCH(QStringList, ids);
    prepare(peer);
    // Set before the manager is built; it decides which of the two list orders the row sees.
    Utils::settings->setValue("controller", controller);
    // Ten fields, without the primary flag at the end. The next row repeats reference L7 with
    // twelve fields and the name Side, and Side is the one found in the store.
    const QStringList ten{account, "Shop Ltd", "L7", "Ten", "Town", "", "1", "Road", "AB1", "GB"};
    QVERIFY(writeAddresses(
        peer, account,
        {addressRow(account, "Shop Ltd", "L1", "Front"), SupplierFiles::addressHeader(), line(ten),
         line(ten.mid(0, 3) + QStringList{"Side", "Town", "", "2", "Road", "AB1", "GB", "0", "x"}),
         addressRow("C11111X", "Wrong Ltd", "L4", "Bad"), addressRow(account, "", "L5", "Nameless"),
         addressRow(account, "Shop Ltd", "L6", "Main", "3 Road", "Town", "AB1", "1")}));

    BusinessManager manager;
    fetch(manager, account);
    // A refused row leaves its text while the rest is stored.
    QCOMPARE(manager.error(), QString("The delivery name must not be empty"));
    QCOMPARE(manager.delAddressList(), names);
    // static_cast makes no check at run time, so the element type here must stay the one the
    // manager really uses.
    auto* model = static_cast<QQmlObjectListModel<BusinessItem>*>(manager.getBusinessItems());
    QStringList seenIds;
    for (int row = 0; row < model->count(); ++row)
        seenIds << model->at(row)->ID();
    QCOMPARE(seenIds, ids);
    // The store is the same for both data rows. Ten, Bad and Nameless are absent and leave no gap
    // in the IDs, which run from 0 to 2.
    QCOMPARE(storedDeliveryNames(account), (QStringList{"Front", "Side", "Main"}));
    QCOMPARE(record("busItems/" + account + "/1").section('|', 5), QString("L7"));
    QVERIFY(rawMessages().filter("Address data line 5 skipped").size() > 0);
    Utils::settings->beginGroup("busItems");
    QCOMPARE(Utils::settings->childGroups(), QStringList{account});
    Utils::settings->endGroup();
    QCOMPARE(BusinessManager::busNames(), QStringList{"Shop Ltd"});
    QCOMPARE(Utils::settings->value("currSuppAccnt").toString(), account);
    QCOMPARE(Utils::settings->value("bus_s").toString(), QString("Shop Ltd"));
    // The time is stored as text, so it must parse in the same format. The margin of 60 seconds
    // leaves room for a slow fetch.
    const QDateTime fetched =
        QDateTime::fromString(Utils::settings->value(account + "_lm").toString(), Qt::TextDate);
    QVERIFY(fetched.isValid());
    QVERIFY(qAbs(fetched.secsTo(QDateTime::currentDateTime())) < 60);
    // This key links an account to its master file and must not appear after a direct fetch.
    QVERIFY(!Utils::settings->contains(account + "_M"));
}

void TestSupplierFetch::masterFile()
{
    prepare(peer);
    // C222222 comes first in the file and C111111 second, yet C111111 must become the current
    // account: the choice follows the sorted account numbers, not the order of the rows. Its
    // single row is Site 2.
    QVERIFY(writeAddresses(peer, "M1234567",
                           rowsOf("C222222", "Second Ltd", 0, 2)
                               + rowsOf("C111111", "First Ltd", 2, 1)));
    {
        // The inner block ends this manager before the next is built, so the second one has just
        // the stores to go by.
        BusinessManager manager;
        fetch(manager, "M1234567");
        QCOMPARE(manager.error(), QString());
        QCOMPARE(manager.suppAccnt(), QString("C111111"));
        QCOMPARE(manager.delAddressList(), QStringList{"Site 2"});
    }
    appSettings* native = Utils::settings;
    QCOMPARE(native->value("currSuppAccnt").toString(), QString("C111111"));
    QCOMPARE(native->value("bus_s").toString(), QString("First Ltd"));
    // Each account found in the file remembers the master number it came from; the fetch of
    // C222222 below depends on this.
    QCOMPARE(native->value("C111111_M").toString(), QString("M1234567"));
    QCOMPARE(native->value("C222222_M").toString(), QString("M1234567"));
    QCOMPARE(BusinessManager::busNames(), (QStringList{"First Ltd", "Second Ltd"}));
    QCOMPARE(Utils::iniSettings->value("suppAccnts_sl").toStringList(),
             (QStringList{"C111111", "C222222"}));
    QCOMPARE(Utils::iniSettings->value("buslist/C222222").toStringList(),
             (QStringList{"Site 0", "Site 1"}));

    // The account now comes through its master, and the line-1 test is skipped.
    const int master = commands(peer, "RETR", "/Addresses/M1234567.txt");
    // SIZE is the first thing asked about a file, so an unchanged count shows that the account's
    // own file was not even looked for.
    const int direct = commands(peer, "SIZE", "/Addresses/C222222.txt");
    BusinessManager again;
    fetch(again, "C222222");
    QCOMPARE(again.error(), QString());
    QCOMPARE(commands(peer, "RETR", "/Addresses/M1234567.txt"), master + 1);
    QCOMPARE(commands(peer, "SIZE", "/Addresses/C222222.txt"), direct);
}

void TestSupplierFetch::errors_data()
{
    QTest::addColumn<int>("edi");
    QTest::addColumn<QString>("number");
    // An empty list writes no file at all, while a list holding one empty string writes a file
    // with a header and a blank line.
    QTest::addColumn<QStringList>("file"); // lines after the header; empty: no file
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("connects");
    QTest::addColumn<QString>("error");

    const int le = SupplierFiles::Utf16LeBom;
    const QStringList good = rowsOf("C700001", "Shop Ltd", 0, 1);
    QTest::newRow("missing file") << int(EdiGood) << "C999999" << QStringList() << le << true
                                  << "Failed to find data for customer num C999999\n"
                                     "Is the number correct?";
    // The peer refuses the login after the connection is made, so this counts as connecting.
    // Without usable connection data, as in the next two rows, no connection is tried.
    QTest::newRow("wrong password") << int(EdiWrongPassword) << "C700001" << good << le << true
                                    << "Failed to get data for this customer number.\n";
    QTest::newRow("no edi.cfg") << int(EdiMissing) << "C700001" << good << le << false
                                << noConnection;
    QTest::newRow("password not Base64")
        << int(EdiNotBase64) << "C700001" << good << le << false << noConnection;
    QTest::newRow("8-bit file") << int(EdiGood) << "C700002" << rowsOf("C700002", "Shop Ltd", 0, 1)
                                << int(SupplierFiles::EightBit) << true
                                << "Invalid data for this accountID. Contact support";
    // The file exists and is readable, but its rows belong to C654321. A file without any rows is
    // reported with the same text.
    QTest::newRow("another account's file")
        << int(EdiGood) << "C123456" << rowsOf("C654321", "Other Ltd", 0, 2) << le << true
        << "Address data from Quillane does not contain the account id C123456";
    QTest::newRow("header only") << int(EdiGood) << "C700003" << QStringList{""} << le << true
                                 << "Address data from Quillane does not contain the account id "
                                    "C700003";
    // The account number matches, so the test for the right account passes, but five fields and
    // one field are too few for an address and nothing usable remains.
    QTest::newRow("only short rows")
        << int(EdiGood) << "C777777"
        << QStringList{line({"C777777", "Shop Ltd", "L1", "Front", "Town"}), line({"C777777"})}
        << le << true << "The data is not valid for C777777";
    // Accepted numbers elsewhere are C with six digits or M with seven. These break that by case,
    // length or letter, and must be refused before any connection. The line feed matters because a
    // regular expression ending in $ also matches just before a final one.
    for (const char* n : {"c123456", "C12345", "C1234567", "M123456", "C123456\n", ""})
        QTest::newRow(qPrintable("number " + QString(n).toHtmlEscaped()))
            << int(EdiGood) << n << QStringList() << le << false << invalidNumber + n;
}

void TestSupplierFetch::errors()
{
    QFETCH(int, edi);
    QFETCH(QString, number);
    QFETCH(QStringList, file);
    QFETCH(int, encoding);
    QFETCH(bool, connects);
    QFETCH(QString, error);
    prepare(peer, Edi(edi));
    // Addresses already stored, which a failed fetch must leave as they are.
    Utils::settings->setValue("busItems/C123456/0", "Old|Shop Ltd|1 Road|AB1|GB|L0");
    Utils::settings->setValue("currSuppAccnt", "C123456");
    Utils::iniSettings->setValue("busNames/C123456", "Shop Ltd");
    if (!file.isEmpty())
        QVERIFY(writeAddresses(peer, number, file, SupplierFiles::Encoding(encoding)));
    BusinessManager manager;
    // Runs before the snapshots, so whatever it writes to the stores counts as the starting state
    // and is not blamed on the fetch.
    manager.initController();
    const Store native = snapshot(Utils::settings);
    const Store shared = snapshot(Utils::iniSettings);
    const int connections = logLines(peer, "connections.log").size();

    // A failed fetch must replace this older text, unlike a successful staff update, which leaves
    // such a text alone.
    manager.set_error("earlier");
    fetch(manager, number);
    QCOMPARE(manager.error(), error);
    // The log is shared by all rows, so growth is what counts, not its size.
    QCOMPARE(logLines(peer, "connections.log").size() > connections, connects);
    QCOMPARE(snapshot(Utils::settings), native);
    QCOMPARE(snapshot(Utils::iniSettings), shared);
    // The requested number must not become the current account when its fetch fails.
    QCOMPARE(manager.suppAccnt(), QString("C123456"));
}

void TestSupplierFetch::refetch_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("names");

    // IDs 3 and 4 must disappear along with their rows, while the name given to row 1 between the
    // two fetches stays.
    QTest::newRow("five rows, then three")
        << "C600001" << rowsOf("C600001", "Shop Ltd", 0, 5) << rowsOf("C600001", "Shop Ltd", 0, 3)
        << "C600001" << QStringList{"0", "1", "2"} << QStringList{"Site 0", "Back door", "Site 2"};
    // The first account gains a row, so every ID of the second moves up by one.
    QTest::newRow("master file, first account grows")
        << "M7654321"
        << rowsOf("C611111", "First Ltd", 0, 3) + rowsOf("C622222", "Second Ltd", 10, 2)
        << rowsOf("C611111", "First Ltd", 0, 4) + rowsOf("C622222", "Second Ltd", 10, 2)
        << "C622222" << QStringList{"4", "5"} << QStringList{"Site 10", "Site 11"};
}

void TestSupplierFetch::refetch()
{
    QFETCH(QString, number);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(QString, account);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, names);
    prepare(peer);
    QVERIFY(writeAddresses(peer, number, first));
    BusinessManager manager;
    fetch(manager, number);
    QCOMPARE(manager.error(), QString());
    // A display name given to an address that stays in the file survives the refresh.
    if (manager.suppAccnt() == account)
        QVERIFY(manager.updateDeliveryName(1, "Back door"));

    // Overwrites the file under the same name, so the second fetch sees the new rows in place of
    // the old ones.
    QVERIFY(writeAddresses(peer, number, second));
    fetch(manager, number);
    QCOMPARE(manager.error(), QString());
    // In the master case C622222 first has IDs 3 and 4, then 4 and 5, because C611111 now takes 0
    // to 3. An old record left at 3 would show up here as a third key.
    QCOMPARE(groupKeys("busItems/" + account), keys);
    // After a master fetch the first account is current, and the address list shows the current
    // account, so the second one has to be selected.
    manager.setSuppAccnt(account);
    QCOMPARE(manager.delAddressList(), names);
}

void TestSupplierFetch::refetchKeepsOtherAccounts()
{
    prepare(peer);
    // Written straight to the store and unknown to the peer's file. The fetch must leave it alone
    // and still list its account, so the list is built from everything stored, not just from the
    // fetched rows.
    Utils::settings->setValue("busItems/C600009/0", "Kept|Other Ltd|2 Lane|ZZ9|GB|K0");
    QVERIFY(writeAddresses(peer, "C600002", rowsOf("C600002", "Shop Ltd", 0, 2)));
    BusinessManager manager;
    fetch(manager, "C600002");
    QCOMPARE(manager.error(), QString());
    QCOMPARE(record("busItems/C600009/0"), QString("Kept|Other Ltd|2 Lane|ZZ9|GB|K0"));
    QCOMPARE(Utils::iniSettings->value("suppAccnts_sl").toStringList(),
             (QStringList{"C600002", "C600009"}));
}

void TestSupplierFetch::fetchAll()
{
    prepare(peer);
    // Makes sure the file is missing, whatever an earlier run left in the peer's folder.
    QFile::remove(root(peer) + "/Addresses/C111111.txt");
    QVERIFY(writeAddresses(peer, "C222222", rowsOf("C222222", "Second Ltd", 0, 2)));
    // The stored groups decide which accounts are fetched, so these records put all three numbers
    // up for it. The last has the form of a master number.
    for (const char* account : {"C111111", "C222222", "M1234568"})
        Utils::settings->setValue(QString("busItems/%1/0").arg(account),
                                  "Old|Shop Ltd|1 Road|AB1|GB|L0");
    // Messages from earlier tests are still in the list; mid(before) below leaves them out.
    const int before = rawMessages().size();
    // A missing file is asked for by SIZE only; a present one is downloaded by RETR.
    const int missingAsked = commands(peer, "SIZE", "/Addresses/C111111.txt");
    const int presentFetched = commands(peer, "RETR", "/Addresses/C222222.txt");
    const int masterAsked = commands(peer, "SIZE", "/Addresses/M1234568.txt");
    BusinessManager manager;
    manager.fetchAllAccountAddresses();
    m_errors << manager.error();
    // One account's failure goes to the log and neither stops the others nor shows in error().
    QCOMPARE(manager.error(), QString());
    const QStringList warnings = rawMessages().mid(before).filter("Address fetch failed for");
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().contains("C111111"), qPrintable(warnings.first()));
    QCOMPARE(commands(peer, "SIZE", "/Addresses/C111111.txt"), missingAsked + 1);
    QCOMPARE(commands(peer, "RETR", "/Addresses/C222222.txt"), presentFetched + 1);
    // The master number is passed over without a request or a warning, which is why exactly one
    // warning is expected above.
    QCOMPARE(commands(peer, "SIZE", "/Addresses/M1234568.txt"), masterAsked);
}

QTEST_GUILESS_MAIN(TestSupplierFetch)
#include "tst_supplier_fetch.moc"
