/*
 * Checks HmacSHA::hash() for SHA-1 and SHA-256 in two ways. vectors() compares it with fixed
 * Base64 results for keys below, at and above the 64-byte block that both hashes use.
 * longKeyIsHashedFirst() needs no stored result, because it compares two calls that HMAC defines
 * as equal: one with a long key and one with the digest of that key.
 */
#include "storage/hmacsha.h"

#include <QCryptographicHash>
#include <QTest>

// HMAC against the published vectors, in the Base64 form the signatures use.
class TestStorageHmac : public QObject
{
    Q_OBJECT
private slots:
    void vectors_data();
    void vectors();
    void longKeyIsHashedFirst_data();
    void longKeyIsHashedFirst();
};

void TestStorageHmac::vectors_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("sha1 case 1") << int(HmacSHA::Sha1) << QByteArray(20, '\x0b')
                                 << QByteArray("Hi There")
                                 << QByteArray("thcxhlUFcmTii8C2+zeMjvFGvgA=");
    // 80 bytes exceed the block, so the key is replaced by its 20-byte SHA-1 digest before use.
    QTest::newRow("sha1 case 6, 80-byte key")
        << int(HmacSHA::Sha1) << QByteArray(80, '\xaa')
        << QByteArray("Test Using Larger Than Block-Size Key - Hash Key First")
        << QByteArray("qkrl4VJy0A6VcFY3zoo7Ve1AIRI=");
    QTest::newRow("sha256 case 1")
        << int(HmacSHA::Sha256) << QByteArray(20, '\x0b') << QByteArray("Hi There")
        << QByteArray("sDRMYdjbOFNcqK/OrwvxK4gdwgDJgz2nJuk3bC4yz/c=");
    // Here 131 bytes shrink to a 32-byte SHA-256 digest.
    QTest::newRow("sha256 case 6, 131-byte key")
        << int(HmacSHA::Sha256) << QByteArray(131, '\xaa')
        << QByteArray("Test Using Larger Than Block-Size Key - Hash Key First")
        << QByteArray("YOQxWR7gtn8Niiaqy/W3f44LxiE3KMUUBUYEDw7jf1Q=");
    // A key of exactly one block is used as it is.
    QTest::newRow("sha1, 64-byte key")
        << int(HmacSHA::Sha1) << QByteArray(64, 'k') << QByteArray("data")
        << QByteArray("/WrAVEoTnIplrztFzTR9H41vxcI=");
}

void TestStorageHmac::vectors()
{
    QFETCH(int, type);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, expected);
    // The data comes before the key. Both are byte arrays, so swapped arguments would still
    // compile.
    QCOMPARE(HmacSHA::hash(HmacSHA::HmacSHAType(type), data, key), expected);
}

void TestStorageHmac::longKeyIsHashedFirst_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("algorithm");
    QTest::newRow("sha1") << int(HmacSHA::Sha1) << int(QCryptographicHash::Sha1);
    QTest::newRow("sha256") << int(HmacSHA::Sha256) << int(QCryptographicHash::Sha256);
}

void TestStorageHmac::longKeyIsHashedFirst()
{
    QFETCH(int, type);
    QFETCH(int, algorithm);
    // 65 bytes is the shortest key above the 64-byte block, so a length check that is off by one
    // shows here. The digest of 20 or 32 bytes fits in the block and is not hashed again.
    const QByteArray key(65, 'q');
    const QByteArray digest =
        QCryptographicHash::hash(key, QCryptographicHash::Algorithm(algorithm));
    QCOMPARE(HmacSHA::hash(HmacSHA::HmacSHAType(type), "message", key),
             HmacSHA::hash(HmacSHA::HmacSHAType(type), "message", digest));
}

QTEST_APPLESS_MAIN(TestStorageHmac)
#include "tst_storage_hmac.moc"
