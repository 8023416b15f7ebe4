/*
 * Drives CloudComms::checkForNewZip against a local object store and checks how a catalogue
 * package is fetched, unpacked and swapped in. A result of 1 means a new package is in place, 0
 * that the store has nothing newer, and -1 that the fetch or the unpacking failed. The date stored
 * in the settings and the package folder together decide whether the request is conditional. Each
 * row starts without either, with a fresh CloudComms, and the object's time in the store is set by
 * hand to control what counts as newer.
 */
#include "order/veskorder.h"
#include "tests/cloud/packagetest.h"

#include <QTest>

using CloudTest::Deployment;
using namespace PackageTest;

namespace {
const QString kFixture = QStringLiteral("packages");
const QString kKey = QStringLiteral("0_cfg/V3VeskData.zip");
// Serves as the folder name, the settings key for the stored date and the base name of the zip.
const QString kName = QStringLiteral("V3VeskData");
}

// A catalogue package fetched with If-Modified-Since and swapped in whole.
class TestPackages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void newCatalogue();
    void shortBodies_data();
    void shortBodies();

private:
    QString folder() const { return Utils::appDataFolder + QLatin1Char('/') + kName; }
    S3Peer m_peer{kFixture};
    Deployment m_deployment;
    std::unique_ptr<VeskOrder> m_order;
    // Declared after the order it is built with, so it is destroyed first.
    std::unique_ptr<CloudComms> m_cloud;
};

void TestPackages::initTestCase()
{
    TestSupport::initApplicationFolders();
    m_order = std::make_unique<VeskOrder>();
    // prepare returns a text saying what is missing, empty when the store can be used. Skipping
    // here skips the whole test program instead of failing it.
    const QString missing = m_peer.prepare();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
}

void TestPackages::init()
{
    QVERIFY(m_peer.reset());
    m_deployment.use(CloudTest::storageDeployment(m_peer));
    m_cloud = CloudTest::storageCloud(m_order.get());
    // Folder and date must both go: with both present the next request would be conditional and
    // could be answered 304.
    QVERIFY(Utils::removeDir(folder()));
    Utils::settings->remove(kName);
}

void TestPackages::newCatalogue()
{
    QVERIFY(QDir().mkpath(folder()));
    // The marker is in no package, so its disappearance proves that the folder was replaced and
    // not merged.
    QVERIFY(TestSupport::writeFile(folder() + "/old-marker.txt", "old"));
    QVERIFY(putFixture(*m_cloud, kKey, "catalogue.zip"));
    const QDateTime t0 = objectTime(kFixture, kKey);

    // A fresh device: the folder is there, the date is not, so it downloads.
    QCOMPARE(m_cloud->checkForNewZip("0_cfg", kName), 1);
    QVERIFY(!QFileInfo::exists(folder() + "/old-marker.txt"));
    QCOMPARE(TestSupport::readFile(folder() + "/Products/Blind.csv"),
             QByteArray("width,drop,price\n600,900,120.50\n"));
    QCOMPARE(QFileInfo(folder() + "/tiny.txt").size(), 3);
    QVERIFY(QFileInfo(folder() + "/empty.txt").isFile());
    QCOMPARE(QFileInfo(folder() + "/empty.txt").size(), 0);
    // The download, the staging folder and the set-aside old folder are working names that must
    // not outlive a successful swap.
    QVERIFY(!QFileInfo::exists(folder() + ".zip"));
    QVERIFY(!QFileInfo::exists(folder() + ".part"));
    QVERIFY(!QFileInfo::exists(folder() + ".old"));
    const QByteArray stored = Utils::settings->value(kName, QString()).toString().toLatin1();
    // The date is kept exactly as the store sent it, so it can be returned unchanged as
    // If-Modified-Since.
    QCOMPARE(stored, lastModifiedText(*m_cloud, kKey));

    QCOMPARE(m_cloud->checkForNewZip("0_cfg", kName), 0);
    QCOMPARE(m_cloud->lastMessage(), QString("No new data is available"));
    QJsonObject get = lastRequest(m_peer, "GET");
    QCOMPARE(get.value("ifModifiedSince").toString().toLatin1(), stored);
    QCOMPARE(get.value("status").toInt(), 304);

    // Replaced, and one second later in the store.
    QVERIFY(putFixture(*m_cloud, kKey, "catalogue2.zip"));
    // HTTP dates have a resolution of one second, so an upload within the same second would look
    // unmodified and give 0 instead of 1.
    QVERIFY(setObjectTime(kFixture, kKey, t0.addSecs(1)));
    QCOMPARE(m_cloud->checkForNewZip("0_cfg", kName), 1);
    QVERIFY(QFileInfo::exists(folder() + "/Products/Shutter.ini"));
    QVERIFY(!QFileInfo::exists(folder() + "/tiny.txt"));

    // Without its folder the package comes unconditionally, even when the store's copy is older.
    QVERIFY(setObjectTime(kFixture, kKey, t0.addSecs(-3600)));
    QVERIFY(Utils::removeDir(folder()));
    QCOMPARE(m_cloud->checkForNewZip("0_cfg", kName), 1);
    get = lastRequest(m_peer, "GET");
    // The stored date is still in the settings, yet it must not be sent: with the copy an hour
    // older the store would answer 304 and the folder would stay missing.
    QCOMPARE(get.value("ifModifiedSince").toString(), QString());
    QVERIFY(QFileInfo::exists(folder() + "/Products/Shutter.ini"));
}

void TestPackages::shortBodies_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("keepsZip"); // only a zip that cannot be opened stays
    // Nine bytes fall just below the minimum length and ten just reach it, so the second row gets
    // past the length check and fails on opening the zip.
    QTest::newRow("9 bytes") << "nine.bin"
                             << "Invalid data from cloud (too few bytes)" << false;
    QTest::newRow("10 bytes, no zip")
        << "ten.bin"
        << "Invalid data from the cloud. Try uploading again from Vesk Setup." << true;
}

void TestPackages::shortBodies()
{
    QFETCH(QString, body);
    QFETCH(QString, text);
    QFETCH(bool, keepsZip);
    QVERIFY(putFixture(*m_cloud, kKey, "catalogue.zip"));
    const QDateTime t0 = objectTime(kFixture, kKey);
    // A good package goes in first, so there are contents and a date that the failed update could
    // damage.
    QCOMPARE(m_cloud->checkForNewZip("0_cfg", kName), 1);
    const auto before = snapshot(folder());
    const QVariant date = Utils::settings->value(kName, QString());

    QVERIFY(putFixture(*m_cloud, kKey, body));
    // Without the later time the store could answer "not modified", and the bad body would never
    // be fetched.
    QVERIFY(setObjectTime(kFixture, kKey, t0.addSecs(1)));
    QCOMPARE(m_cloud->checkForNewZip("0_cfg", kName), -1);
    QCOMPARE(m_cloud->lastMessage(), text);
    QCOMPARE(snapshot(folder()), before);
    // An unchanged date keeps the next check asking for the package again.
    QCOMPARE(Utils::settings->value(kName, QString()), date);
    QCOMPARE(QFileInfo::exists(folder() + ".zip"), keepsZip);
}

QTEST_GUILESS_MAIN(TestPackages)
#include "tst_packages.moc"
