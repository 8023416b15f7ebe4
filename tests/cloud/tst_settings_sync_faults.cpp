/*
 * Puts the settings sync through failures: an unreachable host, a refused listing, an unusable
 * account or credential, a broken download and a name that cannot be a local file. Each test
 * starts from the follower set-up made by init(), spoils one thing, then checks the text of
 * syncResult(), the -1 from syncS3() or the files left behind. The stored "st" time is what makes
 * a retry happen, so it may move forward only after a complete sync.
 */
#include "order/veskorder.h"
#include "tests/cloud/synctest.h"

#include <QTest>

using CloudTest::Deployment;
using namespace PackageTest;
using namespace SyncTest;

namespace {
const QString kFixture = QStringLiteral("settings_sync_faults");
}

// What a failed or refused sync shows, and that it is tried again.
class TestSettingsSyncFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void noConnection();
    void listingFails();
    void noAccount_data();
    void noAccount();
    void downloadCutShort();
    void unusableListedName();
    void undecipherableCredential();

private:
    std::unique_ptr<DCloudComms> device();
    S3Peer m_peer{kFixture};
    Deployment m_deployment;
    std::unique_ptr<VeskOrder> m_order;
    std::unique_ptr<CloudComms> m_harness;
};

void TestSettingsSyncFaults::initTestCase()
{
    TestSupport::initApplicationFolders();
    m_order = std::make_unique<VeskOrder>();
    const QString missing = m_peer.prepare();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    m_deployment.use(CloudTest::storageDeployment(m_peer));
    m_harness = CloudTest::storageCloud(m_order.get(), account);
}

// Restores a valid account, no stored credential and the follower role, because noAccount() and
// undecipherableCredential() overwrite these settings and would otherwise spoil the tests after
// them.
void TestSettingsSyncFaults::init()
{
    QVERIFY(m_harness);
    clean(kFixture);
    Utils::settings->setValue("regem_s", account);
    Utils::settings->remove("allweddi");
    Utils::settings->setValue("controller", false);
    QVERIFY(m_peer.reset());
}

std::unique_ptr<DCloudComms> TestSettingsSyncFaults::device()
{
    auto d = std::make_unique<DCloudComms>();
    d->setTransferTimeout(3000);
    return d;
}

void TestSettingsSyncFaults::noConnection()
{
    auto d = device();
    // Kept so that the same object can be pointed back at the peer: the second half shows that a
    // failed connection leaves nothing behind that blocks the next sync.
    const QByteArray host = d->connection()->host;
    d->connection()->host = "nowhere.invalid:1";
    d->syncSettings();
    QCOMPARE(d->syncResult(), QString("Failed to connect: No internet connection?"));
    QCOMPARE(d->syncS3("/st/", DCloudComms::SyncRemoveLocal), -1);
    // A missing value also reads as 0, so this holds whether "st" was never written or was written
    // as zero.
    QCOMPARE(Utils::settings->value("st").toLongLong(), 0LL);

    d->connection()->host = host;
    d->syncSettings();
    QVERIFY2(d->syncResult().startsWith("Last sync: "), qPrintable(d->syncResult()));
    QVERIFY(Utils::settings->value("st").toLongLong() > 0);
}

void TestSettingsSyncFaults::listingFails()
{
    // Has to exist before the sync so that it catches what is logged during it.
    TestSupport::MessageCapture messages;
    QVERIFY(m_peer.arm("status", "GET", "list-type", 1, QJsonObject{{"status", 500}}));
    auto d = device();
    QCOMPARE(d->syncS3("/st/", DCloudComms::SyncRemoveLocal), -1);
    QVERIFY(!d->syncResult().isEmpty());
    QVERIFY(!d->syncResult().startsWith("Last sync"));
    // These are query parameters of a signed request. An error text that quotes the whole URL
    // would put them on screen and in the log, so both places are searched.
    for (const QString& secret : {QString("Signature="), QString("AWSAccessKeyId=")}) {
        QVERIFY(!d->syncResult().contains(secret));
        QVERIFY(!messages.contains(secret));
    }
}

void TestSettingsSyncFaults::noAccount_data()
{
    QTest::addColumn<QString>("account");
    QTest::newRow("empty") << "";
    // The account is the first part of every key used here, so one with slashes and a parent step
    // would lead to another prefix.
    QTest::newRow("not a plain name") << "shop/../other";
}

void TestSettingsSyncFaults::noAccount()
{
    // Hides the account constant of the same name used by the other tests; in this function it is
    // the row's value.
    QFETCH(QString, account);
    Utils::settings->setValue("regem_s", account);
    const QDateTime then = wholeSeconds(QDateTime::currentDateTime().addSecs(-60));
    QVERIFY(writeLocal("vlo.ini", "[General]\nkeep=1\n", then));
    QVERIFY(m_peer.reset());
    auto d = device();
    d->syncSettings();
    QCOMPARE(d->syncResult(), QString("Your Vesk account has not been set"));
    QCOMPARE(d->syncS3("/st/", DCloudComms::SyncRemoveLocal), -1);
    // The account has to be refused before any request goes out, not after the store rejects it.
    QCOMPARE(m_peer.log().size(), 0);
    QCOMPARE(TestSupport::readFile(local("vlo.ini")), QByteArray("[General]\nkeep=1\n"));
}

// The marker is 600 seconds old and the last sync 1800, so the folder is due, and the cloud file,
// at 3600 seconds, is newer than the local one at 7200. The first download is cut short, and the
// second sync has to repeat it.
void TestSettingsSyncFaults::downloadCutShort()
{
    const QDateTime now = wholeSeconds(QDateTime::currentDateTime());
    const QByteArray old = "[General]\nshade=old\n";
    QVERIFY(writeLocal("vlo.ini", old, now.addSecs(-7200)));
    Utils::settings->setValue("inimd5", getmd5(local("vlo.ini")));
    const qint64 synced = now.addSecs(-1800).toSecsSinceEpoch();
    Utils::settings->setValue("st", synced);
    QVERIFY(putObject(*m_harness, cloudKey("vlo.ini"), "[General]\nshade=new\n"));
    QVERIFY(setObjectTime(kFixture, cloudKey("vlo.ini"), now.addSecs(-3600)));
    QVERIFY(putObject(*m_harness, account + "/mod/st", QByteArray()));
    QVERIFY(setObjectTime(kFixture, account + "/mod/st", now.addSecs(-600)));
    QVERIFY(m_peer.arm("short", "GET", "vlo\\.ini"));

    auto d = device();
    d->syncSettings();
    // The old file has to survive whole, so the partial data must not be written over it.
    QCOMPARE(TestSupport::readFile(local("vlo.ini")), old);
    // Moving "st" past the marker here would make the next sync see nothing newer and leave the
    // old file in place for good.
    QCOMPARE(Utils::settings->value("st").toLongLong(), synced);

    // No new marker: the folder is still due, so the file comes now.
    d->syncSettings();
    QCOMPARE(TestSupport::readFile(local("vlo.ini")), QByteArray("[General]\nshade=new\n"));
    QVERIFY(Utils::settings->value("st").toLongLong() > synced);
}

void TestSettingsSyncFaults::unusableListedName()
{
    TestSupport::MessageCapture messages;
    QVERIFY(putObject(*m_harness, cloudKey("a\\b"), "hostile"));
    QVERIFY(putObject(*m_harness, cloudKey("good.ini"), "fine"));
    QVERIFY(m_peer.reset());
    auto d = device();
    // Only good.ini counts: one bad name is passed over without failing the whole folder.
    QCOMPARE(d->syncS3("/st/", DCloudComms::SyncRemoveLocal), 1);
    QCOMPARE(names(Utils::appDataFolder + "/st"), QStringList{"good.ini"});
    QVERIFY(!names(Utils::appDataFolder).contains("st\\a"));
    QCOMPARE(requests(m_peer, "GET").size(), 2); // the listing and good.ini
    QVERIFY(messages.contains("a\\b"));
}

// With a credential that cannot be deciphered connection() is null, and both sync calls still have
// to report the failure rather than use it, without sending a request.
void TestSettingsSyncFaults::undecipherableCredential()
{
    Utils::settings->setValue("allweddi", QByteArray("not a cipher text"));
    auto d = device();
    QVERIFY(!d->connection());
    d->syncSettings();
    QVERIFY2(d->syncResult().startsWith("Security file decrypt failure: "),
             qPrintable(d->syncResult()));
    QCOMPARE(d->syncS3("/st/", DCloudComms::SyncRemoveLocal), -1);
    QCOMPARE(m_peer.log().size(), 0);
}

QTEST_GUILESS_MAIN(TestSettingsSyncFaults)
#include "tst_settings_sync_faults.moc"
