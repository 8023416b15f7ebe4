/*
 * Runs the encipher tool as a separate process and deciphers what it prints with SimpleCrypt under
 * the same key, so the tool and the class must agree on key parsing and record format.
 */
#include "foundation/simplecrypt.h"

#include <QProcess>
#include <QTest>

class TestEncipherTool : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
};

void TestEncipherTool::roundTrip_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<quint64>("key");
    QTest::addColumn<bool>("base64");
    // A key with 0x in front is read as hexadecimal; the other row gives its key in decimal.
    QTest::newRow("hex record, hex key")
        << QStringList{"0x0123456789ABCDEF", "S3RVER,S3RVER,api:test-key"}
        << quint64(0x0123456789ABCDEFULL) << false;
    QTest::newRow("base64, decimal key")
        << QStringList{"--base64", "12345", "S3RVER,S3RVER,api:test-key"} << quint64(12345) << true;
}

void TestEncipherTool::roundTrip()
{
    QFETCH(QStringList, args);
    QFETCH(quint64, key);
    QFETCH(bool, base64);
    QProcess tool;
    tool.start(QStringLiteral(VLO_ENCIPHER), args);
    QVERIFY(tool.waitForFinished(10000));
    QCOMPARE(tool.exitCode(), 0);
    const QByteArray out = tool.readAllStandardOutput().trimmed();
    // Hex is the tool's default output. It is decoded first because the decryption takes raw
    // bytes.
    const QByteArray cipher = base64 ? QByteArray::fromBase64(out) : QByteArray::fromHex(out);
    SimpleCrypt crypt(key);
    QCOMPARE(crypt.decryptToByteArray(cipher), QByteArray("S3RVER,S3RVER,api:test-key"));
    // The SHA-1 check: the flags byte says so.
    QVERIFY(cipher.at(1) & SimpleCrypt::FlagSha1);
}

QTEST_GUILESS_MAIN(TestEncipherTool)
#include "tst_encipher_tool.moc"
