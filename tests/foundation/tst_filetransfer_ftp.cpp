#include "foundation/filetransfer.h"
#include "foundation/logrotate.h"
#include "foundation/utils.h"
#include "tests/foundation/peerhelpers.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

// Uploads and downloads against a local FTP server, through the real log.
class TestFileTransferFtp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void downloadsExactBytes();
    void uploadsLocalFile();
    void reportsFailures_data();
    void reportsFailures();
    void logsNoPassword();

private:
    QString logText() const;
    QString m_logs;
    QtMessageHandler m_previous = nullptr;
    const QString m_peer = QStringLiteral("ftp_transfer");
};

void TestFileTransferFtp::initTestCase()
{
    TestSupport::initApplicationFolders();
    QVERIFY2(Peers::port(m_peer) > 0, "the FTP peer is not running");
    m_logs = Utils::appDataFolder + QStringLiteral("/logs");
    _log = new LogRotate(102400, m_logs, QStringLiteral("diag"), 2);
    m_previous = qInstallMessageHandler(myMessageOutput);
}

void TestFileTransferFtp::cleanupTestCase()
{
    qInstallMessageHandler(m_previous);
    delete _log;
    _log = nullptr;
}

QString TestFileTransferFtp::logText() const
{
    return QString::fromUtf8(TestSupport::readFile(m_logs + QStringLiteral("/diag1.txt"))
                             + TestSupport::readFile(m_logs + QStringLiteral("/diag2.txt")));
}

void TestFileTransferFtp::downloadsExactBytes()
{
    FileTransfer transfer;
    QSignalSpy finished(&transfer, &FileTransfer::finished);
    transfer.appendTransfer(Peers::ftpUrl(m_peer, QStringLiteral("/Addresses/C123456.txt")),
                            xferGet, QString());
    QVERIFY(Peers::waitFinished(transfer));
    QCOMPARE(transfer.error(), QString());
    QVERIFY(transfer.reply());
    const QString fixture = QStringLiteral("filetransfer/Addresses/C123456.txt");
    QCOMPARE(transfer.reply()->readAll(), TestSupport::readFile(TestSupport::fixture(fixture)));
    QCOMPARE(finished.count(), 1);
}

void TestFileTransferFtp::uploadsLocalFile()
{
    const QString local = Utils::appDataFolder + QStringLiteral("/tmp/Shutter_1.xml");
    QByteArray content("<?xml version=\"1.0\"?>\n<order id=\"A&amp;B\">\xc3\xa9</order>\n");
    content.append(QByteArray(3000, 'z'));
    QVERIFY(TestSupport::writeFile(local, content));

    FileTransfer transfer;
    transfer.appendTransfer(Peers::ftpUrl(m_peer, QStringLiteral("/Orders/Shutter_1.xml")), xferPut,
                            local);
    QVERIFY(Peers::waitFinished(transfer));
    QCOMPARE(transfer.error(), QString());
    const QString remote = Peers::dir(m_peer) + QStringLiteral("/root/Orders/Shutter_1.xml");
    QCOMPARE(TestSupport::readFile(remote), content);
}

void TestFileTransferFtp::reportsFailures_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("expected");

    QTest::newRow("missing remote file")
        << int(xferGet) << "/Addresses/Missing.txt" << Peers::ftpPassword << "edi"
        << ".txt: ";
    QTest::newRow("upload into a missing folder")
        << int(xferPut) << "/NoSuchFolder/Shutter_2.xml" << Peers::ftpPassword << "edi"
        << "xml: ";
    QTest::newRow("wrong password") << int(xferGet) << "/Addresses/C123456.txt"
                                    << "p@ss%w:rd/y"
                                    << "edi"
                                    << "authentication required";
    QTest::newRow("no credentials") << int(xferGet) << "/Addresses/C123456.txt" << QString()
                                    << QString() << "authentication required";
    // Passwords whose renderings in a URL all differ.
    QTest::newRow("read-only user uploads")
        << int(xferPut) << "/Orders/Shutter_9.xml" << Peers::sharedPassword << "ro"
        << "Not enough privileges.";
    QTest::newRow("shared password, missing file")
        << int(xferGet) << "/Addresses/Missing.txt" << Peers::sharedPassword << "rw"
        << ".txt: ";
    QTest::newRow("wrong password with a blank") << int(xferGet) << "/Addresses/C123456.txt"
                                                 << "ab cd"
                                                 << "rw"
                                                 << "authentication required";
    QTest::newRow("wrong password with # and ?") << int(xferGet) << "/Addresses/C123456.txt"
                                                 << "a b#c?d"
                                                 << "rw"
                                                 << "authentication required";
}

void TestFileTransferFtp::reportsFailures()
{
    QFETCH(int, action);
    QFETCH(QString, path);
    QFETCH(QString, password);
    QFETCH(QString, user);
    QFETCH(QString, expected);
    const QString local = Utils::appDataFolder + QStringLiteral("/tmp/upload.xml");
    QVERIFY(TestSupport::writeFile(local, "<order/>"));

    // A successful login just before must not carry over to the wrong password.
    FileTransfer earlier;
    earlier.appendTransfer(Peers::ftpUrl(m_peer, QStringLiteral("/Addresses/C123456.txt")), xferGet,
                           QString());
    QVERIFY(Peers::waitFinished(earlier));
    QCOMPARE(earlier.error(), QString());

    FileTransfer transfer;
    QSignalSpy finished(&transfer, &FileTransfer::finished);
    transfer.appendTransfer(Peers::ftpUrl(m_peer, path, password, user), xferAction(action),
                            action == xferGet ? QString() : local);
    QVERIFY(Peers::waitFinished(transfer));
    QVERIFY2(transfer.error().contains(expected), qPrintable(transfer.error()));
    QVERIFY2(!Peers::leaksPassword(transfer.error()), qPrintable(transfer.error()));
    if (!password.isEmpty())
        QVERIFY2(!Peers::leaksPassword(transfer.error(), password), qPrintable(transfer.error()));
    QCOMPARE(finished.count(), 1);
}

void TestFileTransferFtp::logsNoPassword()
{
    const QString log = logText();
    QVERIFY(log.contains(QLatin1String(" Warning: File transfer Failed: ")));
    QVERIFY(log.contains(QLatin1String(" Warning: file authenticationRequired")));
    QVERIFY(
        log.contains(QLatin1String(" Warning: File transfer Error AuthenticationRequiredError")));
    QVERIFY(log.contains(QLatin1String(" Info: file transfer complete")));
    QVERIFY(log.contains(QLatin1String(" Info: Start transfer 2 \"C123456.txt\"")));
    const QString port = QString::number(Peers::port(m_peer));
    QVERIFY(log.contains(
        QStringLiteral(" Info: transferring ftp://edi:xxx@127.0.0.1:%1/Orders/Shutter_1.xml")
            .arg(port)));
    QVERIFY(log.contains(
        QStringLiteral(" Info: transferring ftp://127.0.0.1:%1/Addresses/C123456.txt").arg(port)));
    QVERIFY(log.contains(QLatin1String("Not enough privileges.")));
    const QStringList lines = log.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        for (const QString& password : {Peers::ftpPassword, Peers::sharedPassword,
                                        QStringLiteral("ab cd"), QStringLiteral("a b#c?d")})
            QVERIFY2(!Peers::leaksPassword(line, password), qPrintable(line));
    }
}

QTEST_GUILESS_MAIN(TestFileTransferFtp)
#include "tst_filetransfer_ftp.moc"
