// Refused FTP uploads: the text the user sees, nothing recorded, and no form of the password in
// any returned text or log line.
#include "output/uploadtovlo.h"
#include "tests/foundation/peerhelpers.h"
#include "tests/output/uploadtest.h"

#include <QtTest>

using namespace UploadTest;

// Each row of refused_data() sends one order through refused() to a local FTP peer.
class TestUploadFtpFail : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void refused_data();
    void refused();

private:
    const QString m_peer = QStringLiteral("upload_ftp_fail");
};

void TestUploadFtpFail::initTestCase()
{
    TestSupport::initApplicationFolders();
    // A port of zero or less counts as no peer; failing here makes QtTest skip every row instead
    // of blaming the uploader.
    QVERIFY2(Peers::port(m_peer) > 0, "the FTP peer is not running");
}

void TestUploadFtpFail::refused_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expected");
    const QString readOnly = QStringLiteral("Uploading file failed:\nNot enough privileges.");
    const QString login = QStringLiteral("Logging in to 127.0.0.1 failed: authentication required");
    // This user logs in with the right password, so the refusal comes at the transfer itself.
    QTest::newRow("read-only user") << "ro" << Peers::sharedPassword << readOnly;
    // This row and the next pair a user with a password that is not theirs, so both stop at login.
    QTest::newRow("wrong password, @ : % / and é") << "edi" << Peers::sharedPassword << login;
    QTest::newRow("wrong password, @ % : /") << "rw" << Peers::ftpPassword << login;
}

void TestUploadFtpFail::refused()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, expected);
    resetSettings();
    Utils::settings->setValue(QStringLiteral("ftpPort_i"), Peers::port(m_peer));
    SupplierItem record;
    fill(record, QStringLiteral("ftp"), QStringLiteral("127.0.0.1"), user, password);
    const QString order = exportableOrder();

    // Opened after the order is built, so the log starts with the upload.
    DiagLog log;
    UploadToVLO exporter;
    const QString result = exporter.send(order, &record, QStringLiteral("C111111"));
    // Puts the earlier message handler back and deletes the log object before its files are read.
    log.stop();
    QCOMPARE(result, expected);
    // resetSettings() stored previousUpload; a refused upload must leave it there.
    QCOMPARE(vloUpload(), previousUpload);
    // Not even a partial file may remain in the peer's folder.
    QVERIFY(
        QDir(Peers::dir(m_peer) + QStringLiteral("/root/Orders")).entryList(QDir::Files).isEmpty());

    // What the transfer client reported, as logged, and what the upload logged of it.
    QVERIFY(log.contains(QStringLiteral("File transfer Failed: ")));
    QVERIFY(log.contains(QStringLiteral("uploadData error=")));
    QVERIFY(!Peers::leaksPassword(result, password));
    const QStringList lines = log.lines();
    // Checked line by line, so a failure prints the line that gave the password away.
    for (const QString& line : lines)
        QVERIFY2(!Peers::leaksPassword(line, password), qPrintable(line));
}

QTEST_GUILESS_MAIN(TestUploadFtpFail)
#include "tst_upload_ftp_fail.moc"
