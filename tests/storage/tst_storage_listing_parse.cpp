/*
 * Feeds small hand-made pages to the two listing parsers of QAmazonConnection, with no peer
 * involved. parseCloudDirContentListing1() collects full keys in a list, and
 * parseCloudDirContentListing2() fills a map of S3Info by file name; both return whether a further
 * page should be asked for, and hand out its token and an error text. page() and contents() build
 * the XML, pages_data() states what each parser should give, and pages() runs both over the same
 * bytes. The parsers are expected to differ in some rows, so these have separate columns for them.
 */
#include "storage/qamazonconnection.h"
#include "tests/storage/storagehelpers.h"

#include <QTest>

// The two page readers over small pages, each page read by both.
class TestStorageListingParse : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pages_data();
    void pages();
    void entriesAreAddedNotReplaced();
};

namespace {
QByteArray page(const QByteArray& inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<ListBucketResult xmlns=\"http://doc.s3.amazonaws.com/2006-03-01/\">"
           "<Name>bk</Name><Prefix>p/</Prefix>"
        + inner + "</ListBucketResult>";
}

// An empty modified or etag leaves its element out altogether. The values go in unescaped, so the
// caller must pass text that is already valid XML.
QByteArray contents(const QByteArray& key, const QByteArray& modified, const QByteArray& etag,
                    const QByteArray& size)
{
    QByteArray result = "<Contents><Key>" + key + "</Key>";
    if (!modified.isEmpty())
        result += "<LastModified>" + modified + "</LastModified>";
    if (!etag.isEmpty())
        result += "<ETag>" + etag + "</ETag>";
    return result + "<Size>" + size + "</Size><StorageClass>STANDARD</StorageClass></Contents>";
}

// Objects at this level are initialised from top to bottom, so the times must stay above a and b,
// which are built from them.
const QByteArray t1 = "2024-03-05T09:30:00.123Z";
const QByteArray t2 = "2024-03-06T10:00:00.000Z";
// The quotes around the tag are XML entities here and plain characters in b. Both must come out as
// the bare hash.
const QByteArray a = contents("p/a.ini", t1, "&quot;0cc175b9c0f1b6a831c399e269772661&quot;", "1");
const QByteArray b = contents("p/b.ini", t2, "\"92eb5ffee6ae2fec3ad71c777531578f\"", "2");
const QByteArray token = "<NextContinuationToken>1ueGcxLPRx1Tr/XYExHnhbYLgveDs2J/wm36Hy4vbOwM="
                         "</NextContinuationToken>";
const QString tokenText = QStringLiteral("1ueGcxLPRx1Tr/XYExHnhbYLgveDs2J/wm36Hy4vbOwM=");
}

void TestStorageListingParse::initTestCase()
{
    StorageTest::useEndpoint(QString());
}

void TestStorageListingParse::pages_data()
{
    QTest::addColumn<QByteArray>("page");
    // more1 and more2 are the expected return values of the two parsers: true when the next page
    // should be fetched.
    QTest::addColumn<bool>("more1");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("more2");
    // name|etag|size|last-modified (ISO), one per entry in name order
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("error");

    const QString ea =
        QStringLiteral("a.ini|0cc175b9c0f1b6a831c399e269772661|1|2024-03-05T09:30:00.123Z");
    const QString eb =
        QStringLiteral("b.ini|92eb5ffee6ae2fec3ad71c777531578f|2|2024-03-06T10:00:00.000Z");

    QTest::newRow("token before contents") << page("<KeyCount>2</KeyCount>" + token + a + b) << true
                                           << QStringList{"p/a.ini", "p/b.ini"} << true
                                           << QStringList{ea, eb} << tokenText << QString();
    // With the token at the end, the key parser returns false and leaves its token empty, while
    // the detail parser still picks it up.
    QTest::newRow("token after contents: only the detail reader goes on")
        << page(a + b + token) << false << QStringList{"p/a.ini", "p/b.ini"} << true
        << QStringList{ea, eb} << tokenText << QString();
    QTest::newRow("last page") << page(a) << false << QStringList{"p/a.ini"} << false
                               << QStringList{ea} << QString() << QString();
    // A token alone does not lead to another page: without a Contents element both parsers return
    // false and hand out no token.
    QTest::newRow("only folders and a token")
        << page(token + "<CommonPrefixes><Prefix>p/sub/</Prefix></CommonPrefixes>") << false
        << QStringList() << false << QStringList() << QString() << QString();
    // The key "p/" stands for the folder itself. The key parser lists it, but the detail parser
    // leaves it out, as no name remains after the slash.
    QTest::newRow("folder placeholder")
        << page(contents("p/", t1, "\"d41d8cd98f00b204e9800998ecf8427e\"", "0") + b) << false
        << QStringList{"p/", "p/b.ini"} << false << QStringList{eb} << QString() << QString();
    // c.ini has no time and no tag of its own and is expected to take those of a.ini, the entry
    // before it. Its size of 3 is its own.
    QTest::newRow("missing time and tag inherit")
        << page(a + contents("p/c.ini", QByteArray(), QByteArray(), "3")) << false
        << QStringList{"p/a.ini", "p/c.ini"} << false
        << QStringList{ea, "c.ini|0cc175b9c0f1b6a831c399e269772661|3|2024-03-05T09:30:00.123Z"}
        << QString() << QString();
    // 3000000000 is above 2147483647, the largest signed 32-bit value, so a size kept in an int
    // would come out wrong.
    QTest::newRow("3 GB object") << page(contents("p/big.zip", t1, "\"x-1\"", "3000000000"))
                                 << false << QStringList{"p/big.zip"} << false
                                 << QStringList{"big.zip|x-1|3000000000|2024-03-05T09:30:00.123Z"}
                                 << QString() << QString();
    // Without a slash the whole key serves as the name.
    QTest::newRow("key without folder")
        << page(contents("top", t1, "\"e\"", "5")) << false << QStringList{"top"} << false
        << QStringList{"top|e|5|2024-03-05T09:30:00.123Z"} << QString() << QString();
    // The cut falls just before the size of b. The key parser already has p/b.ini from its Key
    // element, but the detail parser adds an entry only when it is complete, so a.ini alone
    // remains.
    QTest::newRow("broken mid-page keeps what came before")
        << page(a + b).left(page(a + b).indexOf("<Size>2")) << false
        << QStringList{"p/a.ini", "p/b.ini"} << false << QStringList{ea} << QString()
        << QStringLiteral("Listing reply could not be read");
    QTest::newRow("broken before any contents")
        << QByteArray("<?xml version=\"1.0\"?>\n<ListBucketResult><Name>bk</Na") << false
        << QStringList() << false << QStringList() << QString()
        << QStringLiteral("Listing reply could not be read");
    // The message holds the word "Contents", so a parser that looked for the bare word instead of
    // the element would take this for a listing.
    QTest::newRow("error document")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>InternalError"
                      "</Code><Message>Contents unavailable</Message></Error>")
        << false << QStringList() << false << QStringList() << QString()
        << QStringLiteral("Unexpected listing reply");
}

void TestStorageListingParse::pages()
{
    // From here on this variable hides the helper function page(), and token below hides the
    // constant of that name.
    QFETCH(QByteArray, page);
    QFETCH(bool, more1);
    QFETCH(QStringList, keys);
    QFETCH(bool, more2);
    QFETCH(QStringList, entries);
    QFETCH(QString, token);
    QFETCH(QString, error);
    QAmazonConnection connection("Vesk", "AKID", "SECRET");

    QList<QString> listed;
    QString token1;
    QString error1;
    QCOMPARE(connection.parseCloudDirContentListing1(&page, &listed, token1, &error1), more1);
    QCOMPARE(QStringList(listed), keys);
    // A parser that does not go on must leave the token empty, so the column counts only where the
    // return value is true.
    QCOMPARE(token1, more1 ? token : QString());
    QCOMPARE(error1, error);

    QMap<QString, S3Info> result;
    QString token2;
    QString error2;
    QCOMPARE(connection.parseCloudDirContentListing2(&page, result, token2, &error2), more2);
    QStringList described;
    // toUTC() keeps the text independent of the machine's time zone, and ISODateWithMs keeps the
    // .123 of the first time.
    for (auto it = result.cbegin(); it != result.cend(); ++it)
        described.append(it.key() + QLatin1Char('|') + QString::fromLatin1(it->etag)
                         + QLatin1Char('|') + QString::number(it->size) + QLatin1Char('|')
                         + it->lastModified.toUTC().toString(Qt::ISODateWithMs));
    QCOMPARE(described, entries);
    QCOMPARE(token2, more2 ? token : QString());
    QCOMPARE(error2, error);
}

void TestStorageListingParse::entriesAreAddedNotReplaced()
{
    QAmazonConnection connection("Vesk", "AKID", "SECRET");
    QMap<QString, S3Info> result;
    S3Info old;
    old.size = 99;
    // The page lists a.ini as well, but not other.ini. The first must take the new size 1, the
    // second must keep 99, and the count stays at 2.
    result.insert(QStringLiteral("a.ini"), old);
    result.insert(QStringLiteral("other.ini"), old);
    QByteArray listing = page(a);
    QString token;
    connection.parseCloudDirContentListing2(&listing, result, token);
    QCOMPARE(result.size(), 2);
    QCOMPARE(result.value(QStringLiteral("a.ini")).size, qint64(1));
    QCOMPARE(result.value(QStringLiteral("other.ini")).size, qint64(99));
}

QTEST_APPLESS_MAIN(TestStorageListingParse)
#include "tst_storage_listing_parse.moc"
