#include "foundation/filetransfer.h"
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

QTEST_GUILESS_MAIN(TestFileTransferHttps)
#include "tst_filetransfer_https.moc"
