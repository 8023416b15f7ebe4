/*
 * Runs single uploads, fetches and lookups against a local object store peer and checks the return
 * codes, the bytes on both sides, the messages and the requests the peer logged. Before each test
 * function and each data row, init() resets the peer, installs deployment values that point at it
 * and then builds a new CloudComms, in that order. The tests rely on this when they read the first
 * log entry or count requests, because the log then holds only their own traffic.
 */
#include "order/veskorder.h"
#include "tests/cloud/storagetest.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonObject>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using CloudTest::Deployment;

// The small transfer operations against the object store.
class TestCloudObjects : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void emptyObject();
    void prefixes_data();
    void prefixes();
    void notModified_data();
    void notModified();
    void fetchIntoFileFails_data();
    void fetchIntoFileFails();
    void upload_data();
    void upload();
    void changeMarker();
    void codesBucket();
    void md5_data();
    void md5();

private:
    int puts() const;
    S3Peer m_peer{QStringLiteral("cloud_objects")};
    Deployment m_deployment;
    std::unique_ptr<VeskOrder> m_order;
    // Declared last and so destroyed first, before the order it was given and the peer it talks
    // to.
    std::unique_ptr<CloudComms> m_cloud;
};

void TestCloudObjects::initTestCase()
{
    TestSupport::initApplicationFolders();
    m_order = std::make_unique<VeskOrder>();
    const QString missing = m_peer.prepare();
    // A non-empty text from prepare() says what is lacking. Skipping in initTestCase() skips the
    // whole class instead of failing it on a machine without the object store.
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
}

void TestCloudObjects::init()
{
    QVERIFY(m_peer.reset());
    m_deployment.use(CloudTest::storageDeployment(m_peer));
    m_cloud = CloudTest::storageCloud(m_order.get());
}

// Counts over the whole peer log, which gives a count for the current row only because init()
// resets the peer. Each comparison adds 0 or 1.
int TestCloudObjects::puts() const
{
    int n = 0;
    for (const QJsonValue& entry : m_peer.log())
        n += entry.toObject().value("method").toString() == QLatin1String("PUT");
    return n;
}

void TestCloudObjects::emptyObject()
{
    // An empty object is a state others read (a disabled account), not a failure.
    QCOMPARE(m_peer.seed(QStringLiteral("shop@example.com/empty"), 1), 1);
    // Starts with content, so the check below proves that a zero-byte fetch empties the buffer
    // instead of leaving it untouched.
    QByteArray data = "stale";
    // The seeded name gets a five-digit index, hence empty00000 for a count of one. The result is
    // 0 as for a normal fetch, where a missing object gives 203, so callers learn of the emptiness
    // from the data or the message.
    QCOMPARE(m_cloud->getCloudData(m_cloud->connection(), data, "empty00000"), 0);
    QCOMPARE(data, QByteArray());
    QCOMPARE(m_cloud->lastMessage(), QString("Cloud data found but 0 bytes"));
}

void TestCloudObjects::prefixes_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("prefix"); // null: the account's
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("write");
    QTest::newRow("non-ASCII account") << "ünï@example.com" << QString() << "enc" << true;
    // Sent raw, the question mark would start a query and the hash a fragment, and the key would
    // be cut off there. The round trip works only if they are encoded.
    QTest::newRow("plus, query and fragment characters")
        << "sh+op?#1@example.com" << QString() << "st/vlo.ini" << true;
    // Nothing is written in this row: the expected content is what the peer already holds after
    // its reset.
    QTest::newRow("shared packages prefix") << "shop@example.com"
                                            << "0_cfg"
                                            << "un.ini" << false;
}

void TestCloudObjects::prefixes()
{
    QFETCH(QString, account);
    QFETCH(QString, prefix);
    QFETCH(QString, key);
    QFETCH(bool, write);

    // Replaces the object from init() with one for the row's account. The connection has to be
    // fetched afterwards, from the new object.
    m_cloud = CloudTest::storageCloud(m_order.get(), account);
    QAmazonConnection* s3 = m_cloud->connection();
    QByteArray expected = "[General]\nshared=1\n";
    if (write) {
        expected = "written as " + account.toUtf8();
        const QString local = Utils::appDataFolder + "/tmp/upload.txt";
        QVERIFY(TestSupport::writeFile(local, expected));
        // The upload takes the full key including the account, while getCloudData() below takes
        // the key without it and puts the prefix in front itself. The two agree only if both build
        // the same path.
        QVERIFY2(m_cloud->copyLocalToCloud(s3, local, account + '/' + key, nullptr),
                 qPrintable(m_cloud->lastMessage()));
    }
    QByteArray data;
    QCOMPARE(m_cloud->getCloudData(s3, data, key.toUtf8(), prefix), 0);
    QCOMPARE(data, expected);
    // The account's own prefix stays in force for other calls.
    QCOMPARE(m_cloud->getCloudData(s3, data, "never-there"), 203);
    // The failed lookup just above is the newest entry, and its path shows which prefix was used.
    const QString logged = StorageTest::loggedPath(m_peer.log().last());
    QCOMPARE(logged,
             "/" + QString::fromLatin1(QAmazonConnection::encodeKey(account + "/never-there")));
}

void TestCloudObjects::notModified_data()
{
    QTest::addColumn<bool>("byTag");
    QTest::newRow("by date") << false;
    QTest::newRow("by entity tag") << true;
}

void TestCloudObjects::notModified()
{
    QFETCH(bool, byTag);
    QAmazonConnection* s3 = m_cloud->connection();
    const QString local = Utils::appDataFolder + "/tmp/hello.txt";
    QFile::remove(local);
    const QString key = QStringLiteral("shop@example.com/hello.txt");

    // An invalid date sets no usable condition, so the first copy fetches the body. The call then
    // writes the object's date back into the variable, ready for the second copy.
    QVariant condition{QDateTime()};
    QCOMPARE(m_cloud->copyFileFromCloud(s3, local, key, &condition), 0);
    QCOMPARE(TestSupport::readFile(local), QByteArray("hello cloud\n"));
    QVERIFY(condition.toDateTime().isValid());
    // The type held by the variant decides which header is sent: a byte array goes out as
    // If-None-Match, a date as If-Modified-Since. The check on the logged request at the end
    // depends on this.
    if (byTag) {
        QNetworkReply* reply = s3->getReply("bk", key.toUtf8(), nullptr);
        condition = QVariant(reply->rawHeader("ETag"));
        QVERIFY(!condition.toByteArray().isEmpty());
    }

    // A date three days back makes any rewrite of the local file visible, even one with identical
    // content.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
    QFile file(local);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    file.close();
    QByteArray data;
    // Leaves an error text behind on purpose, so that the empty message after the 304 below shows
    // it was cleared and not merely never set.
    QCOMPARE(m_cloud->getCloudData(s3, data, "missing"), 203);
    QVERIFY(!m_cloud->lastMessage().isEmpty());

    QCOMPARE(m_cloud->copyFileFromCloud(s3, local, key, &condition), 304);
    QCOMPARE(m_cloud->lastMessage(), QString());
    QCOMPARE(TestSupport::readFile(local), QByteArray("hello cloud\n"));
    // Compared in whole seconds, so a file system that keeps coarser times than QDateTime does not
    // upset the check.
    QCOMPARE(QFileInfo(local).lastModified().toUTC().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    const QJsonObject sent = m_peer.log().last().toObject();
    QVERIFY(!sent.value(byTag ? "ifNoneMatch" : "ifModifiedSince").toString().isEmpty());
}

void TestCloudObjects::fetchIntoFileFails_data()
{
    QTest::addColumn<QString>("fault"); // armed for the GET; empty: none
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("missingFolder");
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("logged");

    // A truncated body gives 2, a missing object 203, and both local failures below, opening and
    // writing, give 1. The log line is what separates those last two.
    QTest::newRow("cut short") << "short"
                               << "shop@example.com/big.bin" << false << false << 2
                               << "Failed to get shop@example.com/big.bin Cloud data incomplete";
    QTest::newRow("missing object") << ""
                                    << "shop@example.com/nothing" << false << false << 203
                                    << "Failed to get shop@example.com/nothing Failed to find";
    QTest::newRow("folder missing")
        << ""
        << "shop@example.com/big.bin" << true << false << 1 << "Failed to open  file";
    QTest::newRow("write fails") << ""
                                 << "shop@example.com/big.bin" << false << true << 1
                                 << "Failed to write received file";
}

void TestCloudObjects::fetchIntoFileFails()
{
    QFETCH(QString, fault);
    QFETCH(QString, key);
    QFETCH(bool, missingFolder);
    QFETCH(bool, diskFull);
    QFETCH(int, result);
    QFETCH(QString, logged);

    QAmazonConnection* s3 = m_cloud->connection();
    // The 4000 bytes exceed the 1024-byte limit set below, so the disk-full row is sure to hit it
    // while writing.
    QVERIFY(m_cloud->copyDataToBucket(QByteArray(4000, 'n'), "shop@example.com/big.bin", "bk"));
    const QString local = Utils::appDataFolder + (missingFolder ? "/gone/vlo.ini" : "/tmp/vlo.ini");
    // Every failing row with a folder must leave this text whole, so a fetch may not truncate the
    // target before the new content is complete.
    const QByteArray old = "[General]\nkeep=this whole file\n";
    if (!missingFolder)
        QVERIFY(TestSupport::writeFile(local, old));
    if (!fault.isEmpty())
        QVERIFY(m_peer.arm(fault, "GET", "big", 1));

    TestSupport::MessageCapture messages;
    // The limit applies to the whole process, so the old value is kept here to be put back right
    // after the call.
    rlimit saved{};
    if (diskFull) {
        // Writes past 1 KiB fail as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        // SIGXFSZ is ignored above because its default action would end the process; ignored, the
        // write returns an error that the code under test can handle.
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        // Only the soft limit is lowered. With the hard limit unchanged, an ordinary process may
        // raise it again.
        small.rlim_cur = 1024;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    const int got = m_cloud->copyFileFromCloud(s3, local, key, nullptr);
    // Comes before the checks, since a failing QCOMPARE returns from the function and would leave
    // the limit on for the rows that follow.
    if (diskFull)
        setrlimit(RLIMIT_FSIZE, &saved);
    QCOMPARE(got, result);
    QVERIFY2(!messages.messages().filter(logged).isEmpty(),
             qPrintable(messages.messages().join('\n')));
    if (missingFolder)
        QVERIFY(!QFileInfo::exists(local));
    else
        QCOMPARE(TestSupport::readFile(local), old);
}

void TestCloudObjects::upload_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("sent");
    QTest::newRow("file with content") << QByteArray("order file\n") << true;
    QTest::newRow("zero-byte file") << QByteArray() << false;
}

void TestCloudObjects::upload()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, sent);

    const QString local = Utils::appDataFolder + "/tmp/Q1.vesk";
    QVERIFY(TestSupport::writeFile(local, content));
    QString tag = QStringLiteral("ordsave");
    TestSupport::MessageCapture messages;
    // True is expected for the zero-byte file as well, so the return value does not tell whether
    // anything was uploaded. The PUT count on the next line does.
    QVERIFY(m_cloud->copyLocalToCloud(m_cloud->connection(), local, "shop@example.com/jbs/Q1.vesk",
                                      &tag));
    QCOMPARE(puts(), sent ? 1 : 0);
    // The file that was sent stays on disk, whereas the empty one is deleted locally.
    QCOMPARE(QFileInfo::exists(local), sent);
    if (!sent) {
        QVERIFY(messages.contains(" Not uploading zero length file " + local));
        return;
    }
    QByteArray data;
    QCOMPARE(m_cloud->getCloudData(m_cloud->connection(), data, "jbs/Q1.vesk"), 0);
    QCOMPARE(data, content);
    // The PUT is the first request since the reset, and it must carry no access-control header.
    QCOMPARE(m_peer.log().first().toObject().value("acl").toString(), QString());
}

void TestCloudObjects::changeMarker()
{
    // The slashes around the name are dropped and the marker becomes mod/st under the account,
    // with the at sign encoded as %40 in the path.
    m_cloud->setS3ChangeIndication(QStringLiteral("/st/"));
    QCOMPARE(puts(), 1);
    QCOMPARE(StorageTest::loggedPath(m_peer.log().first()), QString("/shop%40example.com/mod/st"));
    QVERIFY(m_cloud->connection()->getModified("bk", "shop@example.com/mod/st").isValid());
}

void TestCloudObjects::codesBucket()
{
    // The key is used as given, without the account in front, and the bucket name appears in the
    // host instead of the path, as the two log checks show.
    QVERIFY(m_cloud->copyDataToBucket("7,bob,shop@example.com", "123456", "other"));
    QCOMPARE(StorageTest::loggedPath(m_peer.log().first()), QString("/123456"));
    QCOMPARE(m_peer.log().first().toObject().value("host").toString(),
             "other." + m_peer.endpoint());
    QCOMPARE(m_cloud->connection()->getReply("other", "123456", nullptr)->readAll(),
             QByteArray("7,bob,shop@example.com"));
}

void TestCloudObjects::md5_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("file") << true;
    QTest::newRow("missing file") << false;
}

void TestCloudObjects::md5()
{
    QFETCH(bool, exists);
    const QString path = Utils::appDataFolder + "/tmp/md5.txt";
    // Both rows use the same path, so without this the file from the first row would still exist
    // in the missing-file row.
    QFile::remove(path);
    if (exists)
        QVERIFY(TestSupport::writeFile(path, "The quick brown fox"));
    TestSupport::MessageCapture messages;
    // A file that cannot be opened gives an empty result and a log line, not the digest of empty
    // input.
    QCOMPARE(getmd5(path), exists ? QByteArray("a2004f37730b9445670a738fa0fc9ee5") : QByteArray());
    QCOMPARE(messages.contains("getmd5: Failed to open  " + path), !exists);
}

QTEST_GUILESS_MAIN(TestCloudObjects)
#include "tst_cloud_objects.moc"
