/*
 * Checks SimpleCrypt against a file of fixed cases, and the Utils functions that work with the key
 * from the deployment file. A line of the fixture holds the key, settings, plain bytes, cipher
 * bytes and expected error of one case; cases() runs them all, while other tests fetch single
 * cipher texts from the same file by name. Tests that need a deployment key first write a new ini
 * file, point VLO_DEPLOYMENT at it and reset DeploymentConfig, and only then call Utils.
 */
#include "foundation/deploymentconfig.h"
#include "foundation/simplecrypt.h"
#include "foundation/utils.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {
// Draws the row's random byte so cipher bytes can be compared exactly.
class FixedRandomCrypt : public SimpleCrypt
{
public:
    FixedRandomCrypt(quint64 key, quint8 random) : SimpleCrypt(key), m_random(random) {}

protected:
    quint8 randomByte() override { return m_random; }

private:
    quint8 m_random;
};

const quint64 testKey = 0x0123456789ABCDEFULL;

QByteArray fromHex(const QString& field)
{
    // Fixture fields are separated by single blanks, so "-" marks a field that holds no bytes.
    return field == QLatin1String("-") ? QByteArray() : QByteArray::fromHex(field.toLatin1());
}

// Returns the seventh field of the line whose first field is the name. An unreadable file or an
// unknown name gives empty bytes and no failure here, so it is up to the calling test's own checks
// to notice.
QByteArray fixtureCipher(const QString& name)
{
    QFile f(TestSupport::fixture(QStringLiteral("cipher/cases.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    while (!f.atEnd()) {
        const QStringList fields =
            QString::fromLatin1(f.readLine().trimmed()).split(QLatin1Char(' '));
        if (fields.value(0) == name)
            return fromHex(fields.value(6));
    }
    return {};
}
}

class TestCipher : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Counts up through all rows and tests of the run, since they share the one directory.
    int m_files = 0;

    // QVERIFY leaves only this helper when the file cannot be written: the test is marked as
    // failed, but its caller still runs on.
    void useDeployment(const QByteArray& content)
    {
        // A new file each time: QSettings may keep an equally sized file of the same second.
        const QString path = m_dir.filePath(QStringLiteral("deployment%1.ini").arg(++m_files));
        QVERIFY(TestSupport::writeFile(path, content));
        // Set ahead of the reset, so that whatever reads the configuration afterwards finds the
        // new path.
        qputenv("VLO_DEPLOYMENT", path.toLocal8Bit());
        DeploymentConfig::reset();
    }

private slots:
    void cases_data();
    void cases();
    void twoBytesKeepState();
    void noKey();
    void keyZeroRoundTrips();
    void randomByteVaries();
    void textForms();
    void cipherKey_data();
    void cipherKey();
    void readEncData();
    void readEncDataWithoutKey();
    void readEncDataRefusesPayload_data();
    void readEncDataRefusesPayload();
};

void TestCipher::cases_data()
{
    QTest::addColumn<quint64>("key");
    QTest::addColumn<int>("compression");
    QTest::addColumn<int>("integrity");
    QTest::addColumn<int>("random");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("encipher");

    QFile f(TestSupport::fixture(QStringLiteral("cipher/cases.txt")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    int count = 0;
    while (!f.atEnd()) {
        const QString line = QString::fromLatin1(f.readLine().trimmed());
        const QStringList v = line.split(QLatin1Char(' '));
        // Keeps the at() calls below within the list. A blank line stops the loading here too, as
        // splitting empty text gives one field and not nine.
        QCOMPARE(v.size(), 9);
        bool ok = false;
        // A failed conversion returns 0, which is itself a usable key, so only ok can tell the two
        // apart.
        const quint64 key = v.at(1).toULongLong(&ok, 16);
        QVERIFY(ok);
        // The random byte is hexadecimal like the key, while compression, integrity and error are
        // decimal numbers of SimpleCrypt's enums.
        QTest::newRow(qPrintable(v.at(0)))
            << key << v.at(2).toInt() << v.at(3).toInt() << v.at(4).toInt(nullptr, 16)
            << fromHex(v.at(5)) << fromHex(v.at(6)) << v.at(7).toInt()
            << (v.at(8) == QLatin1String("1"));
        ++count;
    }
    // An empty fixture would add no rows, and no cipher text would be compared.
    QVERIFY(count > 0);
}

void TestCipher::cases()
{
    QFETCH(quint64, key);
    QFETCH(int, compression);
    QFETCH(int, integrity);
    QFETCH(int, random);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);
    QFETCH(int, error);
    QFETCH(bool, encipher);

    SimpleCrypt crypt(key);
    // Announced for this error alone, because QtTest fails a test when an announced message does
    // not come.
    if (error == SimpleCrypt::BadVersion)
        QTest::ignoreMessage(QtWarningMsg, "Invalid version or not a cyphertext.");
    QCOMPARE(crypt.decryptToByteArray(cipher), plain);
    QCOMPARE(int(crypt.errorState()), error);

    // Rows without the mark are checked in the deciphering direction only.
    if (encipher) {
        FixedRandomCrypt fixed(key, quint8(random));
        fixed.setCompression(SimpleCrypt::CompressionRule(compression));
        fixed.setIntegrity(SimpleCrypt::IntegrityCheck(integrity));
        // Compared as hex so that a mismatch can be read in the test output.
        QCOMPARE(fixed.encryptToByteArray(plain).toHex(), cipher.toHex());
        QCOMPARE(fixed.errorState(), SimpleCrypt::NoError);
    }
}

// Input of two bytes gives empty output and leaves the error of the call before it standing. The
// first call is there to bring about BadVersion, so that there is a state to keep.
void TestCipher::twoBytesKeepState()
{
    SimpleCrypt crypt(testKey);
    QTest::ignoreMessage(QtWarningMsg, "Invalid version or not a cyphertext.");
    QVERIFY(crypt.decryptToByteArray(fixtureCipher(QStringLiteral("version-2"))).isEmpty());
    QCOMPARE(crypt.errorState(), SimpleCrypt::BadVersion);
    // The length is given because the literal contains a zero byte, at which a plain C string
    // would end after one byte.
    QVERIFY(crypt.decryptToByteArray(QByteArray("\x03\x00", 2)).isEmpty());
    QCOMPARE(crypt.errorState(), SimpleCrypt::BadVersion);
}

void TestCipher::noKey()
{
    SimpleCrypt crypt;
    QVERIFY(!crypt.hasKey());
    QTest::ignoreMessage(QtWarningMsg, "No key set.");
    QVERIFY(crypt.encryptToByteArray(QByteArray("secret")).isEmpty());
    QCOMPARE(crypt.errorState(), SimpleCrypt::NoKey);
    // One ignoreMessage() covers one message, so the second call needs its own.
    QTest::ignoreMessage(QtWarningMsg, "No key set.");
    QVERIFY(crypt.decryptToByteArray(fixtureCipher(QStringLiteral("ifsmaller-crc16"))).isEmpty());
    QCOMPARE(crypt.errorState(), SimpleCrypt::NoKey);
}

// Zero passed to the constructor counts as a key, unlike the object built without one in noKey().
void TestCipher::keyZeroRoundTrips()
{
    SimpleCrypt crypt(0);
    QVERIFY(crypt.hasKey());
    const QByteArray cipher = crypt.encryptToByteArray(QByteArray("secret"));
    QCOMPARE(crypt.decryptToByteArray(cipher), QByteArray("secret"));
    QCOMPARE(crypt.errorState(), SimpleCrypt::NoError);
}

void TestCipher::randomByteVaries()
{
    // One encipherings in 256 repeats the random byte, so compare several.
    SimpleCrypt crypt(testKey);
    // A set holds equal cipher texts once, so a size above 1 takes two different ones. With evenly
    // drawn bytes, all eight agree once in 256^7 runs.
    QSet<QByteArray> ciphers;
    for (int i = 0; i < 8; ++i) {
        const QByteArray cipher = crypt.encryptToByteArray(QByteArray("same bytes"));
        QCOMPARE(crypt.decryptToByteArray(cipher), QByteArray("same bytes"));
        ciphers.insert(cipher);
    }
    QVERIFY(ciphers.size() > 1);
}

void TestCipher::textForms()
{
    SimpleCrypt crypt;
    crypt.setKey(testKey);
    // In UTF-8 the accented letter takes two bytes and the euro sign three. Latin-1 has no euro
    // sign, so a detour through it would not give this text back.
    const QString text = QStringLiteral("Cr\u00e8me \u20ac5");
    const QString base64 = crypt.encryptToString(text);
    QCOMPARE(crypt.decryptToString(base64), text);
    QCOMPARE(crypt.decryptToByteArray(base64), text.toUtf8());
    // Undoing the Base64 by hand leaves the raw cipher bytes, which the overload for bytes must
    // accept as well.
    QCOMPARE(crypt.decryptToString(QByteArray::fromBase64(base64.toLatin1())), text);
    QCOMPARE(crypt.decryptToString(crypt.encryptToByteArray(text)), text);
    QCOMPARE(crypt.decryptToString(crypt.encryptToString(text.toUtf8())), text);
}

void TestCipher::cipherKey_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("hasKey");
    // Needed beside the key, since "absent" and "zero is a key" both carry 0 and differ only here.
    QTest::addColumn<quint64>("key");
    QTest::newRow("absent") << QByteArray() << false << quint64(0);
    QTest::newRow("empty") << QByteArray("cipherKey=") << false << quint64(0);
    QTest::newRow("zero is a key") << QByteArray("cipherKey=0") << true << quint64(0);
    QTest::newRow("decimal") << QByteArray("cipherKey=81985529216486895") << true << testKey;
    QTest::newRow("hexadecimal") << QByteArray("cipherKey=0x0123456789ABcdef") << true << testKey;
    // This is 2^64 - 1, the last value a quint64 holds. The next row is one higher and must give
    // no key instead of wrapping to 0; "0x1" with sixteen zeros is the same overflow in
    // hexadecimal.
    QTest::newRow("largest") << QByteArray("cipherKey=18446744073709551615") << true
                             << quint64(18446744073709551615ULL);
    QTest::newRow("overflow") << QByteArray("cipherKey=18446744073709551616") << false
                              << quint64(0);
    QTest::newRow("hex overflow") << QByteArray("cipherKey=0x10000000000000000") << false
                                  << quint64(0);
    QTest::newRow("negative") << QByteArray("cipherKey=-1") << false << quint64(0);
    QTest::newRow("bare 0x") << QByteArray("cipherKey=0x") << false << quint64(0);
    // Without the 0x prefix the digits are decimal, so the letters make the whole value unusable.
    QTest::newRow("letters") << QByteArray("cipherKey=12ab") << false << quint64(0);
}

void TestCipher::cipherKey()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, hasKey);
    QFETCH(quint64, key);
    // The "absent" row writes a bare line break: the file is there but has no cipherKey entry.
    useDeployment(line + '\n');
    const std::optional<quint64> k = Utils::cipherKey();
    QCOMPARE(k.has_value(), hasKey);
    // Dereferencing an empty optional is undefined, so the value is compared only where one is
    // expected.
    if (hasKey)
        QCOMPARE(*k, key);
}

void TestCipher::readEncData()
{
    useDeployment("cipherKey=0x0123456789ABCDEF\n");
    QByteArray plain;
    {
        // The inner block ends this capture before the announced messages below; a successful call
        // must log nothing.
        TestSupport::MessageCapture capture;
        QVERIFY(Utils::readEncData(fixtureCipher(QStringLiteral("ifsmaller-sha1")), plain));
        QCOMPARE(plain, QByteArray("The quick brown fox jumps over the lazy dog"));
        QVERIFY(capture.messages().isEmpty());
    }
    QTest::ignoreMessage(QtWarningMsg, "Invalid version or not a cyphertext.");
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("^Security file decrypt failure: 2$")));
    QVERIFY(!Utils::readEncData(fixtureCipher(QStringLiteral("version-2")), plain));
    // The sentence from the successful call was still in the variable, so this shows that a
    // failure clears the output.
    QVERIFY(plain.isEmpty());

    // A failure logs the error number only, never the key.
    TestSupport::MessageCapture capture;
    QVERIFY(!Utils::readEncData(fixtureCipher(QStringLiteral("flipped-bit")), plain));
    // The whole list is compared, so a second message of any kind would fail the test.
    QCOMPARE(capture.messages(), QStringList{QStringLiteral("Security file decrypt failure: 3")});
}

void TestCipher::readEncDataWithoutKey()
{
    useDeployment("other=1\n");
    // Filled beforehand, since an output that starts out empty could not show that it was cleared.
    QByteArray plain("stale");
    QTest::ignoreMessage(QtWarningMsg, "No key set.");
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("^Security file decrypt failure: 1$")));
    QVERIFY(!Utils::readEncData(fixtureCipher(QStringLiteral("ifsmaller-crc16")), plain));
    QVERIFY(plain.isEmpty());
}

void TestCipher::readEncDataRefusesPayload_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("claim over the bound") << QStringLiteral("claims-2mib");
    QTest::newRow("inflates beyond its claim") << QStringLiteral("inflates-2mib");
}

// A payload refused on inflating is a failure its caller and the log can tell from success.
void TestCipher::readEncDataRefusesPayload()
{
    QFETCH(QString, name);
    // The same number as testKey, written without the leading zero and in lower case.
    useDeployment("cipherKey=0x123456789abcdef\n");
    QByteArray plain("stale");
    TestSupport::MessageCapture capture;
    QVERIFY(!Utils::readEncData(fixtureCipher(name), plain));
    QVERIFY(plain.isEmpty());
    QCOMPARE(capture.messages(), QStringList{QStringLiteral("Security file decrypt failure: 3")});
}

// Runs the tests under QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCipher)
#include "tst_cipher.moc"
