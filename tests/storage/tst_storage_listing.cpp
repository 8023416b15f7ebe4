/*
 * Lists objects from the local S3Peer through both listing calls of QAmazonConnection, then reads
 * the peer's log to see which requests were made. The objects under p/ are seeded once and the
 * tests just read them; accountPrefixWithPlus() stores its own under other prefixes. init() resets
 * the peer before a test, which empties the log but keeps the objects, so the tests can expect
 * exact request counts.
 */
#include "storage/qamazonconnection.h"
#include "tests/storage/s3peer.h"

#include <QCryptographicHash>
#include <QSet>
#include <QTest>

// Listings against the local storage peer: paging by continuation token, names and ETags.
class TestStorageListing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void pagesFollowTokens();
    void detailsOfEveryPage();
    void emptyPrefixListsNothingQuietly();
    void accountPrefixWithPlus_data();
    void accountPrefixWithPlus();
    void bucketWithoutPrefixIsOnePage();

private:
    S3Peer m_peer{QStringLiteral("s3_listing")};
    std::unique_ptr<QAmazonConnection> m_connection;
};

void TestStorageListing::initTestCase()
{
    const QString missing = m_peer.prepare();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    // At 1000 keys a page, 2500 keys make three pages of 1000, 1000 and 500.
    QCOMPARE(m_peer.seed(QStringLiteral("p/"), 2500), 2500);
    // One key a level deeper shows whether a listing of p/ leaves subfolders out.
    QCOMPARE(m_peer.seed(QStringLiteral("p/sub/"), 1), 1);
}

void TestStorageListing::init()
{
    QVERIFY(m_peer.reset());
    m_connection = std::make_unique<QAmazonConnection>("Vesk", "S3RVER", "S3RVER");
}

void TestStorageListing::pagesFollowTokens()
{
    const QStringList keys =
        m_connection->getCloudDirContents(QStringLiteral("bk"), QStringLiteral("p/"));
    QCOMPARE(m_connection->lastError, QString());
    QCOMPARE(keys.size(), 2500);
    // The names are padded with zeros, so their text order is also their number order, and the
    // first and last key show that both ends are there.
    QCOMPARE(keys.first(), QStringLiteral("p/00000"));
    QCOMPARE(keys.last(), QStringLiteral("p/02499"));
    QVERIFY(!keys.contains(QStringLiteral("p/sub/00000")));
    // A set as large as the list means that no key came twice, for example at a page boundary.
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), 2500);

    const QJsonArray log = m_peer.log();
    QCOMPARE(log.size(), 3);
    QStringList tokens;
    for (const QJsonValue& entry : log) {
        // section('?', 1) keeps what follows the first question mark, which is the query without
        // the path.
        const QUrlQuery query(
            entry.toObject().value(QStringLiteral("url")).toString().section('?', 1));
        QCOMPARE(query.queryItemValue(QStringLiteral("list-type")), QStringLiteral("2"));
        QCOMPARE(query.queryItemValue(QStringLiteral("delimiter")), QStringLiteral("/"));
        tokens.append(query.queryItemValue(QStringLiteral("continuation-token")));
    }
    // The first request has no token yet. The other two must differ, or the same page would have
    // been fetched twice.
    QVERIFY(tokens.at(0).isEmpty());
    QVERIFY(!tokens.at(1).isEmpty());
    QVERIFY(!tokens.at(2).isEmpty());
    QVERIFY(tokens.at(1) != tokens.at(2));
}

void TestStorageListing::detailsOfEveryPage()
{
    QMap<QString, S3Info> result;
    // Put in beforehand to show that the call adds to the map and does not clear it: 2500 + 1 =
    // 2501.
    result.insert(QStringLiteral("kept"), S3Info());
    m_connection->getCloudDirContentsLastModified(QStringLiteral("bk"), QStringLiteral("p/"),
                                                  result);
    QCOMPARE(m_connection->lastError, QString());
    QCOMPARE(m_peer.log().size(), 3);
    QCOMPARE(result.size(), 2501);
    QVERIFY(result.contains(QStringLiteral("kept")));
    QVERIFY(!result.contains(QStringLiteral("sub")));
    QVERIFY(!result.contains(QStringLiteral("x")));
    // The seeded objects are empty, so their ETag is the MD5 of zero bytes, expected in hex and
    // without the quotes S3 puts around it.
    const QByteArray emptyMd5 = QCryptographicHash::hash("", QCryptographicHash::Md5).toHex();
    // The map is keyed by the name without its folder, 02499, while getCloudDirContents() returns
    // the full key p/02499.
    const S3Info last = result.value(QStringLiteral("02499"));
    QCOMPARE(last.etag, emptyMd5);
    QCOMPARE(last.size, qint64(0));
    QVERIFY(last.lastModified.isValid());
    QCOMPARE(last.lastModified.timeSpec(), Qt::UTC);
}

void TestStorageListing::emptyPrefixListsNothingQuietly()
{
    QMap<QString, S3Info> result;
    m_connection->getCloudDirContentsLastModified(QStringLiteral("bk"), QStringLiteral("none/"),
                                                  result);
    // A prefix without objects is a normal result: one request, no entries and no error text.
    QVERIFY(result.isEmpty());
    QCOMPARE(m_connection->lastError, QString());
    QCOMPARE(m_peer.log().size(), 1);
    QVERIFY(
        m_connection->getCloudDirContents(QStringLiteral("bk"), QStringLiteral("none/")).isEmpty());
    QCOMPARE(m_connection->lastError, QString());
}

void TestStorageListing::accountPrefixWithPlus_data()
{
    QTest::addColumn<bool>("details");
    QTest::newRow("keys") << false;
    QTest::newRow("details") << true;
}

void TestStorageListing::accountPrefixWithPlus()
{
    QFETCH(bool, details);
    const QString bucket = QStringLiteral("bk");
    // A plus sign left bare in a query can be read as a blank. The third key, with a blank in that
    // place, is what such a listing would find instead.
    for (const QString& key : {QStringLiteral("shop+1@example.com/st/vlo.ini"),
                               QStringLiteral("shop+1@example.com/st/un.ini"),
                               QStringLiteral("shop 1@example.com/st/other.ini")})
        QCOMPARE(m_connection->putDataToFile(key, bucket, "[General]\n", false)->error(),
                 QNetworkReply::NoError);
    const QString prefix = QStringLiteral("shop+1@example.com/st/");
    if (details) {
        QMap<QString, S3Info> result;
        m_connection->getCloudDirContentsLastModified(bucket, prefix, result);
        // vlo.ini was stored first, but QMap hands out its keys sorted.
        QCOMPARE(result.keys(), QStringList({"un.ini", "vlo.ini"}));
        // "[General]" has 9 characters and the line feed makes 10.
        QCOMPARE(result.value("vlo.ini").size, qint64(10));
    } else {
        QCOMPARE(m_connection->getCloudDirContents(bucket, prefix),
                 QStringList({"shop+1@example.com/st/un.ini", "shop+1@example.com/st/vlo.ini"}));
    }
    QCOMPARE(m_connection->lastError, QString());
}

void TestStorageListing::bucketWithoutPrefixIsOnePage()
{
    // The older listing form: no token, keys at every depth, one page only.
    const QStringList keys = m_connection->getCloudDirContents(QStringLiteral("bk"), QString());
    QCOMPARE(m_connection->lastError, QString());
    // The bucket holds at least the 2501 seeded objects, so 1000 keys show that the listing
    // stopped after its first page.
    QCOMPARE(keys.size(), 1000);
    QCOMPARE(m_peer.log().size(), 1);
    QVERIFY(!m_peer.log().first().toObject().value("url").toString().contains("list-type"));
}

QTEST_GUILESS_MAIN(TestStorageListing)
#include "tst_storage_listing.moc"
