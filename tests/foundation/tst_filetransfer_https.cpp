#include "foundation/filetransfer.h"
#include "foundation/logrotate.h"
#include "foundation/utils.h"
#include "tests/foundation/peerhelpers.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTest>

// Uploads by POST to a local HTTPS server whose certificate comes from a test CA.
class TestFileTransferHttps : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void postsFileToTrustedServer();
    void refusesUntrustedServer();
    void masksPasswordsBehindAuthentication_data();
    void masksPasswordsBehindAuthentication();

private:
    QUrl url() const;
    QStringList posts() const;
    QSslConfiguration m_original;
    QString m_local;
    QByteArray m_content;
};

void TestFileTransferHttps::initTestCase()
{
    TestSupport::initApplicationFolders();
    QVERIFY2(Peers::port(QStringLiteral("https")) > 0, "the HTTPS peer is not running");
    m_original = QSslConfiguration::defaultConfiguration();
    m_local = Utils::appDataFolder + QStringLiteral("/tmp/Shutter_1.xml");
    // Bytes that form encoding would change if anything re-encoded the body.
    m_content =
        QByteArray("<?xml version=\"1.0\"?>\n<a b=\"1&amp;2\">x=y&z=%41 +</a>\n\xc3\xa9\r\n");
    QVERIFY(TestSupport::writeFile(m_local, m_content));
}

void TestFileTransferHttps::init()
{
    QSslConfiguration::setDefaultConfiguration(m_original);
}

void TestFileTransferHttps::cleanup()
{
    QSslConfiguration::setDefaultConfiguration(m_original);
}

QUrl TestFileTransferHttps::url() const
{
    QUrl u;
    u.setScheme(QStringLiteral("https"));
    u.setHost(QStringLiteral("127.0.0.1"));
    u.setPort(Peers::port(QStringLiteral("https")));
    u.setPath(QStringLiteral("/Orders/Shutter_1.xml"));
    return u;
}

QStringList TestFileTransferHttps::posts() const
{
    return QDir(Peers::dir(QStringLiteral("https")) + QStringLiteral("/posts"))
        .entryList({QStringLiteral("*.body")}, QDir::Files, QDir::Name);
}

void TestFileTransferHttps::postsFileToTrustedServer()
{
    const QString peer = Peers::dir(QStringLiteral("https"));
    const auto ca = QSslCertificate::fromPath(peer + QStringLiteral("/ca.pem"));
    QCOMPARE(ca.size(), 1);
    QSslConfiguration trusting = m_original;
    trusting.addCaCertificates(ca);
    QSslConfiguration::setDefaultConfiguration(trusting);

    TestSupport::MessageCapture messages;
    const QStringList before = posts();
    FileTransfer transfer;
    transfer.appendTransfer(url(), xferPost, m_local);
    QVERIFY(Peers::waitFinished(transfer));
    QCOMPARE(transfer.error(), QString());

    const QStringList after = posts();
    QCOMPARE(after.size(), before.size() + 1);
    const QString base = peer + QStringLiteral("/posts/") + after.last().chopped(5);
    QCOMPARE(TestSupport::readFile(base + QStringLiteral(".body")), m_content);
    const QString headers =
        QString::fromUtf8(TestSupport::readFile(base + QStringLiteral(".headers")));
    QVERIFY2(headers.startsWith(QLatin1String("POST /Orders/Shutter_1.xml\n")),
             qPrintable(headers));
    QVERIFY2(headers.contains(QLatin1String("Content-Type: application/x-www-form-urlencoded\n")),
             qPrintable(headers));
    for (const QString& m : messages.messages())
        QVERIFY2(!m.contains(QLatin1String("content-type missing"), Qt::CaseInsensitive),
                 qPrintable(m));
}

void TestFileTransferHttps::refusesUntrustedServer()
{
    const QStringList before = posts();
    FileTransfer transfer;
    transfer.appendTransfer(url(), xferPost, m_local);
    QVERIFY(Peers::waitFinished(transfer));
    QVERIFY(!transfer.error().isEmpty());
    QCOMPARE(posts(), before);
}

void TestFileTransferHttps::masksPasswordsBehindAuthentication_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("fails");
    const QString right = Peers::httpsAuthPassword;
    QTest::newRow("right credentials") << "api" << right << "/Orders/ok.xml" << false;
    QTest::newRow("server error") << "api" << right << "/fail500/x.xml" << true;
    QTest::newRow("challenge, # and ?") << "nobody" << right << "/Orders/x.xml" << true;
    QTest::newRow("challenge, blank") << "api"
                                      << "ab cd"
                                      << "/Orders/x.xml" << true;
    QTest::newRow("challenge, @ : % / and é")
        << "api" << Peers::sharedPassword << "/Orders/x.xml" << true;
    QTest::newRow("challenge, @ % : /") << "api" << Peers::ftpPassword << "/Orders/x.xml" << true;
}

// Neither error() nor any diag line holds the password, in any of its renderings.
void TestFileTransferHttps::masksPasswordsBehindAuthentication()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, path);
    QFETCH(bool, fails);
    const QString fixture = QStringLiteral("https_auth");
    QVERIFY2(Peers::port(fixture) > 0, "the HTTPS peer with authentication is not running");
    QSslConfiguration trusting = m_original;
    trusting.addCaCertificates(QSslCertificate::fromPath(Peers::dir(fixture) + "/ca.pem"));
    QSslConfiguration::setDefaultConfiguration(trusting);

    const QString logs = Utils::appDataFolder + QStringLiteral("/logs");
    QDir(logs).removeRecursively();
    QDir().mkpath(logs);
    _log = new LogRotate(102400, logs, QStringLiteral("diag"), 2);
    const QtMessageHandler previous = qInstallMessageHandler(myMessageOutput);
    QUrl url = Peers::httpsAuthUrl(fixture, path, password);
    url.setUserName(user);
    FileTransfer transfer;
    transfer.appendTransfer(url, xferPost, m_local);
    const bool finished = Peers::waitFinished(transfer);
    qInstallMessageHandler(previous);
    delete _log;
    _log = nullptr;
    QVERIFY(finished);

    QCOMPARE(!transfer.error().isEmpty(), fails);
    QVERIFY2(!Peers::leaksPassword(transfer.error(), password), qPrintable(transfer.error()));
    const QString log = QString::fromUtf8(TestSupport::readFile(logs + "/diag1.txt"));
    QVERIFY(log.contains(fails ? "File transfer Failed: " : "file transfer complete"));
    for (const QString& line : log.split('\n'))
        QVERIFY2(!Peers::leaksPassword(line, password), qPrintable(line));
}

QTEST_GUILESS_MAIN(TestFileTransferHttps)
#include "tst_filetransfer_https.moc"
