// Orders posted to the local HTTPS server behind Basic authentication: the body it received,
// its failures with no form of the password shown, and a server the system does not trust.
#include "output/uploadtovlo.h"
#include "tests/foundation/peerhelpers.h"
#include "tests/output/uploadtest.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QtTest>

using namespace UploadTest;

// init() and cleanup() bracket each row with a change to the process-wide TLS defaults, so no row
// leaves its trust settings to the next.
class TestUploadHttps : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void posts_data();
    void posts();
    void untrustedServer();

private:
    // Lists the request bodies the peer has stored so far. They pile up over the rows, so tests
    // compare the list before and after a send. The order is by text (10.body sorts before
    // 2.body), which is enough because callers use the count or compare whole lists.
    QStringList postedBodies() const
    {
        return QDir(Peers::dir(m_peer) + QStringLiteral("/posts"))
            .entryList({QStringLiteral("*.body")}, QDir::Files, QDir::Name);
    }
    // Sends one order and reports the clock just before and just after; the time in the recorded
    // upload name must lie between the two.
    QString send(const QString& user, const QString& password, qint64* before, qint64* after,
                 DiagLog* log = nullptr);
    const QString m_peer = QStringLiteral("upload_https");
    QSslConfiguration m_original;
};

void TestUploadHttps::initTestCase()
{
    TestSupport::initApplicationFolders();
    QVERIFY2(Peers::port(m_peer) > 0, "the HTTPS peer is not running");
    // Taken before the first init() adds the test authority, so it still holds the system's own
    // trust.
    m_original = QSslConfiguration::defaultConfiguration();
}

void TestUploadHttps::init()
{
    // Starts from the saved original and not from the current default, so the peer's certificate
    // authority is never added twice.
    QSslConfiguration trusting = m_original;
    trusting.addCaCertificates(QSslCertificate::fromPath(Peers::dir(m_peer) + "/ca.pem"));
    // The default applies to connections made afterwards, so it has to be in place before the
    // upload starts.
    QSslConfiguration::setDefaultConfiguration(trusting);
    resetSettings();
}

void TestUploadHttps::cleanup()
{
    QSslConfiguration::setDefaultConfiguration(m_original);
}

QString TestUploadHttps::send(const QString& user, const QString& password, qint64* before,
                              qint64* after, DiagLog* log)
{
    // resetSettings() removes this key, so callers must reset first and send afterwards.
    Utils::settings->setValue(QStringLiteral("httpsPort_i"), Peers::port(m_peer));
    SupplierItem record;
    fill(record, QStringLiteral("https"), QStringLiteral("127.0.0.1"), user, password);
    // Exported before the clock is read, which keeps the time window down to the upload alone.
    const QString order = exportableOrder();
    UploadToVLO exporter;
    *before = QDateTime::currentMSecsSinceEpoch();
    const QString result = exporter.send(order, &record, QStringLiteral("C111111"));
    *after = QDateTime::currentMSecsSinceEpoch();
    // Closed here so that the caller can read a finished log; untrustedServer() passes none.
    if (log)
        log->stop();
    return result;
}

void TestUploadHttps::posts_data()
{
    // The folder picks the peer's answer: "Orders" is accepted and "fail500" gets a server error.
    // Both run with both users, so each password is tried on success and on failure.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("fails");
    QTest::newRow("blank # and ?")
        << "Orders" << Peers::httpsAuthUser << Peers::httpsAuthPassword << false;
    QTest::newRow("@ : % / and é") << "Orders"
                                   << "rw" << Peers::sharedPassword << false;
    QTest::newRow("server error, blank # and ?")
        << "fail500" << Peers::httpsAuthUser << Peers::httpsAuthPassword << true;
    QTest::newRow("server error, @ : % / and é") << "fail500"
                                                 << "rw" << Peers::sharedPassword << true;
}

// The credentials go out after the server's challenge; only a 200 records the upload name.
void TestUploadHttps::posts()
{
    QFETCH(QString, folder);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, fails);
    // Replaces the default folder that init() set with the one of this row.
    resetSettings(folder);
    const QStringList earlier = postedBodies();
    qint64 before = 0;
    qint64 after = 0;
    DiagLog log;
    const QString result = send(user, password, &before, &after, &log);

    // The leak checks stand before the branch, so they cover accepted and failed posts alike.
    QVERIFY2(!Peers::leaksPassword(result, password), qPrintable(result));
    const QStringList lines = log.lines();
    for (const QString& line : lines)
        QVERIFY2(!Peers::leaksPassword(line, password), qPrintable(line));
    if (fails) {
        QVERIFY2(result.contains(QStringLiteral("server replied: Internal Server Error")),
                 qPrintable(result));
        QCOMPARE(vloUpload(), previousUpload);
        // The peer stores nothing for a post it answers with an error.
        QCOMPARE(postedBodies(), earlier);
        return;
    }
    // An empty result means success; any text is an error for the user.
    QCOMPARE(result, QString());
    const QString name = vloUpload();
    QVERIFY2(isUploadName(name, QStringLiteral("C111111"), before, after), qPrintable(name));
    const QStringList bodies = postedBodies();
    QCOMPARE(bodies.size(), earlier.size() + 1);
    // The peer numbers its files from 1, so the count is also the number of the newest post: with
    // two earlier bodies the new one is 3.body, beside 3.headers.
    const QString base =
        Peers::dir(m_peer) + QStringLiteral("/posts/") + QString::number(bodies.size());
    // The body must be the exported XML file byte for byte, with no form encoding, although the
    // content type names a form.
    QCOMPARE(TestSupport::readFile(base + QStringLiteral(".body")),
             TestSupport::readFile(SupplierXmlTest::xmlPath(orderID)));
    const QString headers = QString::fromUtf8(TestSupport::readFile(base + ".headers"));
    // The stored headers begin with the request line, which ties the name in the settings to the
    // name used on the server.
    QVERIFY2(headers.startsWith("POST /Orders/Shutter_" + name + ".xml\n"), qPrintable(headers));
    QCOMPARE(headers.count("Content-Type:", Qt::CaseInsensitive), 1);
    QVERIFY(
        headers.contains("Content-Type: application/x-www-form-urlencoded\n", Qt::CaseInsensitive));
}

void TestUploadHttps::untrustedServer()
{
    // init() has already trusted the peer's authority for this test too, so that is undone here.
    QSslConfiguration::setDefaultConfiguration(m_original);
    const QStringList earlier = postedBodies();
    qint64 before = 0;
    qint64 after = 0;
    const QString result = send(Peers::httpsAuthUser, Peers::httpsAuthPassword, &before, &after);
    // The wording is left open; an empty result would mean that the order was sent.
    QVERIFY(!result.isEmpty());
    QVERIFY2(!Peers::leaksPassword(result, Peers::httpsAuthPassword), qPrintable(result));
    QCOMPARE(vloUpload(), previousUpload);
    // A refused certificate ends the handshake before any HTTP goes out, so no new body can have
    // arrived.
    QCOMPARE(postedBodies(), earlier);
}

QTEST_GUILESS_MAIN(TestUploadHttps)
#include "tst_upload_https.moc"
