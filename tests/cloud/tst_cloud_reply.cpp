/*
 * Reads from and writes to a test storage peer through the cloud client, and checks what a caller
 * sees: the result code, the data buffer and the last message. The replies rows set up a
 * deployment, may arm one fault on the peer, and then make one read. The refusedKeys rows send bad
 * names through several entry points and require the peer's log to stay empty. The peer and the
 * order object live for the whole run, while the deployment is set again before each row.
 */
#include "order/veskorder.h"
#include "tests/cloud/storagetest.h"

#include <QTest>

using CloudTest::Deployment;

// How failed storage replies are worded, and keys that are refused before anything is sent.
class TestCloudReply : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void replies_data();
    void replies();
    void refusedKeys_data();
    void refusedKeys();

private:
    S3Peer m_peer{QStringLiteral("cloud_reply")};
    Deployment m_deployment;
    std::unique_ptr<VeskOrder> m_order;
};

void TestCloudReply::initTestCase()
{
    TestSupport::initApplicationFolders();
    m_order = std::make_unique<VeskOrder>();
    const QString missing = m_peer.prepare();
    // The returned text is the reason for the skip. QSKIP in initTestCase skips all the test
    // functions, so a machine that cannot run the peer reports a skip and not a failure.
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
}

void TestCloudReply::init()
{
    // Qt runs init before each data row, not once per function. refusedKeys depends on this reset:
    // it expects an empty log although replies, which runs earlier, has already sent requests.
    QVERIFY(m_peer.reset());
    m_deployment.use(CloudTest::storageDeployment(m_peer));
}

void TestCloudReply::cleanup()
{
    // Runs after a failed row too, so the "debug" row cannot leave its setting on for refusedKeys,
    // which compares exact messages.
    Utils::settings->remove(QStringLiteral("debug"));
}

void TestCloudReply::replies_data()
{
    QTest::addColumn<QString>("fault"); // armed for the GET; empty: none
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("endpoint"); // empty: the peer's
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("debug");
    QTest::addColumn<int>("result");
    // "x..." means starts with x. An empty text stands for a good read: the fixed body and no last
    // message.
    QTest::addColumn<QString>("message"); // "...x": ends with x

    const QByteArray rec = CloudTest::record;
    QTest::newRow("found") << "" << 0 << "hello.txt"
                           << "" << rec << false << 0 << "";
    QTest::newRow("403")
        << "status" << 403 << "hello.txt"
        << "" << rec << false << 201
        << "Access denied. Check that your device time is correct. It must be within 2 mins of "
           "actual time, and account is correct";
    QTest::newRow("404") << "status" << 404 << "hello.txt"
                         << "" << rec << false << 203
                         << "Failed to find your account or catalogue data in the cloud.";
    QTest::newRow("405")
        << "status" << 405 << "hello.txt"
        << "" << rec << false << 202
        << "Connection not permitted. Check that your device time is correct. It must be within "
           "2 mins of actual time";
    // The result is not the HTTP status: 500 is expected as 401 here, and 403 above as 201. Only
    // the end of the text is compared.
    QTest::newRow("500") << "status" << 500 << "hello.txt"
                         << "" << rec << false << 401 << "..., (401)";
    // No fault is armed, so the peer answers for itself. The outcome must equal that of the armed
    // 404.
    QTest::newRow("missing object")
        << "" << 0 << "nothing.txt"
        << "" << rec << false << 203
        << "Failed to find your account or catalogue data in the cloud.";
    QTest::newRow("wrong secret")
        << "" << 0 << "hello.txt"
        << "" << QByteArray("S3RVER,WRONG,api:test-key") << false << 201
        << "Access denied. Check that your device time is correct. It must be within 2 mins of "
           "actual time, and account is correct";
    // The port is chosen while the table is built, before any row runs, and must still be closed
    // when this row connects.
    QTest::newRow("refused port") << "" << 0 << "hello.txt"
                                  << QStringLiteral("s3.localtest:%1").arg(CloudTest::closedPort())
                                  << rec << false << 1 << "..., (1)";
    // The .invalid top-level domain is reserved and does not resolve, so the row fails at the name
    // lookup.
    QTest::newRow("unknown host") << "" << 0 << "hello.txt"
                                  << "no-such-host.invalid" << rec << false << 3
                                  << "Failed to connect: Do you have an internet connection?";
    QTest::newRow("stall") << "stall" << 0 << "hello.txt"
                           << "" << rec << false << 5
                           << "The cloud storage did not answer in time.";
    QTest::newRow("cut short") << "short" << 0 << "hello.txt"
                               << "" << rec << false << 2
                               << "Cloud data incomplete: the transfer was cut short.";
    // A result of 0 with a message: the transfer itself succeeded, and the text is what tells an
    // empty object from a normal read.
    QTest::newRow("empty body") << "empty" << 0 << "hello.txt"
                                << "" << rec << false << 0 << "Cloud data found but 0 bytes";
    // The same 403 as above, but with debug on the wording changes. The space before the dots is
    // compared too, so a longer number such as 2011 would not match.
    QTest::newRow("debug") << "status" << 403 << "hello.txt"
                           << "" << rec << true << 201 << "replyError 201 ...";
}

void TestCloudReply::replies()
{
    QFETCH(QString, fault);
    QFETCH(int, status);
    QFETCH(QString, key);
    QFETCH(QString, endpoint);
    QFETCH(QByteArray, record);
    QFETCH(bool, debug);
    QFETCH(int, result);
    QFETCH(QString, message);

    // init has already set the default deployment. This one carries the row's own record and, if
    // given, its endpoint.
    QMap<QString, QString> values = CloudTest::storageDeployment(m_peer, record);
    if (!endpoint.isEmpty())
        values.insert(QStringLiteral("cloud/endpoint"), endpoint);
    m_deployment.use(values);
    if (!fault.isEmpty())
        QVERIFY(m_peer.arm(fault, QStringLiteral("GET"), QStringLiteral("hello"), 1,
                           {{QStringLiteral("status"), status}}));
    Utils::settings->setValue(QStringLiteral("debug"), debug);
    // Starts before the client is made, so messages logged while it is built are scanned below as
    // well.
    TestSupport::MessageCapture messages;
    auto cloud = CloudTest::storageCloud(m_order.get());
    // Old content shows that the buffer is really replaced: a failed read must leave it empty, not
    // holding "stale".
    QByteArray data = "stale";
    QCOMPARE(cloud->getCloudData(cloud->connection(), data, key.toUtf8()), result);
    if (message.isEmpty()) {
        QCOMPARE(data, QByteArray("hello cloud\n"));
        QCOMPARE(cloud->lastMessage(), QString());
    } else {
        QCOMPARE(data, QByteArray());
        // For "..., (401)" mid(3) leaves ", (401)", which the last message must end with. For a
        // trailing "..." chopped(3) leaves the required start.
        if (message.startsWith("..."))
            QVERIFY2(cloud->lastMessage().endsWith(message.mid(3)),
                     qPrintable(cloud->lastMessage()));
        else if (message.endsWith("..."))
            QVERIFY2(cloud->lastMessage().startsWith(message.chopped(3)),
                     qPrintable(cloud->lastMessage()));
        else
            QCOMPARE(cloud->lastMessage(), message);
    }
    // The signed query never reaches a text that is shown or logged.
    for (const QString& text : messages.messages() + QStringList{cloud->lastMessage()}) {
        QVERIFY2(!text.contains("Signature=") && !text.contains("AWSAccessKeyId="),
                 qPrintable(text));
    }
}

void TestCloudReply::refusedKeys_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("message");
    const QString invalid = QStringLiteral("Invalid name for cloud storage.");
    QTest::newRow("dot-dot component") << "shop@example.com"
                                       << "a/../b" << invalid;
    QTest::newRow("backslash") << "shop@example.com"
                               << "a\\b" << invalid;
    QTest::newRow("control character") << "shop@example.com"
                                       << "a\nb" << invalid;
    QTest::newRow("empty component") << "shop@example.com"
                                     << "a//b" << invalid;
    QTest::newRow("prefix with a slash") << "shop/x@example.com"
                                         << "enc" << invalid;
    // Joined to "/enc", this has an empty first component, yet the expected text is about the
    // account and not the name.
    QTest::newRow("empty prefix") << ""
                                  << "enc"
                                  << "Your Vesk account has not been set";
}

// Tries the calls that take a bare key first, then those that take the full "account/key". The log
// is checked after each group, because a refusal by the peer would also look like a failure.
void TestCloudReply::refusedKeys()
{
    QFETCH(QString, account);
    QFETCH(QString, key);
    QFETCH(QString, message);
    const QString invalid = QStringLiteral("Invalid name for cloud storage.");

    auto cloud = CloudTest::storageCloud(m_order.get(), account);
    QAmazonConnection* s3 = cloud->connection();
    QByteArray data;
    QCOMPARE(cloud->getCloudData(s3, data, key.toUtf8()), 302);
    QCOMPARE(cloud->lastMessage(), message);
    QVERIFY(!cloud->getCloudFile(s3, key.toUtf8(), QByteArray()));
    QString built;
    QVERIFY(!cloud->makeKey(account, key, built));
    QCOMPARE(m_peer.log().size(), 0);
    // A full key is built by its caller (makeKey); only its own components can be checked.
    if (account.contains('/'))
        return;
    const QString full = account + '/' + key;
    QCOMPARE(cloud->getCloudDataIfModified(s3, data, full.toUtf8(), nullptr), 302);
    QCOMPARE(cloud->lastMessage(), message);
    // The file has to exist beforehand. A refused download must leave "keep" in it, and a refused
    // upload then cannot be put down to a missing source.
    const QString local = Utils::appDataFolder + "/tmp/refused.txt";
    QVERIFY(TestSupport::writeFile(local, "keep"));
    QCOMPARE(cloud->copyFileFromCloud(s3, local, full, nullptr), 302);
    QVERIFY(!cloud->copyLocalToCloud(s3, local, full, nullptr));
    QCOMPARE(TestSupport::readFile(local), QByteArray("keep"));
    // This call gets the key without the account, so the "empty prefix" row is left out: its key
    // "enc" is valid by itself.
    if (message == invalid)
        QVERIFY(!cloud->copyDataToBucket("x", key, "other"));
    QCOMPARE(m_peer.log().size(), 0);
}

QTEST_GUILESS_MAIN(TestCloudReply)
#include "tst_cloud_reply.moc"
