/*
 * Drives QAmazonConnection against a local S3Peer that is told to misbehave, and checks what the
 * caller then sees: return values, lastError, errorCode, the cloudError signal and the entries
 * kept. The objects under p/ are seeded once, while init() gives a test a reset peer and a new
 * connection, so an armed fault or an old error does not carry over. A test arms a fault with an
 * HTTP method, a URL pattern and a count, then sends the request that should meet it. Qt Test runs
 * the slots in declaration order, which matters because the last one quits the application.
 */
#include "storage/qamazonconnection.h"
#include "tests/storage/s3peer.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

// Faults injected by the storage peer: each ends clearly, without a hang, and keeps what
// earlier pages gave.
class TestStorageFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void listingFaults_data();
    void listingFaults();
    void copyAnsweredWithError_data();
    void copyAnsweredWithError();
    void objectFaults_data();
    void objectFaults();
    void stallRunsIntoTheBound();
    // Last: quitting the application ends every later wait too.
    void quitEndsTheWait();

private:
    S3Peer m_peer{QStringLiteral("s3_faults")};
    std::unique_ptr<QAmazonConnection> m_connection;
};

namespace {
// Compared word for word with lastError, so a change of wording in the connection has to be made
// here too.
const QString timeoutText = QStringLiteral("The cloud storage did not answer in time.");
// The request for page 1 carries no token, so a fault armed with this pattern lets page 1 through
// and hits page 2.
const QString pagePattern = QStringLiteral("continuation-token=");
}

void TestStorageFaults::initTestCase()
{
    // A text from prepare() is the reason to skip. QSKIP inside initTestCase() skips the whole
    // class, not just this slot.
    const QString missing = m_peer.prepare();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    // 1500 keys make a full page of 1000 and a second one of 500. The counts 1000 and 1500 in the
    // tests below depend on this number.
    QCOMPARE(m_peer.seed(QStringLiteral("p/"), 1500), 1500);
}

void TestStorageFaults::init()
{
    QVERIFY(m_peer.reset());
    // Assigning the new connection destroys the previous one together with the lastError and
    // errorCode it held. The seeded objects stay in the peer.
    m_connection = std::make_unique<QAmazonConnection>("Vesk", "S3RVER", "S3RVER");
}

void TestStorageFaults::listingFaults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("pattern");
    // The exact number of log entries expected. 0 means that the number is not checked, and the
    // fault is then armed ten times instead of once.
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("errorCode");

    // Page 1 gives 1000 entries and page 2 fails, hence two requests and 1000 kept. An empty error
    // column leaves the wording open: lastError must then just be filled and free of "http".
    QTest::newRow("500 on page 2") << "status" << 500 << pagePattern << 2 << 1000 << QString()
                                   << int(QNetworkReply::InternalServerError);
    QTest::newRow("403 on page 1") << "status" << 403 << QString() << 1 << 0 << QString()
                                   << int(QNetworkReply::ContentAccessDenied);
    // An expected errorCode of 0 means that the HTTP exchange itself went well. The fault is in
    // the body alone, so the listing code has to notice it and set lastError itself.
    QTest::newRow("empty body") << "empty" << 0 << pagePattern << 2 << 1000
                                << QStringLiteral("No data received") << 0;
    // The entries of page 2 are still good, so 1000 + 500 = 1500 are kept. The listing must stop
    // after two requests, because following a token it has already used would go round without
    // end.
    QTest::newRow("same token again") << "repeat-token" << 0 << pagePattern << 2 << 1500
                                      << QStringLiteral("Listing did not progress") << 0;
    QTest::newRow("page cut mid-XML") << "truncated" << 0 << pagePattern << 2 << 1000
                                      << QStringLiteral("Listing reply could not be read") << 0;
    // The empty pattern lets the fault hit page 1, so nothing is kept and no second request may
    // follow.
    QTest::newRow("error document") << "copy-error" << 0 << QString() << 1 << 0
                                    << QStringLiteral("Unexpected listing reply") << 0;
    // Clients send a request again when its connection closes before any answer: armed for
    // every attempt, which the log then counts.
    QTest::newRow("connection dropped") << "drop" << 0 << pagePattern << 0 << 1000 << QString()
                                        << int(QNetworkReply::RemoteHostClosedError);
}

void TestStorageFaults::listingFaults()
{
    QFETCH(QString, fault);
    QFETCH(int, status);
    QFETCH(QString, pattern);
    QFETCH(int, requests);
    QFETCH(int, kept);
    QFETCH(QString, error);
    QFETCH(int, errorCode);

    // Both listing calls go through the same fault. The reset between them empties the log, so the
    // request count holds for one round alone.
    for (bool details : {false, true}) {
        QVERIFY(m_peer.reset());
        QVERIFY(m_peer.arm(fault, QStringLiteral("GET"), pattern, requests ? 1 : 10,
                           {{QStringLiteral("status"), status}}));
        // The connection serves both rounds, so a code left by the first could satisfy the check
        // in the second.
        m_connection->errorCode = 0;
        int listed = 0;
        if (details) {
            QMap<QString, S3Info> result;
            m_connection->getCloudDirContentsLastModified(QStringLiteral("bk"),
                                                          QStringLiteral("p/"), result);
            listed = result.size();
        } else {
            listed = m_connection->getCloudDirContents(QStringLiteral("bk"), QStringLiteral("p/"))
                         .size();
        }
        // A page cut inside an entry may add that entry's key; nothing else.
        QVERIFY2(listed == kept || (fault == QLatin1String("truncated") && listed == kept + 1),
                 qPrintable(QString::number(listed)));
        if (requests)
            QCOMPARE(m_peer.log().size(), requests);
        QCOMPARE(m_connection->errorCode, errorCode);
        QVERIFY(!m_connection->lastError.isEmpty());
        if (!error.isEmpty())
            QCOMPARE(m_connection->lastError, error);
        // Qt's own network error texts can contain the request URL, and lastError must not pass it
        // on.
        QVERIFY2(!m_connection->lastError.contains(QLatin1String("http")),
                 qPrintable(m_connection->lastError));
    }
}

void TestStorageFaults::copyAnsweredWithError_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("error");
    QTest::newRow("200 with an error body") << "copy-error"
                                            << "Copy failed: InternalError";
    QTest::newRow("200 with nothing") << "empty"
                                      << "Copy failed: unexpected reply";
}

// Status 200 does not prove that an S3 copy was done, since the body may hold an error document or
// nothing. putCopy() therefore has to judge the body: it returns false, emits cloudError once and
// does not emit finished.
void TestStorageFaults::copyAnsweredWithError()
{
    QFETCH(QString, fault);
    QFETCH(QString, error);
    m_connection->putDataToFile(QStringLiteral("c/src"), QStringLiteral("bk"), "order", false);
    // Anchored to the target path and armed after the source was stored, so it is the copy's own
    // PUT that meets the fault.
    QVERIFY(m_peer.arm(fault, QStringLiteral("PUT"), QStringLiteral("^/c/dst")));
    // Attached after the preparing PUT, so the counts below belong to the copy alone.
    QSignalSpy finished(m_connection.get(), &QCloudConnection::finished);
    QSignalSpy errors(m_connection.get(), &QCloudConnection::cloudError);
    QVERIFY(!m_connection->putCopy(QStringLiteral("c/src"), QStringLiteral("c/dst"),
                                   QStringLiteral("bk")));
    QCOMPARE(m_connection->lastError, error);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(errors.count(), 1);
}

void TestStorageFaults::objectFaults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("errorCode");
    QTest::newRow("404") << "status" << 404 << int(QNetworkReply::ContentNotFoundError);
    QTest::newRow("405") << "status" << 405
                         << int(QNetworkReply::ContentOperationNotPermittedError);
    QTest::newRow("500") << "status" << 500 << int(QNetworkReply::InternalServerError);
    QTest::newRow("dropped") << "drop" << 0 << int(QNetworkReply::RemoteHostClosedError);
    // Qt reports a body that ends too early with the same code as a connection closed without an
    // answer.
    QTest::newRow("cut short") << "short" << 0 << int(QNetworkReply::RemoteHostClosedError);
}

// Meets the same fault with a GET and then a DELETE on one object, and reads the object back at
// the end to show that the failed DELETE left it in place.
void TestStorageFaults::objectFaults()
{
    QFETCH(QString, fault);
    QFETCH(int, status);
    QFETCH(int, errorCode);
    m_connection->putDataToFile(QStringLiteral("o/a"), QStringLiteral("bk"), "abc", false);
    // With a count of 1 the client's own second attempt after a drop would succeed, and the
    // expected error would not appear.
    const int count = fault == QLatin1String("drop") ? 10 : 1;
    QVERIFY(m_peer.arm(fault, QStringLiteral("GET"), QStringLiteral("^/o/a"), count,
                       {{QStringLiteral("status"), status}}));
    // Plain GETs hand the failed reply back for the caller to judge.
    QCOMPARE(int(m_connection->getReply("bk", "o/a", nullptr)->error()), errorCode);
    // A fault is armed for one method, so the DELETE needs its own.
    QVERIFY(m_peer.arm(fault, QStringLiteral("DELETE"), QStringLiteral("^/o/a"), count,
                       {{QStringLiteral("status"), status}}));
    QSignalSpy errors(m_connection.get(), &QCloudConnection::cloudError);
    // Unlike getReply(), remove() judges the reply itself: it returns false, fills lastError and
    // emits cloudError once.
    QVERIFY(!m_connection->remove(QStringLiteral("o/a"), QStringLiteral("bk")));
    QCOMPARE(errors.count(), 1);
    QVERIFY(!m_connection->lastError.isEmpty());
    QVERIFY(!m_connection->lastError.contains(QLatin1String("http")));
    // Removes what is left of the faults, such as unused drops out of the ten, so that the read
    // below meets a normal peer.
    QVERIFY(m_peer.reset());
    QCOMPARE(m_connection->getReply("bk", "o/a", nullptr)->readAll(), QByteArray("abc"));
}

// Lets the peer hold back its answer on three paths: a HEAD, the second page of a listing and a
// copy. Each waits for the full 2000 ms, so the test takes about 6 seconds.
void TestStorageFaults::stallRunsIntoTheBound()
{
    m_connection->setTransferTimeout(2000);
    QVERIFY(m_peer.arm(QStringLiteral("stall"), QStringLiteral("HEAD"), QString()));
    QSignalSpy errors(m_connection.get(), &QCloudConnection::cloudError);
    QVERIFY(!m_connection->getModified("bk", "p/00001").isValid());
    QCOMPARE(m_connection->lastError, timeoutText);
    // A timeout ends with the code of a cancelled operation, so the text in lastError is what
    // names the cause.
    QCOMPARE(m_connection->errorCode, int(QNetworkReply::OperationCanceledError));
    QCOMPARE(errors.count(), 1);

    // The stall hits page 2, and the 1000 entries of page 1 must stay in result although the call
    // ends with an error.
    QVERIFY(m_peer.arm(QStringLiteral("stall"), QStringLiteral("GET"), pagePattern));
    QMap<QString, S3Info> result;
    m_connection->getCloudDirContentsLastModified(QStringLiteral("bk"), QStringLiteral("p/"),
                                                  result);
    QCOMPARE(result.size(), 1000);
    QCOMPARE(m_connection->lastError, timeoutText);

    QVERIFY(m_peer.arm(QStringLiteral("stall"), QStringLiteral("PUT"), QString()));
    QVERIFY(!m_connection->putCopy(QStringLiteral("p/00001"), QStringLiteral("c/x"),
                                   QStringLiteral("bk")));
    QCOMPARE(m_connection->lastError, timeoutText);
}

void TestStorageFaults::quitEndsTheWait()
{
    // Armed for two requests: if the second one below were sent after all, it would stall too and
    // could not pass for a success.
    QVERIFY(m_peer.arm(QStringLiteral("stall"), QStringLiteral("HEAD"), QString(), 2));
    // Fires while getModified() is waiting. The new connection from init() does not have the 2000
    // ms bound of the test before, and 300 ms is meant to come well ahead of its own timeout.
    QTimer::singleShot(300, [] { QCoreApplication::exit(0); });
    QVERIFY(!m_connection->getModified("bk", "p/00001").isValid());
    QCOMPARE(m_connection->lastError, QStringLiteral("The cloud storage request was interrupted."));
    // Once the application quits no wait can run: the next request fails at once.
    QVERIFY(!m_connection->getModified("bk", "p/00002").isValid());
    QCOMPARE(m_connection->lastError, QStringLiteral("The cloud storage request was interrupted."));
}

// Gives the test a QCoreApplication without a GUI, which the network requests, the timers and the
// quit test need.
QTEST_GUILESS_MAIN(TestStorageFaults)
#include "tst_storage_faults.moc"
