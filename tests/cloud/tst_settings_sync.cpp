/*
 * Checks the sync of the settings folder by DCloudComms against an object store peer, with the
 * stored "controller" value deciding the direction. A test seeds cloud objects through m_harness
 * and local files with chosen times, then resets m_peer so that its request log covers only the
 * sync that follows. A fresh object from device() does the sync, and the test compares files,
 * settings, syncResult() and the logged requests. initTestCase() has to build the harness first,
 * because init() fails without it.
 */
#include "order/veskorder.h"
#include "tests/cloud/synctest.h"

#include <QTest>

using CloudTest::Deployment;
using namespace PackageTest;
using namespace SyncTest;

namespace {
const QString kFixture = QStringLiteral("settings_sync");
}

// The shared settings folder on a controller (publishes) and on a surveyor (follows).
class TestSettingsSync : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void controllerUploads_data();
    void controllerUploads();
    void zeroSizeObjects();
    void surveyorFollows_data();
    void surveyorFollows();
    void nothingToTransfer_data();
    void nothingToTransfer();

private:
    std::unique_ptr<DCloudComms> device();
    S3Peer m_peer{kFixture};
    Deployment m_deployment;
    // Declared before m_harness so that it is destroyed after it: storageCloud() is handed the raw
    // pointer.
    std::unique_ptr<VeskOrder> m_order;
    std::unique_ptr<CloudComms> m_harness;
};

void TestSettingsSync::initTestCase()
{
    TestSupport::initApplicationFolders();
    m_order = std::make_unique<VeskOrder>();
    const QString missing = m_peer.prepare();
    // A non-empty text is the reason the peer cannot run here; it skips the tests rather than
    // failing them.
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    m_deployment.use(CloudTest::storageDeployment(m_peer));
    m_harness = CloudTest::storageCloud(m_order.get(), account);
}

void TestSettingsSync::init()
{
    QVERIFY(m_harness);
    clean(kFixture);
    // Leaves the setting absent, the state that the "controller absent" row depends on.
    Utils::settings->remove("controller");
    QVERIFY(m_peer.reset());
}

// Gives each test its own object, so no syncResult() from an earlier sync can satisfy a check. The
// timeout keeps a stalled transfer from holding up the run.
std::unique_ptr<DCloudComms> TestSettingsSync::device()
{
    auto d = std::make_unique<DCloudComms>();
    d->setTransferTimeout(3000);
    return d;
}

void TestSettingsSync::controllerUploads_data()
{
    QTest::addColumn<QVariant>("controller"); // invalid: absent
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("olderCloudCopy");
    QTest::newRow("edited vlo.ini") << QVariant(true) << "vlo.ini" << true;
    QTest::newRow("local-only file") << QVariant(true) << "extra.ini" << false;
    QTest::newRow("local-only file, controller absent") << QVariant() << "extra.ini" << false;
}

void TestSettingsSync::controllerUploads()
{
    QFETCH(QVariant, controller);
    QFETCH(QString, name);
    QFETCH(bool, olderCloudCopy);
    if (controller.isValid())
        Utils::settings->setValue("controller", controller);
    const QDateTime now = wholeSeconds(QDateTime::currentDateTime());
    if (olderCloudCopy) {
        QVERIFY(putObject(*m_harness, cloudKey(name), "[General]\nshade=cloud\n"));
        // The cloud copy is an hour old and the local edit below one minute old, so the local file
        // is newer by 3540 seconds and has to win.
        QVERIFY(setObjectTime(kFixture, cloudKey(name), now.addSecs(-3600)));
    }
    QVERIFY(writeLocal(name, "[General]\nshade=edited\n", now.addSecs(-60)));
    QVERIFY(m_peer.reset());

    auto d = device();
    d->syncSettings();
    QVERIFY2(d->syncResult().startsWith("Last sync: "), qPrintable(d->syncResult()));
    const QStringList puts = requests(m_peer, "PUT");
    QVERIFY(puts.contains(loggedKey(cloudKey(name))));
    // Besides the file itself, a controller has to write the folder's marker object, whose time
    // tells followers that something changed.
    QVERIFY(puts.contains(loggedKey(account + "/mod/st")));
    QCOMPARE(TestSupport::readFile(storePath(kFixture, cloudKey(name))),
             QByteArray("[General]\nshade=edited\n"));
    // Marked as just synced: its time is now, not the old one.
    QVERIFY(QFileInfo(local(name)).lastModified() >= now);
}

// An empty cloud object stands for a deleted file: the local copy goes in both cases, but the
// object itself is deleted only once it is old enough. The two ages, 36 and 34 days, put the limit
// between them.
void TestSettingsSync::zeroSizeObjects()
{
    Utils::settings->setValue("controller", true);
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString& name : {QString("old.txt"), QString("young.txt")}) {
        QVERIFY(putObject(*m_harness, cloudKey(name), QByteArray()));
        // The local copies are 40 days old, older than both empty objects, so neither counts as a
        // newer edit.
        QVERIFY(writeLocal(name, "local copy", now.addDays(-40)));
    }
    QVERIFY(setObjectTime(kFixture, cloudKey("old.txt"), now.addDays(-36)));
    QVERIFY(setObjectTime(kFixture, cloudKey("young.txt"), now.addDays(-34)));
    QVERIFY(m_peer.reset());

    auto d = device();
    QCOMPARE(d->syncS3("/st/", DCloudComms::SyncUpload), 2);
    QVERIFY(!QFileInfo::exists(local("old.txt")));
    QVERIFY(!QFileInfo::exists(local("young.txt")));
    QVERIFY(!objectExists(kFixture, cloudKey("old.txt")));
    QVERIFY(objectExists(kFixture, cloudKey("young.txt")));
    QCOMPARE(requests(m_peer, "DELETE").size(), 1);
}

void TestSettingsSync::surveyorFollows_data()
{
    QTest::addColumn<QVariant>("controller");
    QTest::newRow("stored false") << QVariant(false);
    // An INI-backed QSettings reads a stored bool back as text, so the string has to count as
    // false too.
    QTest::newRow("stored text false") << QVariant("false");
}

void TestSettingsSync::surveyorFollows()
{
    QFETCH(QVariant, controller);
    Utils::settings->setValue("controller", controller);
    // HTTP dates have no fraction of a second, so only a whole-second time can come back equal in
    // the lastModified() comparison below.
    const QDateTime now = wholeSeconds(QDateTime::currentDateTime());
    QVERIFY(writeLocal("vlo.ini", "[General]\nshade=old\n", now.addSecs(-7200)));
    QVERIFY(writeLocal("stray.txt", "only here", now.addSecs(-7200)));
    // Makes the settings object read the file just written behind its back. With "old" now loaded,
    // finding "new" later shows that the sync reloads the object as well as replacing the file.
    Utils::iniSettings->sync();
    QCOMPARE(Utils::iniSettings->value("shade").toString(), QString("old"));
    QVERIFY(putObject(*m_harness, cloudKey("vlo.ini"), "[General]\nshade=new\n"));
    const QDateTime cloudTime = now.addSecs(-3600);
    QVERIFY(setObjectTime(kFixture, cloudKey("vlo.ini"), cloudTime));
    QVERIFY(m_peer.reset());

    auto d = device();
    d->syncSettings();
    QVERIFY2(d->syncResult().startsWith("Last sync: "), qPrintable(d->syncResult()));
    QCOMPARE(TestSupport::readFile(local("vlo.ini")), QByteArray("[General]\nshade=new\n"));
    QCOMPARE(QFileInfo(local("vlo.ini")).lastModified(), cloudTime);
    QCOMPARE(Utils::iniSettings->value("shade").toString(), QString("new"));
    // A follower mirrors the cloud: a file with no object there is removed, not uploaded.
    QVERIFY(!QFileInfo::exists(local("stray.txt")));
    QCOMPARE(requests(m_peer, "PUT").size(), 0);
}

void TestSettingsSync::nothingToTransfer_data()
{
    QTest::addColumn<qint64>("stored"); // the folder's setting; -1: just after the marker
    QTest::addColumn<bool>("lists");
    QTest::newRow("st = 0 lists without a HEAD") << 0LL << true;
    QTest::newRow("marker not newer: no listing") << -1LL << false;
}

void TestSettingsSync::nothingToTransfer()
{
    QFETCH(qint64, stored);
    QFETCH(bool, lists);
    Utils::settings->setValue("controller", false);
    const QDateTime now = wholeSeconds(QDateTime::currentDateTime());
    const QByteArray content = "[General]\nshade=same\n";
    QVERIFY(putObject(*m_harness, cloudKey("vlo.ini"), content));
    QVERIFY(putObject(*m_harness, account + "/mod/st", QByteArray()));
    QVERIFY(setObjectTime(kFixture, account + "/mod/st", now.addSecs(-600)));
    // Same content, times either way: nothing moves.
    QVERIFY(writeLocal("vlo.ini", content, now.addSecs(-7200)));
    Utils::settings->setValue("inimd5", getmd5(local("vlo.ini")));
    // For -1 the stored time is 300 seconds ago, later than the marker's 600 seconds ago, so one
    // HEAD of the marker settles it. A stored 0 skips the HEAD and goes straight to the listing.
    Utils::settings->setValue("st", stored < 0 ? now.addSecs(-300).toSecsSinceEpoch() : stored);
    QVERIFY(m_peer.reset());

    auto d = device();
    QCOMPARE(d->syncS3("st", DCloudComms::SyncRemoveLocal), 0);
    QVERIFY(d->syncResult().startsWith("Last sync: "));
    QCOMPARE(requests(m_peer, "HEAD").size(), stored == 0 ? 0 : 1);
    // The only GET allowed is the listing itself. The cloud object was stored just now and the
    // local file is two hours old, yet equal content must keep it from being fetched.
    QCOMPARE(requests(m_peer, "GET"), lists ? QStringList{"/"} : QStringList());
    QCOMPARE(requests(m_peer, "PUT").size(), 0);
}

QTEST_GUILESS_MAIN(TestSettingsSync)
#include "tst_settings_sync.moc"
