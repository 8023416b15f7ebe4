// The supplier URL, the transfer kind and every refusal that comes before a transfer; no server.
#include "admin/ediconfig.h"
#include "output/uploadtovlo.h"
#include "tests/output/uploadtest.h"

#include <QtTest>

using namespace UploadTest;

namespace {
// Holds the URL separators "@", ":" and "/", a letter outside ASCII, and "%41", which a URL parser
// would decode to "A". Any step that parses or decodes the password instead of taking it as it
// stands therefore changes it.
const QString sharedPassword = QStringLiteral("p@ss:w%41rd/1\u00e9");
const QString noScheme = QStringLiteral("UploadTo3rdParty: No valid ediScheme");
}

// url() checks what supplierUrl() builds; the other tests follow a bad scheme, file, path or host
// up to the point where the upload is refused.
class TestUploadUrl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void url_data();
    void url();
    void refusedBeforeTransfer_data();
    void refusedBeforeTransfer();
    void remotePath_data();
    void remotePath();
    void badHost_data();
    void badHost();
};

void TestUploadUrl::initTestCase()
{
    TestSupport::initApplicationFolders();
}

void TestUploadUrl::init()
{
    // Runs before every row, so a port set by one row cannot reach the next.
    resetSettings();
}

void TestUploadUrl::url_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("portKey");
    QTest::addColumn<QVariant>("portValue"); // invalid: no setting
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("warns");
    // An invalid value makes url() skip the setting, which leaves the scheme's default port.
    const QVariant none;
    QTest::newRow("ftp default") << "ftp"
                                 << "ftpPort_i" << none << 21 << int(xferPut) << false;
    QTest::newRow("https default") << "https"
                                   << "httpsPort_i" << none << 443 << int(xferPost) << false;
    QTest::newRow("ftp setting") << "ftp"
                                 << "ftpPort_i" << QVariant(2121) << 2121 << int(xferPut) << false;
    // A port stored as text counts as well: "8443" gives 8443.
    QTest::newRow("https setting as text")
        << "https"
        << "httpsPort_i" << QVariant("8443") << 8443 << int(xferPost) << false;
    // Each scheme reads its own key, so 2121 under ftpPort_i leaves https at 443.
    QTest::newRow("https ignores the ftp port")
        << "https"
        << "ftpPort_i" << QVariant(2121) << 443 << int(xferPost) << false;
    // The last three rows hold unusable ports: zero, a word, and 65536, one above the highest
    // port. Each falls back to the scheme's default and logs a warning.
    QTest::newRow("ftp 0") << "ftp"
                           << "ftpPort_i" << QVariant("0") << 21 << int(xferPut) << true;
    QTest::newRow("https abc") << "https"
                               << "httpsPort_i" << QVariant("abc") << 443 << int(xferPost) << true;
    QTest::newRow("ftp 65536") << "ftp"
                               << "ftpPort_i" << QVariant(65536) << 21 << int(xferPut) << true;
}

// Each part is taken literally: the password comes back exactly, "%" and all.
void TestUploadUrl::url()
{
    QFETCH(QString, scheme);
    QFETCH(QString, portKey);
    QFETCH(QVariant, portValue);
    QFETCH(int, port);
    QFETCH(int, action);
    QFETCH(bool, warns);
    if (portValue.isValid())
        Utils::settings->setValue(portKey, portValue);

    // Must exist before supplierUrl() runs, because the port warning is logged during that call.
    TestSupport::MessageCapture capture;
    // The path holds a blank, "#" and "?", which are legal in a file name but have a meaning in a
    // URL.
    const QUrl url =
        EdiConfig::supplierUrl(scheme, QStringLiteral("edi.example.test"), QStringLiteral("rw"),
                               sharedPassword, QStringLiteral("/Orders/Shutter_C1 #?_5.xml"));
    QCOMPARE(url.port(), port);
    QCOMPARE(url.scheme(), scheme);
    QCOMPARE(url.host(), QStringLiteral("edi.example.test"));
    QCOMPARE(url.userName(), QStringLiteral("rw"));
    // QUrl returns the password fully decoded by default, so equality shows that it was encoded
    // exactly once on the way in.
    QCOMPARE(url.password(), sharedPassword);
    QCOMPARE(url.path(), QStringLiteral("/Orders/Shutter_C1 #?_5.xml"));
    // Had the path been parsed as URL text, everything after "#" would have become the fragment.
    QVERIFY(url.query().isEmpty() && url.fragment().isEmpty());
    // Checks both directions: a bad port is reported by its key, and a good or absent one logs
    // nothing about it.
    QCOMPARE(capture.contains(portKey), warns);

    // Starts as a kind that no row expects, so a call that leaves it untouched fails the
    // comparison.
    xferAction kind = xferGet;
    QVERIFY(UploadTo3rdParty::transferKind(scheme, &kind));
    QCOMPARE(int(kind), action);
}

void TestUploadUrl::refusedBeforeTransfer_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QString>("expected"); // "%1" is the local path
    // Schemes match in lower case only, so "FTP" is refused just like an unknown one.
    QTest::newRow("capitals") << "FTP" << true << noScheme;
    QTest::newRow("sftp") << "sftp" << true << noScheme;
    QTest::newRow("empty") << "" << true << noScheme;
    QTest::newRow("HTTPS") << "HTTPS" << true << noScheme;
    QTest::newRow("missing file, good scheme") << "ftp" << false << "%1 does not exist";
    // Fixes the order of the checks: the file is looked for before the scheme is judged.
    QTest::newRow("missing file wins over a bad scheme") << "sftp" << false << "%1 does not exist";
}

void TestUploadUrl::refusedBeforeTransfer()
{
    QFETCH(QString, scheme);
    QFETCH(bool, fileExists);
    QFETCH(QString, expected);
    const QString local = Utils::appDataFolder + QStringLiteral("/tmp/ShutterX.xml");
    // Clears what an earlier row wrote, so that fileExists alone decides.
    QFile::remove(local);
    if (fileExists)
        QVERIFY(TestSupport::writeFile(local, "<Order/>"));

    SupplierItem record;
    fill(record, scheme, QStringLiteral("127.0.0.1"), QStringLiteral("rw"), sharedPassword);
    UploadToVLO exporter;
    // Sets by hand the two members this test needs and calls uploadData() directly, without an
    // export. The record is declared before the exporter and so outlives the pointer to it.
    exporter.supplier = &record;
    exporter.xmlFile = local;
    TestSupport::MessageCapture capture;
    // noScheme has no "%1", so arg() returns it unchanged; the warning Qt logs for that matches
    // neither check below.
    QCOMPARE(exporter.uploadData(QStringLiteral("/Orders/Shutter_C1_5.xml")), expected.arg(local));
    // Without these two messages the upload was neither queued nor started.
    QVERIFY(!capture.contains(QStringLiteral("appendUpload")));
    QVERIFY(!capture.contains(QStringLiteral("Start transfer")));
}

void TestUploadUrl::remotePath_data()
{
    // Each row spoils either the folder or the account and leaves the other one good, so the
    // refusal can have only one cause.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("account");
    QTest::newRow("folder with a separator") << "a/b"
                                             << "C111111";
    QTest::newRow("folder ..") << ".."
                               << "C111111";
    QTest::newRow("folder with a backslash") << "a\\b"
                                             << "C111111";
    QTest::newRow("empty folder") << ""
                                  << "C111111";
    // The account becomes part of the remote file name, so separators in it could climb out of the
    // folder just as those in the folder setting could.
    QTest::newRow("account climbing out") << "Orders"
                                          << "C1/../x";
    QTest::newRow("account with a line feed") << "Orders"
                                              << "C1\nx";
}

// An outside name that would put the file elsewhere on the server stops the upload.
void TestUploadUrl::remotePath()
{
    QFETCH(QString, folder);
    QFETCH(QString, account);
    // Replaces the default folder from init(); the account goes straight to send() below.
    resetSettings(folder);
    SupplierItem record;
    fill(record, QStringLiteral("ftp"), QStringLiteral("127.0.0.1"), QStringLiteral("rw"),
         sharedPassword);
    const QString order = exportableOrder();
    UploadToVLO exporter;
    TestSupport::MessageCapture capture;
    QCOMPARE(exporter.send(order, &record, account),
             QStringLiteral("UploadTo3rdParty: Invalid remote path"));
    QVERIFY(capture.contains(QStringLiteral("invalid remote path")));
    QVERIFY(!capture.contains(QStringLiteral("appendUpload")));
    QVERIFY(!capture.contains(QStringLiteral("Start transfer")));
    QCOMPARE(vloUpload(), previousUpload);
    // The export comes before the path check, so the local XML file stays although nothing was
    // sent.
    QVERIFY(QFile::exists(SupplierXmlTest::xmlPath(orderID)));
}

void TestUploadUrl::badHost_data()
{
    // Each value is a good address with one more URL part attached, which would redirect the
    // upload if the host were pasted into URL text.
    QTest::addColumn<QString>("host");
    QTest::newRow("a path") << "127.0.0.1/x";
    QTest::newRow("a port") << "127.0.0.1:21";
    QTest::newRow("user information") << "evil@127.0.0.1";
}

// The host is refused, so the transfer fails on its own without going anywhere.
void TestUploadUrl::badHost()
{
    QFETCH(QString, host);
    QVERIFY(EdiConfig::supplierUrl("ftp", host, "rw", sharedPassword, "/Orders/x.xml")
                .host()
                .isEmpty());
    SupplierItem record;
    fill(record, QStringLiteral("ftp"), host, QStringLiteral("rw"), sharedPassword);
    const QString order = exportableOrder();
    UploadToVLO exporter;
    TestSupport::MessageCapture capture;
    const QString result = exporter.send(order, &record, QStringLiteral("C111111"));
    // The wording is left open; what counts is that the failure is reported and never passes for a
    // sent order.
    QVERIFY(!result.isEmpty());
    QVERIFY2(!result.contains(sharedPassword), qPrintable(result));
    QCOMPARE(vloUpload(), previousUpload);
}

QTEST_GUILESS_MAIN(TestUploadUrl)
#include "tst_upload_url.moc"
