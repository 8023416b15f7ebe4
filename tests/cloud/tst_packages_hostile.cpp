/*
 * Offers the catalogue update a series of packages that must be refused: entry names leading out
 * of the folder, a link, exceeded limits, damaged data and a file that blocks a folder. One good
 * catalogue is installed in initTestCase and serves all rows, since there is no init to rebuild
 * it. Each row uploads its package with a later time, runs the check twice and compares the
 * catalogue, the stored date and the surrounding folders with their state before.
 */
#include "order/veskorder.h"
#include "tests/cloud/packagetest.h"

#include <QTest>

using CloudTest::Deployment;
using namespace PackageTest;

namespace {
const QString kFixture = QStringLiteral("packages_hostile");
const QString kKey = QStringLiteral("0_cfg/V3VeskData.zip");
const QString kName = QStringLiteral("V3VeskData");
const QString kInvalid =
    QStringLiteral("Invalid data from the cloud. Try uploading again from Vesk Setup.");
}

// Packages anyone with the shared credential could have written: each one is refused whole,
// the catalogue in place stays as it was, and the next check tries again.
class TestPackagesHostile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void refused_data();
    void refused();

private:
    QString folder() const { return Utils::appDataFolder + QLatin1Char('/') + kName; }
    S3Peer m_peer{kFixture};
    Deployment m_deployment;
    std::unique_ptr<VeskOrder> m_order;
    std::unique_ptr<CloudComms> m_cloud;
    // Time of the newest upload. It is carried from row to row and only moves forward, so each
    // package is newer than the installed one.
    QDateTime m_time;
};

void TestPackagesHostile::initTestCase()
{
    TestSupport::initApplicationFolders();
    m_order = std::make_unique<VeskOrder>();
    const QString missing = m_peer.prepare();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    m_deployment.use(CloudTest::storageDeployment(m_peer));
    m_cloud = CloudTest::storageCloud(m_order.get());
    QVERIFY(putFixture(*m_cloud, kKey, "catalogue.zip"));
    m_time = objectTime(kFixture, kKey);
    // Later rows compare against this installation, so a failure here stops the run before they
    // start.
    QCOMPARE(m_cloud->checkForNewZip("0_cfg", kName), 1);
}

void TestPackagesHostile::refused_data()
{
    QTest::addColumn<QString>("zip");
    QTest::addColumn<QString>("text"); // a prefix for texts that end in a path
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<int>("maxEntries");
    QTest::addColumn<bool>("keepsZip");
    const qint64 bytes = 512LL * 1024 * 1024;
    // The position in this list selects the fixture: "../evil" is name0.zip and "a/./b" is
    // name5.zip. Reordering the names would attach the wrong label to a package.
    const QStringList names{"../evil", "/abs", "a/../../b", "C:/x", "a\\b", "a/./b"};
    for (int i = 0; i < names.size(); ++i) {
        QTest::newRow(qPrintable(names.at(i)))
            << QString("name%1.zip").arg(i) << kInvalid << bytes << 20000 << false;
    }
    QTest::newRow("symlink") << "symlink.zip" << kInvalid << bytes << 20000 << false;
    // The caps are lowered to 1000 bytes and 3 entries for these two rows, so small fixtures can
    // exceed them.
    QTest::newRow("over the byte cap") << "bigbytes.zip" << kInvalid << 1000LL << 20000 << false;
    QTest::newRow("over the entry cap") << "manyentries.zip" << kInvalid << bytes << 3 << false;
    QTest::newRow("bad checksum") << "badcrc.zip" << kInvalid << bytes << 20000 << false;
    QTest::newRow("file in a folder's way")
        << "blocked.zip"
        << "Failed to create local data: " << bytes << 20000 << false;
    // Only a zip that cannot be opened stays, as it came.
    QTest::newRow("truncated") << "truncated.zip" << kInvalid << bytes << 20000 << true;
    QTest::newRow("9 bytes") << "nine.bin"
                             << "Invalid data from cloud (too few bytes)" << bytes << 20000
                             << false;
    QTest::newRow("10 bytes") << "ten.bin" << kInvalid << bytes << 20000 << true;
}

void TestPackagesHostile::refused()
{
    QFETCH(QString, zip);
    QFETCH(QString, text);
    QFETCH(qint64, maxBytes);
    QFETCH(int, maxEntries);
    QFETCH(bool, keepsZip);
    QVERIFY(m_cloud);
    m_cloud->setUnzipLimits(maxBytes, maxEntries);
    QVERIFY(putFixture(*m_cloud, kKey, zip));
    m_time = m_time.addSecs(1);
    QVERIFY(setObjectTime(kFixture, kKey, m_time));
    // Rows that keep their zip leave it behind; it has to go before the folder listing is taken,
    // or the expected list would contain it twice.
    QFile::remove(folder() + ".zip");

    const QString parent = Utils::appDataFolder;
    const QStringList parentBefore = names(parent);
    // One level further up is listed as well, to catch an entry that climbs out of the data folder
    // itself.
    const QStringList rootBefore = names(QFileInfo(parent).absolutePath());
    const auto before = snapshot(folder());
    const QVariant date = Utils::settings->value(kName, QString());
    // Guards the later comparisons: two empty snapshots would also be equal.
    QVERIFY(before.contains("Products/Blind.csv"));

    // Has to exist before the first check, so that everything logged during both attempts is
    // captured.
    TestSupport::MessageCapture messages;
    // The second attempt shows that the first refusal left nothing that changes the outcome, such
    // as a stored date or a half-unpacked folder.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Clears the way for lastRequest to see this attempt's request. It runs after the upload,
        // so it relies on reset leaving stored objects alone.
        QVERIFY(m_peer.reset());
        QCOMPARE(m_cloud->checkForNewZip("0_cfg", kName), -1);
        QVERIFY2(m_cloud->lastMessage().startsWith(text), qPrintable(m_cloud->lastMessage()));
        // Fetched whole again, not answered "not modified".
        QCOMPARE(lastRequest(m_peer, "GET").value("status").toInt(), 200);
        QCOMPARE(snapshot(folder()), before);
        QCOMPARE(Utils::settings->value(kName, QString()), date);
        QStringList expected = parentBefore;
        if (keepsZip) {
            expected << kName + ".zip";
            // The listing is compared in order, so the added name must be sorted into its place.
            expected.sort();
        }
        QCOMPARE(names(parent), expected);
        QCOMPARE(names(QFileInfo(parent).absolutePath()), rootBefore);
    }
    // These are parts of a signed request address and must not reach the log, even when the update
    // fails.
    QVERIFY(!messages.contains("Signature="));
    QVERIFY(!messages.contains("AWSAccessKeyId="));
    // The same CloudComms serves all rows, so the wide limits are put back after a row that
    // lowered them.
    m_cloud->setUnzipLimits(512LL * 1024 * 1024, 20000);
}

QTEST_GUILESS_MAIN(TestPackagesHostile)
#include "tst_packages_hostile.moc"
