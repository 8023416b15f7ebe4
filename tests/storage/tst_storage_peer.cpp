/*
 * Sends object requests through QAmazonConnection (store, fetch, ask for the time, copy, remove)
 * to the local S3Peer and checks both the replies and the requests in the peer's log. init() puts
 * back the clock, the peer and the connection before a test, because refusedSignature() shifts the
 * clock and other tests read the log by position. The calls return when their reply has finished,
 * so the tests look at error() and the body at once. Replies are deleted later by the event loop,
 * and the last test checks how long they stay usable.
 */
#include "foundation/utils.h"
#include "storage/qamazonconnection.h"
#include "tests/storage/s3peer.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

// Object requests against the local storage peer, which checks every signature strictly.
class TestStoragePeer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void putThenGet_data();
    void putThenGet();
    void modifiedTimeAndCondition();
    void missingObject();
    void copyAndRemove();
    void refusedSignature_data();
    void refusedSignature();
    void keysReachTheirObject_data();
    void keysReachTheirObject();
    void repliesLiveUntilTheLoop();

private:
    QAmazonConnection* connection();
    S3Peer m_peer{QStringLiteral("s3_peer")};
    std::unique_ptr<QAmazonConnection> m_connection;
};

void TestStoragePeer::initTestCase()
{
    const QString missing = m_peer.prepare();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
}

void TestStoragePeer::init()
{
    // Takes back the clock that refusedSignature() sets. If it stayed 300 s behind, the peer would
    // refuse the requests of the tests that follow.
    Utils::setNow(QDateTime());
    QVERIFY(m_peer.reset());
    m_connection = std::make_unique<QAmazonConnection>("Vesk", "S3RVER", "S3RVER");
}

QAmazonConnection* TestStoragePeer::connection()
{
    return m_connection.get();
}

void TestStoragePeer::putThenGet_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("publicRead");
    QTest::newRow("text") << QByteArray("[General]\nrooms=Hall\n") << false;
    QTest::newRow("empty object") << QByteArray() << false;
    // The explicit length of 6 is needed because the data starts with a zero byte, which would
    // otherwise end the string at once.
    QTest::newRow("bytes, public") << QByteArray("\x00\xff\r\n\xc3\xa9", 6) << true;
}

void TestStoragePeer::putThenGet()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, publicRead);
    // The row name becomes part of the key, so the rows do not overwrite each other. "empty
    // object" and "bytes, public" also bring a blank and a comma into the signed path.
    const QString key = QStringLiteral("put/") + QLatin1String(QTest::currentDataTag());
    QNetworkReply* put = connection()->putDataToFile(key, QStringLiteral("bk"), data, publicRead);
    QCOMPARE(put->error(), QNetworkReply::NoError);
    QNetworkReply* get = connection()->getReply("bk", key.toUtf8(), nullptr);
    QCOMPARE(get->error(), QNetworkReply::NoError);
    QCOMPARE(get->readAll(), data);

    // The log was emptied by init(), so its first entry is the PUT and the GET comes after it.
    const QJsonObject logged = m_peer.log().first().toObject();
    QCOMPARE(logged.value(QStringLiteral("method")).toString(), QStringLiteral("PUT"));
    QCOMPARE(logged.value(QStringLiteral("acl")).toString(),
             publicRead ? QStringLiteral("public-read") : QString());
    // The signed empty content-type line holds only while nothing adds the header.
    QCOMPARE(logged.value(QStringLiteral("contentType")).toString(), QString());
}

void TestStoragePeer::modifiedTimeAndCondition()
{
    QCOMPARE(connection()
                 ->putDataToFile(QStringLiteral("mod/st"), QStringLiteral("bk"), "x", false)
                 ->error(),
             QNetworkReply::NoError);
    const QDateTime modified = connection()->getModified("bk", "mod/st");
    QVERIFY(modified.isValid());
    QCOMPARE(connection()->lastError, QString());
    QMap<QString, S3Info> listed;
    connection()->getCloudDirContentsLastModified(QStringLiteral("bk"), QStringLiteral("mod/"),
                                                  listed);
    // The time from the request for the object and the time from the listing must be the same
    // instant, so that one can be compared with the other.
    QCOMPARE(listed.value(QStringLiteral("st")).lastModified, modified);

    // With the object's own time as the condition nothing is newer, so the peer answers 304, which
    // Qt does not count as an error.
    QVariant condition(modified);
    QNetworkReply* unchanged = connection()->getReply("bk", "mod/st", &condition);
    QCOMPARE(unchanged->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 304);
    QCOMPARE(unchanged->error(), QNetworkReply::NoError);
    // One minute before the last change, so the object counts as modified and comes back whole.
    QVariant older(modified.addSecs(-60));
    QNetworkReply* changed = connection()->getReply("bk", "mod/st", &older);
    QCOMPARE(changed->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QCOMPARE(changed->readAll(), QByteArray("x"));
    // The last log entry is the request made with the older time. Its header text is passed on
    // ready-made here, and the same condition must again give 200.
    QNetworkReply* since = connection()->getReplyIfModified(
        "bk", "mod/st",
        m_peer.log().last().toObject().value("ifModifiedSince").toString().toLatin1());
    QCOMPARE(since->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
}

void TestStoragePeer::missingObject()
{
    QSignalSpy errors(connection(), &QCloudConnection::cloudError);
    // A failed request shows as an invalid time. The cause is left in errorCode, and cloudError is
    // emitted once.
    QVERIFY(!connection()->getModified("bk", "no/such").isValid());
    QCOMPARE(connection()->errorCode, int(QNetworkReply::ContentNotFoundError));
    QCOMPARE(errors.count(), 1);
    QVERIFY(!connection()->lastError.isEmpty());
    QVERIFY2(!connection()->lastError.contains(QLatin1String("http")),
             qPrintable(connection()->lastError));
    QVERIFY(!connection()->lastError.contains(QLatin1String("Signature")));
}

void TestStoragePeer::copyAndRemove()
{
    const QString bucket = QStringLiteral("bk");
    connection()->putDataToFile(QStringLiteral("u@x.y/xfer/a/1"), bucket, "order", false);
    QSignalSpy finished(connection(), &QCloudConnection::finished);
    QSignalSpy errors(connection(), &QCloudConnection::cloudError);
    QVERIFY(connection()->putCopy(QStringLiteral("u@x.y/xfer/a/1"), QStringLiteral("u@x.y/a/1"),
                                  bucket));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(connection()->lastError, QString());
    QCOMPARE(connection()->getReply("bk", "u@x.y/a/1", nullptr)->readAll(), QByteArray("order"));
    // Entry 0 is the PUT that stored the source, so entry 1 is the copy. Its source is named as
    // bucket and key with a leading slash.
    QCOMPARE(m_peer.log().at(1).toObject().value("copySource").toString(),
             QStringLiteral("/bk/u@x.y/xfer/a/1"));

    QVERIFY(connection()->remove(QStringLiteral("u@x.y/xfer/a/1"), bucket));
    // Asking for the removed object has to fail, which proves that the object is gone and not just
    // that the call returned true.
    QVERIFY(!connection()->getModified("bk", "u@x.y/xfer/a/1").isValid());
    QCOMPARE(connection()->errorCode, int(QNetworkReply::ContentNotFoundError));
    // The failed request just above emitted cloudError itself, so the spy is emptied before the
    // next count.
    errors.clear();
    // Removing a key that was not stored counts as success in S3, so no error may be reported.
    QVERIFY(connection()->remove(QStringLiteral("never/there"), bucket));
    QCOMPARE(connection()->lastError, QString());
    QCOMPARE(errors.count(), 0);
    // Still the one signal from putCopy(): the two removals add none.
    QCOMPARE(finished.count(), 1);
}

void TestStoragePeer::refusedSignature_data()
{
    QTest::addColumn<QByteArray>("secret");
    QTest::addColumn<int>("clockOffset");
    QTest::newRow("wrong secret") << QByteArray("NOT-S3RVER") << 0;
    // The secret is right, but the signed time lies too far from the peer's own for the request to
    // be accepted.
    QTest::newRow("clock 300 s behind") << QByteArray("S3RVER") << -300;
}

void TestStoragePeer::refusedSignature()
{
    QFETCH(QByteArray, secret);
    QFETCH(int, clockOffset);
    // Stored through the good connection before the clock moves, so the object exists and the
    // refusal cannot be mistaken for a missing object.
    connection()->putDataToFile(QStringLiteral("sig/a"), QStringLiteral("bk"), "a", false);
    Utils::setNow(QDateTime::currentDateTime().addSecs(clockOffset));
    QAmazonConnection refused("Vesk", "S3RVER", secret);
    QVERIFY(!refused.getModified("bk", "sig/a").isValid());
    QCOMPARE(refused.errorCode, int(QNetworkReply::ContentAccessDenied));
    QCOMPARE(refused.getReply("bk", "sig/a", nullptr)->error(), QNetworkReply::ContentAccessDenied);
}

void TestStoragePeer::keysReachTheirObject_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("path");
    // The slashes stay as separators, while the plus sign becomes %2B and the at sign %40.
    QTest::newRow("plus and at") << "shop+1@example.com/st/vlo.ini"
                                 << "/shop%2B1%40example.com/st/vlo.ini";
    QTest::newRow("blank") << "a b/c.txt"
                           << "/a%20b/c.txt";
    // A bare question mark would end the path at "x" and turn the rest of the key into a query.
    QTest::newRow("question mark") << "x?acl@y.z/enc"
                                   << "/x%3Facl%40y.z/enc";
    // A bare # would start a fragment, which HTTP does not send, so the request would go to "a".
    QTest::newRow("hash") << "a#b@c.d/e"
                          << "/a%23b%40c.d/e";
    // The key holds the three characters %41 as they are. Their percent sign must become %25, or
    // the peer would decode them to "A" and look for "aAb/c".
    QTest::newRow("percent") << "a%41b/c"
                             << "/a%2541b/c";
}

void TestStoragePeer::keysReachTheirObject()
{
    QFETCH(QString, key);
    QFETCH(QString, path);
    // The object holds its own key as content, so a reply from another object would show in the
    // body.
    const QByteArray content = key.toUtf8();
    QCOMPARE(connection()->putDataToFile(key, QStringLiteral("bk"), content, false)->error(),
             QNetworkReply::NoError);
    QNetworkReply* get = connection()->getReply("bk", key.toUtf8(), nullptr);
    QCOMPARE(get->error(), QNetworkReply::NoError);
    QCOMPARE(get->readAll(), content);
    QVERIFY(connection()->getModified("bk", key.toUtf8()).isValid());
    // Each of them went to the one path the signature names.
    for (const QJsonValue& entry : m_peer.log())
        QCOMPARE(StorageTest::loggedPath(entry), path);
    // The part up to and including the last slash: "a b/c.txt" gives "a b/". Listing it must give
    // back the key in its plain form, without percent codes.
    const QString folder = key.left(key.lastIndexOf(QLatin1Char('/')) + 1);
    QCOMPARE(connection()->getCloudDirContents(QStringLiteral("bk"), folder), QStringList{key});
    QVERIFY(connection()->remove(key, QStringLiteral("bk")));
}

void TestStoragePeer::repliesLiveUntilTheLoop()
{
    connection()->putDataToFile(QStringLiteral("keep/a"), QStringLiteral("bk"), "A", false);
    connection()->putDataToFile(QStringLiteral("keep/b"), QStringLiteral("bk"), "B", false);
    connection()->putDataToFile(QStringLiteral("keep/c"), QStringLiteral("bk"), "C", false);
    // A QPointer becomes null when its object is deleted, so the test can see the deletion without
    // touching freed memory.
    QPointer<QNetworkReply> first;
    QPointer<QNetworkReply> outer;
    QPointer<QNetworkReply> inner;
    // Runs inside an event loop because deleteLater() depends on the loop level: a reply scheduled
    // here is deleted when control returns to this loop, not in the nested loop of a later
    // request.
    StorageTest::inEventLoop([&] {
        first = connection()->getReply("bk", "keep/a", nullptr);
        QNetworkReply* second = connection()->getReply("bk", "keep/b", nullptr);
        // The second request has done its own waiting by now, and the first reply must still be
        // readable after it.
        QVERIFY(first);
        QCOMPARE(first->readAll(), QByteArray("A"));
        QCOMPARE(second->readAll(), QByteArray("B"));

        // A request from a timer while another one waits, as the posting steps do.
        QVERIFY(m_peer.arm(QStringLiteral("delay"), QStringLiteral("GET"), QStringLiteral("keep/c"),
                           1, {{QStringLiteral("ms"), 600}}));
        QByteArray innerBody;
        // Fires after 100 ms, while the answer for keep/c is held back for 600 ms. The inner
        // request therefore starts and ends within the outer wait, and innerBody is filled before
        // the outer call returns.
        QTimer::singleShot(100, [&] {
            inner = connection()->getReply("bk", "keep/b", nullptr);
            innerBody = inner->readAll();
        });
        outer = connection()->getReply("bk", "keep/c", nullptr);
        QCOMPARE(innerBody, QByteArray("B"));
        QVERIFY(outer);
        QCOMPARE(outer->readAll(), QByteArray("C"));
        QVERIFY(first);
    });
    // A failed check inside the lambda leaves just the lambda, so the test has to ask for the
    // failure and stop here itself.
    if (QTest::currentTestFailed())
        return;
    // Back in the loop: every reply was scheduled for deletion and is gone.
    QVERIFY(!first);
    QVERIFY(!outer);
    QVERIFY(!inner);
}

QTEST_GUILESS_MAIN(TestStoragePeer)
#include "tst_storage_peer.moc"
