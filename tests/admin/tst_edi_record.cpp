// The supplier's EDI record built from edi.cfg, the settings import of its flag and name, and
// the account-code look-ups beside it.
#include "admin/ediconfig.h"
#include "admin/supplieritem.h"
#include "admin/tradesuppliers.h"
#include "cloud/cloudcomms.h"
#include "foundation/appsettings.h"
#include "foundation/deploymentconfig.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/simplecrypt.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// The same number as the cipherKey written by initTestCase(). If they differ, the valid passwords
// no longer decipher.
const quint64 testKey = 0x0123456789ABCDEFULL;
// The characters @, :, % and / have a meaning in URLs, and the last letter takes two bytes in
// UTF-8. Percent-decoding by mistake would turn %41 into A.
const QString sharedPassword = QStringLiteral("p@ss:w%41rd/1\u00e9");

// Builds a password as edi.cfg holds it: enciphered with a SHA-1 check, then Base64. The check is
// what lets a wrong key be noticed instead of yielding garbage.
QByteArray enciphered(quint64 key, const QByteArray& plain)
{
    SimpleCrypt crypt(key);
    crypt.setIntegrity(SimpleCrypt::Sha1Check);
    return crypt.encryptToByteArray(plain).toBase64();
}
}

class TestEdiRecord : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void record_data();
    void record();
    void settingsImport();
    void txAccounts();
    void tradeSuppliers();

private:
    QTemporaryDir m_dir;
    int m_files = 0;
};

void TestEdiRecord::initTestCase()
{
    TestSupport::initApplicationFolders();
    const QString deployment = m_dir.filePath(QStringLiteral("deployment.ini"));
    QVERIFY(TestSupport::writeFile(deployment, "cipherKey=0x0123456789ABCDEF\n"));
    // The variable names the file just written, and is set before reset() and before a test needs
    // the key.
    qputenv("VLO_DEPLOYMENT", deployment.toLocal8Bit());
    DeploymentConfig::reset();
}

void TestEdiRecord::record_data()
{
    QTest::addColumn<QByteArray>("cfg"); // null: no file
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pass");

    // The password ends at the zero byte; the junk behind it must not show up in the result.
    const QByteArray valid = enciphered(testKey, sharedPassword.toUtf8() + '\0' + "junk");
    // Has no password line, so that a case can add its own or leave it out.
    const QByteArray server = "ediAddress=edi.example.test\nediScheme=ftp\nediUserName=rw\n";
    const QString host = QStringLiteral("edi.example.test");
    auto enabledAs = [&](const char* value) {
        return "ediEnabled=" + QByteArray(value) + "\nediRemote=Varlo Shutters\n" + server
            + "ediUserPass=" + valid + "\n";
    };
    const QString vs = QStringLiteral("Varlo Shutters");
    // Empty, 0 and false in different cases turn the flag off; the values of the loop below turn
    // it on. The rest of the record is filled even when it is off.
    for (const char* off : {"", "0", "false", "False", "FALSE"})
        QTest::addRow("enabled \"%s\"", off) << enabledAs(off) << false << vs << host << "ftp"
                                             << "rw" << sharedPassword;
    for (const char* on : {"yes", "1"})
        QTest::addRow("enabled \"%s\"", on) << enabledAs(on) << true << vs << host << "ftp"
                                            << "rw" << sharedPassword;
    // A missing flag counts as off.
    QTest::newRow("enabled missing")
        << QByteArray("ediRemote=x\n" + server + "ediUserPass=" + valid + "\n") << false << "x"
        << host << "ftp"
        << "rw" << sharedPassword;
    // Keys without a group and keys under [General] are the same to QSettings, so both forms must
    // be read alike. No ediRemote line means an empty name.
    QTest::newRow("group header, as Qt writes it")
        << QByteArray("[General]\nediEnabled=true\n" + server + "ediUserPass=" + valid + "\n")
        << true << "" << host << "ftp"
        << "rw" << sharedPassword;
    // The flag and the name are still read, but an empty address ends the filling: scheme, user
    // and password stay empty although the file has them.
    QTest::newRow("empty address reads no more")
        << QByteArray("ediEnabled=1\nediRemote=x\nediAddress=\nediScheme=ftp\nediUserName=rw\n"
                      "ediUserPass="
                      + valid + "\n")
        << true << "x"
        << ""
        << ""
        << ""
        << "";
    // A password that can't be decoded comes out empty and the other fields are kept.
    QTest::newRow("invalid Base64")
        << QByteArray("ediEnabled=1\n" + server + "ediUserPass=!!no*base64??\n") << true << ""
        << host << "ftp"
        << "rw"
        << "";
    QTest::newRow("another key") << QByteArray(
        "ediEnabled=1\n" + server
        + "ediUserPass=" + enciphered(0x1111222233334444ULL, sharedPassword.toUtf8()) + "\n")
                                 << true << "" << host << "ftp"
                                 << "rw"
                                 << "";
    // QSettings would split the name at its comma into a list; the whole text is expected back.
    QTest::newRow("comma in the name")
        << QByteArray("ediEnabled=1\nediRemote=Varlo Shutters, Ltd\n" + server) << true
        << "Varlo Shutters, Ltd" << host << "ftp"
        << "rw"
        << "";
    // A null array stands for no file, which exists() must report; an empty but non-null one would
    // write an empty file.
    QTest::newRow("no file") << QByteArray() << false << ""
                             << ""
                             << ""
                             << ""
                             << "";
}

void TestEdiRecord::record()
{
    QFETCH(QByteArray, cfg);
    QFETCH(bool, enabled);
    QFETCH(QString, name);
    QFETCH(QString, url);
    QFETCH(QString, scheme);
    QFETCH(QString, user);
    QFETCH(QString, pass);
    // A new name per row: QSettings may keep an equally sized file of the same second.
    const QString path = m_dir.filePath(QStringLiteral("edi%1.cfg").arg(++m_files));
    if (!cfg.isNull())
        QVERIFY(TestSupport::writeFile(path, cfg));

    const EdiConfig config(path);
    QCOMPARE(config.exists(), !cfg.isNull());
    QCOMPARE(config.enabled(), enabled);
    SupplierItem record;
    config.fill(record);
    QCOMPARE(record.name(), name);
    QCOMPARE(record.ediUrl(), url);
    QCOMPARE(record.ediScheme(), scheme);
    QCOMPARE(record.ediUser(), user);
    QCOMPARE(record.ediPass(), pass);
    // Nothing fills the contact and account fields.
    QVERIFY(record.emails().isEmpty() && record.phones().isEmpty());
    QVERIFY(record.portal().isEmpty() && record.info().isEmpty());
    QVERIFY(record.accntCode().isEmpty() && record.accntName().isEmpty());
}

// The import copies the flag and the whole name, comma included, into the native store.
void TestEdiRecord::settingsImport()
{
    QVERIFY(TestSupport::writeFile(EdiConfig::path(),
                                   "ediEnabled=False\nediRemote=Varlo Shutters, Ltd\n"));
    // cloud is given a pointer to order, so order is declared first and destroyed last.
    VeskOrder order;
    CloudComms cloud(&order);
    cloud.updateSettings();
    QCOMPARE(Utils::settings->value("ediEnabled"), QVariant(false));
    QCOMPARE(Utils::settings->value("ediRemote").toString(), QStringLiteral("Varlo Shutters, Ltd"));
    QVERIFY(QFile::remove(EdiConfig::path()));
}

void TestEdiRecord::txAccounts()
{
    const QString table = Utils::cfgFolder + QStringLiteral("/txaccounts.csv");
    // The second row has no code: its account is still listed, and looking up its code gives an
    // empty text.
    QVERIFY(TestSupport::writeFile(table, "Code,Account\nT1,C111111\n,C222222\nT3,C333333\n"));
    QFile::remove(EdiConfig::path());
    VeskOrder order;
    QVERIFY(order.txAccounts().isEmpty()); // the table alone is not read
    QVERIFY(TestSupport::writeFile(EdiConfig::path(), "ediEnabled=1\n"));
    // The same object answered with an empty list before edi.cfg existed, so that answer must not
    // be kept.
    QCOMPARE(order.txAccounts(), QStringList({"C111111", "C222222", "C333333"}));
    QCOMPARE(order.txAccCodeFromAcc("C333333"), QStringLiteral("T3"));
    QCOMPARE(order.txAccCodeFromAcc("C222222"), QString());
    QCOMPARE(order.txAccFromAccCode("T1"), QStringLiteral("C111111"));
    QCOMPARE(order.txAccFromAccCode("T9"), QString());
    QVERIFY(QFile::remove(EdiConfig::path()));
}

void TestEdiRecord::tradeSuppliers()
{
    TradeSuppliers suppliers;
    QVERIFY(suppliers.error().isEmpty());
    // The cast is unchecked and must name the element type the model was made for.
    auto* model = static_cast<QQmlObjectListModel<SupplierItem>*>(suppliers.supplierItems());
    QVERIFY(model);
    QCOMPARE(model->parent(), &suppliers);
    QCOMPARE(suppliers.getSupplierItem(0), nullptr);
    auto* item = new SupplierItem;
    model->append(item);
    QCOMPARE(suppliers.getSupplierItem(0), item);
    // One past the end and -1 both give null.
    QCOMPARE(suppliers.getSupplierItem(1), nullptr);
    QCOMPARE(suppliers.getSupplierItem(-1), nullptr);
}

QTEST_MAIN(TestEdiRecord)
#include "tst_edi_record.moc"
