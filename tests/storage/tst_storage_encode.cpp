/*
 * Checks the requests QAmazonConnection builds by comparing URLs, headers and timeouts with fixed
 * expectations, without a storage server. The endpoint and the clock are fixed at the start, which
 * makes expiry times and signatures repeatable. Table rows describe requests as text, which a
 * helper turns into the request table that encode() takes. Tests of copying and conditional reads
 * use a RecordingConnection, which keeps the request and passes an empty one on. Endpoint and
 * clock are shared by the whole process, so a test that changes either must see that it is put
 * back.
 */
#include "foundation/utils.h"
#include "storage/qamazonconnection.h"
#include "tests/storage/storagehelpers.h"

#include <QLocale>
#include <QTest>
#include <QTimeZone>

using Request = QCloudConnection::Request;

// Signed requests as they go on the wire: URL, query order, signature and headers. The
// signatures come from `openssl dgst -sha1 -hmac SECRET -binary | base64`.
class TestStorageEncode : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void encode_data();
    void encode();
    void laterEncodingDiffersOnlyInExpiry();
    void copyRequest();
    void condition_data();
    void condition();
    void localTimeIsSentAsGmt();
    void timeoutIsBounded();
    void emptyEndpointSendsNothing();
    void filterError_data();
    void filterError();

private:
    // Static, so that it can be called with the class name where a local variable called request
    // hides it, as in encode().
    static Request request(const QString& description);
};

namespace {
// The bucket goes in front of this as part of the host name: bucket bk gives
// bk.s3.example.test:4443.
const QString endpoint = QStringLiteral("s3.example.test:4443");
// The frozen clock plus 200 seconds: 1700000000000 ms is 1700000000 s, which gives 1700000200.
const QByteArray expires = "Expires=1700000200";
}

// Both settings must be in place before the first request is encoded, since the expected URLs
// contain this endpoint and this time.
void TestStorageEncode::initTestCase()
{
    StorageTest::useEndpoint(endpoint);
    Utils::setNow(QDateTime::fromMSecsSinceEpoch(1700000000000));
}

// Runs after each test function and each data row, so a test that moves the clock does not shift
// the expiry expected by the next.
void TestStorageEncode::cleanup()
{
    Utils::setNow(QDateTime::fromMSecsSinceEpoch(1700000000000));
}

// "key=value|key=value": a request table as the operations fill it.
Request TestStorageEncode::request(const QString& description)
{
    Request result;
    for (const QString& item : description.split(QLatin1Char('|'))) {
        // Cuts at the first equals sign, so a value may contain more of them:
        // "continuation-token=a+b/c==" gives the value "a+b/c==". A value cannot contain "|",
        // which separates the items.
        const int eq = item.indexOf(QLatin1Char('='));
        result.insert(item.left(eq), item.mid(eq + 1));
    }
    return result;
}

void TestStorageEncode::encode_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QByteArray>("headers");

    // Common start of the URLs for the key a/b.txt; the slash inside the key stays a path
    // separator.
    const QByteArray object = "https://bk.s3.example.test:4443/a/b.txt?AWSAccessKeyId=AKID";
    QTest::newRow("GET") << "verb=GET|bucket=bk|filename=a/b.txt"
                         << object + "&Signature=GVZxyBhZk7FsKN2ypQMY1K8zErM%3D&" + expires
                         << QByteArray();
    // The same object as in the GET row but another signature, because the verb is part of the
    // signed text.
    QTest::newRow("HEAD") << "verb=HEAD|bucket=bk|filename=a/b.txt"
                          << object + "&Signature=H3ASIOYpn9oFeJ9mQOTNgYyRlHY%3D&" + expires
                          << QByteArray();
    // filesize and prefix are in the table but must not show up in the URL.
    QTest::newRow("DELETE carries the basic items only")
        << "verb=DELETE|bucket=bk|filename=a/b.txt|filesize=5|prefix=p/"
        << object + "&Signature=pRRif4lI%2BhU%2FtWky6%2FHWBaO9u18%3D&" + expires << QByteArray();
    // Type and length travel in the query, while the access rule goes out as a header.
    QTest::newRow("public-read PUT")
        << "verb=PUT|bucket=bk|filename=a/b.txt|Content-Type=text/plain|filesize=5|"
           "x-amz-acl=public-read"
        << object
            + "&Signature=5Vz7hzp5ljw128nudcHrD9AOTtA%3D&Content-Type=text/plain&Content-Length=5&"
            + expires
        << QByteArray("x-amz-acl: public-read");
    // With size 0 the content type is left out of both URL and signature; the signature equals
    // that of the "PUT without size" row.
    QTest::newRow("empty PUT has no content type")
        << "verb=PUT|bucket=bk|filename=a/b.txt|Content-Type=text/plain|filesize=0"
        << object + "&Signature=FpwaB1bJr0d2C2n5jC14%2FicHF0Q%3D&Content-Length=0&" + expires
        << QByteArray();
    QTest::newRow("PUT without size")
        << "verb=PUT|bucket=bk|filename=a/b.txt|Content-Type=text/plain"
        << object
            + "&Signature=FpwaB1bJr0d2C2n5jC14%2FicHF0Q%3D&Content-Type=text/plain&Content-Length=&"
            + expires
        << QByteArray();
    // Verbs are compared with case: "put" gets none of the PUT items, and its signature differs
    // from those of both PUT and GET.
    QTest::newRow("lower-case put is neither PUT nor GET")
        << "verb=put|bucket=bk|filename=a/b.txt|Content-Type=text/plain|filesize=5"
        << object + "&Signature=JwRMkxb8BT3XkRddEUj5T8uZevU%3D&" + expires << QByteArray();
    // The prefix is what turns a GET into a listing. Without one, delimiter and token are dropped
    // and the URL equals that of the plain GET row.
    QTest::newRow("GET ignores listing keys without prefix")
        << "verb=GET|bucket=bk|filename=a/b.txt|delimiter=/|continuation-token=t"
        << object + "&Signature=GVZxyBhZk7FsKN2ypQMY1K8zErM%3D&" + expires << QByteArray();

    // Shared by the listing rows. The signature is the same as for a bucket without key, whatever
    // the prefix, delimiter or token, so those items are not part of the signed text.
    const QByteArray listing = "https://bk.s3.example.test:4443/?AWSAccessKeyId=AKID"
                               "&Signature=HWH%2FmaG6yW6M9gjEoEJZDX1iFyc%3D&list-type=2";
    QTest::newRow("bucket without key") << "verb=GET|bucket=bk"
                                        << "https://bk.s3.example.test:4443/?AWSAccessKeyId=AKID"
                                           "&Signature=HWH%2FmaG6yW6M9gjEoEJZDX1iFyc%3D&"
            + expires << QByteArray();
    QTest::newRow("listing") << "verb=GET|bucket=bk|prefix=p/|delimiter=/"
                             << listing + "&prefix=p/&delimiter=/&" + expires << QByteArray();
    // A missing delimiter still leaves an empty "delimiter=" in the query.
    QTest::newRow("listing without delimiter")
        << "verb=GET|bucket=bk|prefix=p/" << listing + "&prefix=p/&delimiter=&" + expires
        << QByteArray();
    // In the token "+" becomes %2B and "=" becomes %3D while "/" stays, so a+b/c== is sent as
    // a%2Bb/c%3D%3D. A bare "+" could be read as a blank by the receiver.
    QTest::newRow("listing page with token")
        << "verb=GET|bucket=bk|prefix=p/|delimiter=/|continuation-token=a+b/c=="
        << listing + "&prefix=p/&delimiter=/&continuation-token=a%2Bb/c%3D%3D&" + expires
        << QByteArray();
    QTest::newRow("account prefix is encoded")
        << "verb=GET|bucket=bk|prefix=shop+1@example.com/st/|delimiter=/"
        << listing + "&prefix=shop%2B1%40example.com/st/&delimiter=/&" + expires << QByteArray();
    QTest::newRow("no bucket: the endpoint, key neither signed nor sent")
        << "verb=GET|filename=a/b.txt"
        << "https://s3.example.test:4443/?AWSAccessKeyId=AKID"
           "&Signature=YgFtLIfgua5ebNxBjtUEmrFWXV8%3D&"
            + expires
        << QByteArray();

    QTest::newRow("account key")
        << "verb=GET|bucket=bk|filename=shop+1@example.com/st/vlo.ini"
        << "https://bk.s3.example.test:4443/shop%2B1%40example.com/st/vlo.ini?AWSAccessKeyId=AKID"
           "&Signature=1JtycOQPEKZKLHWYy0CRmus1a1o%3D&"
            + expires
        << QByteArray();
    QTest::newRow("blank in key") << "verb=GET|bucket=bk|filename=a b/c.txt"
                                  << "https://bk.s3.example.test:4443/a%20b/c.txt?AWSAccessKeyId="
                                     "AKID&Signature=xSJJmQotCfc%2FH5BWCvVP7ZoUhvg%3D&"
            + expires << QByteArray();
    // Unless encoded as %3F, the question mark would end the path and start the query in the
    // middle of the key.
    QTest::newRow("query character in key")
        << "verb=GET|bucket=bk|filename=x?acl@y.z/enc"
        << "https://bk.s3.example.test:4443/x%3Facl%40y.z/enc?AWSAccessKeyId=AKID"
           "&Signature=bBqsBMvbYspXXIuQGBv%2BtV6WwKI%3D&"
            + expires
        << QByteArray();
    // A bare "#" would start a fragment, which is not sent to a server, so the rest of the key
    // would be lost.
    QTest::newRow("fragment character in key")
        << "verb=GET|bucket=bk|filename=a#b@c.d/e"
        << "https://bk.s3.example.test:4443/a%23b%40c.d/e?AWSAccessKeyId=AKID"
           "&Signature=4J7A9fWXBqT13cqkx5iop5aRmok%3D&"
            + expires
        << QByteArray();

    // The signature is that of the plain GET row, so conditions are not signed. The expected
    // headers are in name order, as encode() sorts them.
    QTest::newRow("conditions on GET")
        << "verb=GET|bucket=bk|filename=a/b.txt|If-None-Match=\"e1\"|"
           "ifModifiedSince=Tue, 05 Mar 2024 09:30:00 GMT"
        << object + "&Signature=GVZxyBhZk7FsKN2ypQMY1K8zErM%3D&" + expires
        << QByteArray("If-Modified-Since: Tue, 05 Mar 2024 09:30:00 GMT\nIf-None-Match: \"e1\"");
    QTest::newRow("no conditions on PUT, no acl header on GET")
        << "verb=PUT|bucket=bk|filename=a/b.txt|filesize=0|If-None-Match=e|ifModifiedSince=d"
        << object + "&Signature=FpwaB1bJr0d2C2n5jC14%2FicHF0Q%3D&Content-Length=0&" + expires
        << QByteArray();
}

void TestStorageEncode::encode()
{
    QFETCH(QString, request);
    QFETCH(QByteArray, url);
    QFETCH(QByteArray, headers);
    QAmazonConnection connection("Vesk", "AKID", "SECRET");
    // The class name is needed because QFETCH has declared a local variable that is also called
    // request.
    const QNetworkRequest encoded = connection.encode(TestStorageEncode::request(request));
    // Compared as encoded bytes, because a decoded URL would hide differences such as %2B against
    // "+".
    QCOMPARE(encoded.url().toEncoded(), url);
    QByteArrayList sent;
    for (const QByteArray& name : encoded.rawHeaderList())
        sent.append(name + ": " + encoded.rawHeader(name));
    // Sorting makes the comparison independent of the order in which the headers were set. A
    // request without headers gives an empty text.
    std::sort(sent.begin(), sent.end());
    QCOMPARE(sent.join('\n'), headers);
}

void TestStorageEncode::laterEncodingDiffersOnlyInExpiry()
{
    QAmazonConnection connection("Vesk", "AKID", "SECRET");
    const Request get = request(QStringLiteral("verb=GET|bucket=bk|filename=a/b.txt"));
    const QUrlQuery first(connection.encode(get).url());
    // One second later, so the expiry moves from 1700000200 to 1700000201 and the signature, which
    // covers it, changes too.
    Utils::setNow(QDateTime::fromMSecsSinceEpoch(1700000001000));
    const QUrlQuery second(connection.encode(get).url());
    QCOMPARE(second.queryItemValue(QStringLiteral("Expires")), QStringLiteral("1700000201"));
    QCOMPARE(second.queryItemValue(QStringLiteral("Signature"), QUrl::FullyEncoded),
             QStringLiteral("M93vKU7yTDT5qaa1qOzlrSI0e1o%3D"));
    QUrlQuery a = first;
    QUrlQuery b = second;
    // With the two time-dependent items removed, the remaining items must match in value and in
    // order.
    for (QUrlQuery* q : {&a, &b}) {
        q->removeQueryItem(QStringLiteral("Expires"));
        q->removeQueryItem(QStringLiteral("Signature"));
    }
    QCOMPARE(a.query(QUrl::FullyEncoded), b.query(QUrl::FullyEncoded));
    QVERIFY(first.query() != second.query());
}

void TestStorageEncode::copyRequest()
{
    StorageTest::RecordingConnection connection("Vesk", "AKID", "SECRET");
    connection.putCopy(QStringLiteral("a/src.txt"), QStringLiteral("a/dst.txt"),
                       QStringLiteral("bk"));
    // A copy is one PUT to the destination; the source is named in a header and no object data
    // passes through the client.
    QCOMPARE(connection.sent.size(), 1);
    const QNetworkRequest sent = connection.sent.first();
    QCOMPARE(sent.url().toEncoded(),
             QByteArray("https://bk.s3.example.test:4443/a/dst.txt?AWSAccessKeyId=AKID"
                        "&Signature=AGsFQfDz0k4UzWpSgxUQxbohZMg%3D&")
                 + expires);
    // The list must hold this one header, so an added content type or access rule would fail the
    // test.
    QCOMPARE(sent.rawHeaderList(), QList<QByteArray>({"x-amz-copy-source"}));
    QCOMPARE(sent.rawHeader("x-amz-copy-source"), QByteArray("/bk/a/src.txt"));
    QCOMPARE(sent.transferTimeout(), 30000);

    // The destination is encoded in path and signature, the source header stays as given.
    connection.sent.clear();
    connection.putCopy(QStringLiteral("u@x.y/a b"), QStringLiteral("u@x.y/a/c d"),
                       QStringLiteral("bk"));
    QCOMPARE(connection.sent.first().url().path(QUrl::FullyEncoded),
             QStringLiteral("/u%40x.y/a/c%20d"));
    QCOMPARE(connection.sent.first().rawHeader("x-amz-copy-source"), QByteArray("/bk/u@x.y/a b"));
}

// The type held in the variant picks the header: bytes go to If-None-Match, dates and text to
// If-Modified-Since. The pointer column tells a null pointer from a pointer to an empty variant;
// neither sets a header.
void TestStorageEncode::condition_data()
{
    QTest::addColumn<QVariant>("condition");
    QTest::addColumn<bool>("pointer");
    QTest::addColumn<QByteArray>("ifNoneMatch");
    QTest::addColumn<QByteArray>("ifModifiedSince");

    QTest::newRow("null pointer") << QVariant() << false << QByteArray() << QByteArray();
    QTest::newRow("null variant") << QVariant() << true << QByteArray() << QByteArray();
    QTest::newRow("bytes are an ETag")
        << QVariant(QByteArray("\"abc\"")) << true << QByteArray("\"abc\"") << QByteArray();
    QTest::newRow("UTC date-time")
        << QVariant(QDateTime(QDate(2024, 3, 5), QTime(9, 30), Qt::UTC)) << true << QByteArray()
        << QByteArray("Tue, 05 Mar 2024 09:30:00 GMT");
    // Berlin is one hour ahead of UTC on 5 March, so 10:30 there is sent as 09:30 GMT.
    QTest::newRow("date-time in another zone")
        << QVariant(QDateTime(QDate(2024, 3, 5), QTime(10, 30), QTimeZone("Europe/Berlin"))) << true
        << QByteArray() << QByteArray("Tue, 05 Mar 2024 09:30:00 GMT");
    QTest::newRow("text goes as it is")
        << QVariant(QStringLiteral("Mon, 01 Jan 2024 00:00:00 GMT")) << true << QByteArray()
        << QByteArray("Mon, 01 Jan 2024 00:00:00 GMT");
    // QSize has no conversion to text, so the request goes out without a condition.
    QTest::newRow("no text form") << QVariant(QSize(1, 2)) << true << QByteArray() << QByteArray();
}

void TestStorageEncode::condition()
{
    QFETCH(QVariant, condition);
    QFETCH(bool, pointer);
    QFETCH(QByteArray, ifNoneMatch);
    QFETCH(QByteArray, ifModifiedSince);
    StorageTest::RecordingConnection connection("Vesk", "AKID", "SECRET");
    // The bucket name must end at the zero byte: the host checked below is bk.s3.example.test,
    // without "ignored".
    connection.getReply("bk\0ignored", "a/b.txt", pointer ? &condition : nullptr);
    QCOMPARE(connection.sent.size(), 1);
    const QNetworkRequest sent = connection.sent.first();
    QCOMPARE(sent.url().host(), QStringLiteral("bk.s3.example.test"));
    // rawHeader() returns an empty array for a header that is not set, so an empty column stands
    // for a header that is absent.
    QCOMPARE(sent.rawHeader("If-None-Match"), ifNoneMatch);
    QCOMPARE(sent.rawHeader("If-Modified-Since"), ifModifiedSince);
}

void TestStorageEncode::localTimeIsSentAsGmt()
{
    // Elsewhere 10:30 local time need not be 09:30 GMT, so the test is skipped, not failed.
    if (qEnvironmentVariable("TZ") != QLatin1String("Europe/Berlin"))
        QSKIP("runs as storage_encode_de, under TZ=Europe/Berlin and a German locale");
    // The locale must be one whose day names differ, or this proves nothing.
    QCOMPARE(QLocale().toString(QDate(2024, 3, 5), QStringLiteral("ddd MMM")).left(2),
             QStringLiteral("Di"));
    StorageTest::RecordingConnection connection("Vesk", "AKID", "SECRET");
    // Local time must be converted and the day and month written in English: "Tue" and "Mar", even
    // under a German locale.
    QVariant local(QDateTime(QDate(2024, 3, 5), QTime(10, 30), Qt::LocalTime));
    connection.getReply("bk", "a/b.txt", &local);
    QCOMPARE(connection.sent.first().rawHeader("If-Modified-Since"),
             QByteArray("Tue, 05 Mar 2024 09:30:00 GMT"));
}

void TestStorageEncode::timeoutIsBounded()
{
    StorageTest::RecordingConnection connection("Vesk", "AKID", "SECRET");
    const Request get = request(QStringLiteral("verb=GET|bucket=bk|filename=a/b.txt"));
    QCOMPARE(connection.encode(get).transferTimeout(), 30000);
    // The new limit applies to requests encoded from now on, whether encode() is called directly
    // or through putCopy().
    connection.setTransferTimeout(2000);
    QCOMPARE(connection.encode(get).transferTimeout(), 2000);
    connection.putCopy(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("bk"));
    QCOMPARE(connection.sent.first().transferTimeout(), 2000);
}

void TestStorageEncode::emptyEndpointSendsNothing()
{
    StorageTest::useEndpoint(QString());
    QAmazonConnection connection("Vesk", "AKID", "SECRET");
    const QNetworkRequest encoded =
        connection.encode(request(QStringLiteral("verb=GET|bucket=bk|filename=a")));
    // Put back before the checks, because a failing QVERIFY leaves the function at once and the
    // later tests would inherit the empty endpoint.
    StorageTest::useEndpoint(endpoint);
    QVERIFY(encoded.url().isEmpty());
    // Nothing to look up: the request fails at once and says nothing of a host.
    QVERIFY(!connection.getModified("bk", "a").isValid());
    QVERIFY(connection.errorCode != 0);
}

// The URLs in some rows carry a key id and a signature, which must not remain in the text. A URL
// is cut from "http" up to the next blank or the end, and the blanks around it stay, hence the two
// blanks in "A  B".
void TestStorageEncode::filterError_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no URL") << "Connection refused"
                            << "Connection refused";
    QTest::newRow("URL between words") << "A https://bk.s3/a?AWSAccessKeyId=K&Signature=S B"
                                       << "A  B";
    QTest::newRow("transfer error")
        << "Error transferring https://bk.s3.example.test:4443/a?AWSAccessKeyId=AKID"
           "&Signature=x%2F&Expires=1 - server replied: Forbidden"
        << "Error transferring  - server replied: Forbidden";
    QTest::newRow("URL at the end") << "Host not found: https://bk.s3/a?Signature=S"
                                    << "Host not found: ";
    // A second URL in the same text is left as it is.
    QTest::newRow("only the first URL goes") << "A http://x B http://y C"
                                             << "A  B http://y C";
    QTest::newRow("case-sensitive") << "A HTTPS://x B"
                                    << "A HTTPS://x B";
}

void TestStorageEncode::filterError()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(QAmazonConnection::filterError(text), expected);
}

// Network requests need an application object but no display, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestStorageEncode)
#include "tst_storage_encode.moc"
