// Orders sent to the local FTP server: the stored file, its name and the recorded upload name.
#include "output/uploadtovlo.h"
#include "tests/foundation/peerhelpers.h"
#include "tests/output/uploadtest.h"

#include <QtTest>

using namespace UploadTest;

// Sends orders with UploadToVLO::send to an FTP server on this machine and checks the returned
// text, the files in the server's own folder and the upload name recorded afterwards. The server
// must already be running, since initTestCase() only looks up its port. init() resets the settings
// before every row, so each test calls useServer() itself before sending.
class TestUploadFtp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void sends_data();
    void sends();
    void failedExportSendsNothing();

private:
    QString remoteFile(const QString& name) const
    {
        return Peers::dir(m_peer) + QStringLiteral("/root/Orders/Shutter_") + name
            + QStringLiteral(".xml");
    }
    void useServer(SupplierItem& record, const QString& user, const QString& password);
    const QString m_peer = QStringLiteral("upload_ftp");
};

void TestUploadFtp::initTestCase()
{
    TestSupport::initApplicationFolders();
    // A failure here makes Qt Test skip all the tests of the class.
    QVERIFY2(Peers::port(m_peer) > 0, "the FTP peer is not running");
}

void TestUploadFtp::init()
{
    resetSettings();
}

void TestUploadFtp::useServer(SupplierItem& record, const QString& user, const QString& password)
{
    // The port goes through the settings, while host, user and password travel in the record.
    Utils::settings->setValue(QStringLiteral("ftpPort_i"), Peers::port(m_peer));
    fill(record, QStringLiteral("ftp"), QStringLiteral("127.0.0.1"), user, password);
}

void TestUploadFtp::sends_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("account");
    QTest::newRow("@ : % / and é") << "rw" << Peers::sharedPassword << "C111111";
    QTest::newRow("@ % : /") << "edi" << Peers::ftpPassword << "C111111";
    // Without an account the recorded name begins with an underscore, which after the prefix in
    // remoteFile() gives "Shutter__".
    QTest::newRow("no account ID") << "rw" << Peers::sharedPassword << "";
}

// Each send stores a new file, byte-equal to the export, and records its name.
void TestUploadFtp::sends()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, account);
    SupplierItem record;
    useServer(record, user, password);
    const QString order = exportableOrder();

    QStringList names;
    // The same order is sent twice: the second upload must get a new name and leave the first file
    // in place.
    for (int round = 0; round < 2; ++round) {
        UploadToVLO exporter;
        // The two clock readings enclose the send and bound the time accepted by isUploadName().
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        QCOMPARE(exporter.send(order, &record, account), QString());
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        const QString name = vloUpload();
        QVERIFY2(isUploadName(name, account, before, after), qPrintable(name));
        QCOMPARE(exporter.xmlFile, SupplierXmlTest::xmlPath(orderID));
        const QByteArray local = TestSupport::readFile(exporter.xmlFile);
        // Keeps two empty reads from passing as equal files.
        QVERIFY(!local.isEmpty());
        QCOMPARE(TestSupport::readFile(remoteFile(name)), local);
        names << name;
    }
    QVERIFY(names.at(0) != names.at(1));
    QVERIFY(QFile::exists(remoteFile(names.at(0))));
    if (account.isEmpty())
        QVERIFY(QFileInfo(remoteFile(names.at(0))).fileName().startsWith("Shutter__"));
}

void TestUploadFtp::failedExportSendsNothing()
{
    SupplierItem record;
    // Uses the same login as a row of sends(), so the failure comes from the order and not from
    // the server.
    useServer(record, QStringLiteral("rw"), Peers::sharedPassword);
    const QString connections = Peers::dir(m_peer) + QStringLiteral("/connections.log");
    const QByteArray before = TestSupport::readFile(connections);
    UploadToVLO exporter;
    QCOMPARE(exporter.send(orderWithoutProps(), &record, QStringLiteral("C111111")),
             QStringLiteral("Missing data in order"));
    // A failed export must leave the previously recorded name untouched.
    QCOMPARE(vloUpload(), previousUpload);
    // The server may close an earlier connection late; a new one would log a line.
    QTest::qWait(200);
    QCOMPARE(TestSupport::readFile(connections), before);
}

QTEST_GUILESS_MAIN(TestUploadFtp)
#include "tst_upload_ftp.moc"
