/*
 * Runs the configuration update of CloudComms against a recording storage peer and, for the
 * supplier's addresses and lead time, an FTP peer. Before each test, init() uploads a good copy of
 * the three objects and then resets the peer, so the log a test reads starts with its own
 * requests. The tests steer the update through keys in the shared Utils::settings and read the
 * outcome from those settings, the peers' logs and lastMessage(). The settings outlive a single
 * test, so a test sets or removes the keys its checks depend on.
 */
#include "order/veskorder.h"
#include "tests/admin/supplierfetchharness.h"
#include "tests/cloud/packagetest.h"

#include <QTest>

using CloudTest::Deployment;
using namespace PackageTest;

namespace {
const QString kFixture = QStringLiteral("config_update");
const QString kCatalogue = QStringLiteral("0_cfg/V3VeskData.zip");
const QString kConfig = QStringLiteral("0_cfg/VeskCfg.zip");
const QString kUniversal = QStringLiteral("0_cfg/un.ini");
const QString kSupplier = QStringLiteral("config_update_ftp");
const QString kStock = QStringLiteral("/Addresses/StockV2.txt");

// A day number rather than a date, so that "two days ago" is today() - 2 across month and year
// ends too.
qint64 today()
{
    return Utils::now().date().toJulianDay();
}
}

// The periodic configuration update: both shared packages, then the universal settings.
class TestConfigUpdate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void throttled_data();
    void throttled();
    void failedCatalogueStops();
    void configImport();
    void universalSettings_data();
    void universalSettings();
    void universalNotModified();
    void supplierData_data();
    void supplierData();

private:
    int gets(const QString& key) const;
    bool readySupplier(const QString& account);
    // Members are destroyed in reverse order: m_cloud goes before m_order, whose raw pointer it
    // was given.
    S3Peer m_peer{kFixture};
    Deployment m_deployment;
    std::unique_ptr<VeskOrder> m_order;
    std::unique_ptr<CloudComms> m_cloud;
};

void TestConfigUpdate::initTestCase()
{
    TestSupport::initApplicationFolders();
    m_order = std::make_unique<VeskOrder>();
    // A non-empty answer is the reason the peer cannot be used; skipping here skips every test of
    // the class.
    const QString missing = m_peer.prepare();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
}

void TestConfigUpdate::init()
{
    QVERIFY(m_peer.reset());
    m_deployment.use(CloudTest::storageDeployment(m_peer));
    m_cloud = CloudTest::storageCloud(m_order.get());
    // A last check at 0 is long past, so an update that is not forced still runs; throttled()
    // shows what a recent stamp does.
    Utils::settings->setValue("cfg_chk", 0);
    // Off by default, which keeps the delivery address fetch out of tests that do not ask for it.
    Utils::settings->setValue("controller", false);
    QVERIFY(putFixture(*m_cloud, kCatalogue, "catalogue.zip"));
    QVERIFY(putFixture(*m_cloud, kConfig, "cfg.zip"));
    QVERIFY(putObject(*m_cloud, kUniversal, "[General]\ncurrvers=1.8.2\n"));
    // The three uploads are in the log by now. This clears them from it, while the stored objects
    // stay for the test to download.
    QVERIFY(m_peer.reset());
}

// Logged paths start with a slash and the keys do not, so it is added before counting.
int TestConfigUpdate::gets(const QString& key) const
{
    return requests(m_peer, "GET").count("/" + key);
}

// A working edi.cfg for the supplier peer, its address and stock files, and `account` stored.
bool TestConfigUpdate::readySupplier(const QString& account)
{
    // Each call adds one more dash to the leading comment line ("; -", then "; --"), so no two
    // calls write an edi.cfg with the same text or length, even within one clock tick.
    static int written = 0;
    const QByteArray edi = "; " + QByteArray(++written, '-')
        + "\nediEnabled=1\nediRemote=Varlo Shutters\nediAddress=127.0.0.1\nediScheme=ftp\n"
          "ediUserName=edi\nediUserPass="
        + FetchHarness::encipheredPassword(Peers::ftpPassword) + "\n";
    // One item with a lead time of 6, the number supplierData() expects in lead_time_i.
    const QString stock = SupplierFiles::line({"Item Number", "Lead Time"}) + "\r\n"
        + SupplierFiles::line({"X1", "6"}) + "\r\n";
    // Clears the accounts of earlier rows first, so that `account` is the one stored.
    Utils::settings->remove("busItems");
    Utils::settings->setValue(QString("busItems/%1/0").arg(account),
                              "Old|Shop Ltd|1 Road|AB1|GB|L0");
    // The address file is written for C111111 whatever `account` is, so a call with C222222 names
    // an account without a file. The first write that fails ends the chain and gives false.
    return TestSupport::writeFile(Utils::cfgFolder + "/edi.cfg", edi)
        && FetchHarness::writeAddresses(
               kSupplier, "C111111",
               {SupplierFiles::addressRow("C111111", "First Ltd", "C111111-L0", "Site 0")})
        && TestSupport::writeFile(FetchHarness::root(kSupplier) + kStock,
                                  SupplierFiles::encode(stock, SupplierFiles::EightBit));
}

void TestConfigUpdate::throttled_data()
{
    QTest::addColumn<bool>("force");
    QTest::newRow("periodic") << false;
    QTest::newRow("forced") << true;
}

void TestConfigUpdate::throttled()
{
    QFETCH(bool, force);
    // Ten seconds is recent enough to hold off both rows: forcing does not lift this limit.
    // Nothing is requested and the stamp is not renewed, so repeated calls cannot push the next
    // check further away.
    const qint64 checked = Utils::now().toSecsSinceEpoch() - 10;
    Utils::settings->setValue("cfg_chk", checked);
    m_cloud->checkFor_cfgUpdates(force);
    QCOMPARE(m_peer.log().size(), 0);
    QCOMPARE(Utils::settings->value("cfg_chk").toLongLong(), checked);
}

// The catalogue is fetched first, and a bad one ends the update: one GET for it, none for the
// other two objects and no FTP command.
void TestConfigUpdate::failedCatalogueStops()
{
    QVERIFY(readySupplier("C111111"));
    // Controller, account and port are all set up as for a supplier fetch that works, so the
    // unchanged command count below comes from the early stop and not from a missing setting.
    Utils::settings->setValue("controller", true);
    Utils::settings->setValue("ftpPort_i", Peers::port(kSupplier));
    // The FTP peer has a log of its own that may hold commands from earlier tests, so the growth
    // is compared and not the size.
    const int commands = FetchHarness::logLines(kSupplier, "commands.log").size();
    // Replaces the good catalogue from init(); the reset after it drops this upload from the log.
    QVERIFY(putFixture(*m_cloud, kCatalogue, "nine.bin"));
    QVERIFY(m_peer.reset());
    m_cloud->checkFor_cfgUpdates(true);
    QCOMPARE(FetchHarness::logLines(kSupplier, "commands.log").size(), commands);
    QCOMPARE(m_cloud->lastMessage(), QString("Invalid data from cloud (too few bytes)"));
    QCOMPARE(gets(kCatalogue), 1);
    QCOMPARE(gets(kConfig), 0);
    QCOMPARE(gets(kUniversal), 0);
    // A failed update leaves the stamp at 0, so the next periodic call is not throttled.
    QCOMPARE(Utils::settings->value("cfg_chk").toLongLong(), 0LL);
}

void TestConfigUpdate::configImport()
{
    // Removed first, so that the value found below must have come from the imported package.
    Utils::settings->remove("ediEnabled");
    m_cloud->checkFor_cfgUpdates();
    QCOMPARE(m_cloud->lastMessage(), QString());
    QCOMPARE(Utils::settings->value("flagYes"), QVariant(true));
    QCOMPARE(Utils::settings->value("flagNo"), QVariant(false));
    QCOMPARE(Utils::settings->value("mode").toString(), QString("maybe"));
    QCOMPARE(Utils::settings->value("ediEnabled"), QVariant(true));
    QCOMPARE(Utils::settings->value("ediRemote").toString(), QString("supplier-host"));
    // The clock moves on between the stamping and this line, hence a few seconds of tolerance.
    QVERIFY(qAbs(Utils::settings->value("cfg_chk").toLongLong() - Utils::now().toSecsSinceEpoch())
            < 5);

    // Unchanged in the store: not imported again, so a local change stays.
    Utils::settings->setValue("flagYes", "local");
    // The first update has just stamped the time, and without this the second would be throttled
    // and send nothing.
    Utils::settings->setValue("cfg_chk", 0);
    m_cloud->checkFor_cfgUpdates();
    // The log still holds both runs. The first fetched the package in full, so a single 304 for it
    // belongs to the second.
    int notModified = 0;
    for (const QJsonValue& e : m_peer.log())
        notModified += StorageTest::loggedPath(e) == "/" + kConfig
            && e.toObject().value("status").toInt() == 304;
    QCOMPARE(notModified, 1);
    QCOMPARE(Utils::settings->value("flagYes").toString(), QString("local"));
}

// currver is major * 10000 + minor * 100 + patch: "1.8.2" gives 10000 + 800 + 2 = 10802. A fourth
// part is ignored, a part that is no number counts as 0 (1.x.2 gives 10002), and fewer than three
// parts give 0 as a whole.
void TestConfigUpdate::universalSettings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("currver");
    QTest::addColumn<bool>("keyKept");
    QTest::newRow("a.b.c") << QByteArray("[General]\ncurrvers=1.8.2\n") << 10802 << true;
    QTest::newRow("four parts") << QByteArray("[General]\ncurrvers=1.8.2.5\n") << 10802 << true;
    QTest::newRow("not a number") << QByteArray("[General]\ncurrvers=1.x.2\n") << 10002 << true;
    QTest::newRow("two parts") << QByteArray("[General]\ncurrvers=1.8\n") << 0 << true;
    // A key with a leading minus removes the setting of that name.
    QTest::newRow("removal") << QByteArray("[General]\ncurrvers=1.8.2\n-doomed=1\n") << 10802
                             << false;
    // With no currvers in the file, the "1.8.2" already in the settings is used.
    QTest::newRow("empty file") << QByteArray() << 10802 << true;
}

void TestConfigUpdate::universalSettings()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, currver);
    QFETCH(bool, keyKept);
    // Both must exist beforehand: the version for the empty file row, and the doomed key so that
    // its removal can be seen.
    Utils::settings->setValue("currvers", "1.8.2");
    Utils::settings->setValue("doomed", "here");
    // This key holds the date of the last download. Without it the request carries no
    // If-Modified-Since and the file comes in full; the date is stored again afterwards.
    Utils::settings->remove("un.ini");
    QVERIFY(putObject(*m_cloud, kUniversal, ini));
    QVERIFY(m_peer.reset());
    m_cloud->downloadUniversalSettings();
    QCOMPARE(lastRequest(m_peer, "GET").value("ifModifiedSince").toString(), QString());
    QCOMPARE(Utils::settings->value("currver").toInt(), currver);
    QCOMPARE(Utils::settings->contains("doomed"), keyKept);
    QCOMPARE(TestSupport::readFile(Utils::appDataFolder + "/un/un.ini"), ini);
    QVERIFY(Utils::settings->value("un.ini").toDateTime().isValid());
}

void TestConfigUpdate::universalNotModified()
{
    Utils::settings->remove("un.ini");
    m_cloud->downloadUniversalSettings();
    QCOMPARE(Utils::settings->value("currver").toInt(), 10802);
    // A value no download here would give: if it is still 99 after the 304, the version was not
    // worked out again.
    Utils::settings->setValue("currver", 99);
    QVERIFY(m_peer.reset());
    m_cloud->downloadUniversalSettings();
    const QJsonObject get = lastRequest(m_peer, "GET");
    QCOMPARE(get.value("status").toInt(), 304);
    QVERIFY(!get.value("ifModifiedSince").toString().isEmpty());
    QCOMPARE(Utils::settings->value("currver").toInt(), 99);
}

void TestConfigUpdate::supplierData_data()
{
    QTest::addColumn<bool>("controller");
    QTest::addColumn<int>("daysSince"); // today − addrChk before the update
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("account"); // C222222 has no address file on the server
    QTest::addColumn<bool>("fetched");
    QTest::addColumn<bool>("advanced");
    // One day since the last fetch is too soon and two are enough. Forcing lifts the wait but not
    // the need to be a controller. A failed fetch leaves addrChk as it was, so the next update
    // tries again.
    QTest::newRow("controller, yesterday") << true << 1 << false << "C111111" << false << false;
    QTest::newRow("controller, yesterday, forced")
        << true << 1 << true << "C111111" << true << true;
    QTest::newRow("controller, two days") << true << 2 << false << "C111111" << true << true;
    QTest::newRow("controller, failed fetch") << true << 2 << false << "C222222" << true << false;
    QTest::newRow("surveyor, forced") << false << 5 << true << "C111111" << false << false;
}

// Delivery addresses on a controller every two days or when forced; the lead time every time.
void TestConfigUpdate::supplierData()
{
    QFETCH(bool, controller);
    QFETCH(int, daysSince);
    QFETCH(bool, force);
    QFETCH(QString, account);
    QFETCH(bool, fetched);
    QFETCH(bool, advanced);
    // The packages in place first, so the run below finds them unchanged and keeps this edi.cfg.
    m_cloud->checkFor_cfgUpdates();
    QCOMPARE(m_cloud->lastMessage(), QString());
    QVERIFY(readySupplier(account));
    Utils::settings->setValue("controller", controller);
    Utils::settings->setValue("ftpPort_i", Peers::port(kSupplier));
    // Clears the lead time, so that the 6 checked below can only come from this run's stock file.
    Utils::settings->remove("leadTime_s");
    Utils::settings->setValue("lead_time_i", 0);
    const qint64 before = today() - daysSince;
    Utils::settings->setValue("addrChk", before);
    // The preparing update above stamped the time, which would throttle the run under test.
    Utils::settings->setValue("cfg_chk", 0);
    const QString addresses = "/Addresses/" + account + ".txt";
    // A missing file is asked for by SIZE only; a present one is downloaded by RETR.
    const QString command =
        QFile::exists(FetchHarness::root(kSupplier) + addresses) ? "RETR" : "SIZE";
    // The FTP log runs on from row to row, so both counts are taken as a baseline just before the
    // update.
    const int asked = FetchHarness::commands(kSupplier, command, addresses);
    const int stock = FetchHarness::commands(kSupplier, "RETR", kStock);

    m_cloud->checkFor_cfgUpdates(force);
    QCOMPARE(FetchHarness::commands(kSupplier, command, addresses) - asked, fetched ? 1 : 0);
    QCOMPARE(Utils::settings->value("addrChk").toLongLong(), advanced ? today() : before);
    QCOMPARE(FetchHarness::commands(kSupplier, "RETR", kStock) - stock, 1);
    QCOMPARE(Utils::settings->value("lead_time_i").toInt(), 6);
    QVERIFY(qAbs(Utils::settings->value("cfg_chk").toLongLong() - Utils::now().toSecsSinceEpoch())
            < 5);
}

QTEST_GUILESS_MAIN(TestConfigUpdate)
#include "tst_config_update.moc"
