#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>

// Symmetric cipher for stored secrets: version byte 3, a flags byte, then a body of one random
// byte, an optional CRC-16 or SHA-1 check and the (optionally compressed) payload, XOR-chained
// with the 64-bit key. The key always comes from the deployment (Utils::cipherKey()).
class SimpleCrypt
{
public:
    enum CompressionRule { CompressIfSmaller = 0, CompressAlways = 1, CompressNever = 2 };
    enum IntegrityCheck { NoCheck = 0, Crc16Check = 1, Sha1Check = 2 };
    enum CryptError { NoError = 0, NoKey = 1, BadVersion = 2, IntegrityFailed = 3 };
    enum CryptFlag { FlagNone = 0, FlagCompressed = 0x01, FlagCrc16 = 0x02, FlagSha1 = 0x04 };

    // Without a key every call fails with NoKey.
    SimpleCrypt();
    explicit SimpleCrypt(quint64 key);
    virtual ~SimpleCrypt();
    SimpleCrypt(const SimpleCrypt&) = default;
    SimpleCrypt& operator=(const SimpleCrypt&) = default;

    void setKey(quint64 key);
    bool hasKey() const { return !m_keyBytes.isEmpty(); }
    void setCompression(CompressionRule rule) { m_compression = rule; }
    CompressionRule compression() const { return m_compression; }
    void setIntegrity(IntegrityCheck check) { m_integrity = check; }
    IntegrityCheck integrity() const { return m_integrity; }
    CryptError errorState() const { return m_error; }

    QByteArray encryptToByteArray(const QByteArray& plain);
    // UTF-8 of the text.
    QByteArray encryptToByteArray(const QString& plainText);
    // Base64 of the cipher bytes.
    QString encryptToString(const QString& plainText);
    QString encryptToString(const QByteArray& plain);

    QByteArray decryptToByteArray(const QByteArray& cipher);
    // From Base64 text.
    QByteArray decryptToByteArray(const QString& cipherText);
    // UTF-8 text of the deciphered bytes.
    QString decryptToString(const QString& cipherText);
    QString decryptToString(const QByteArray& cipher);

    void splitKey();

protected:
    // The body's first byte; tests replace it to compare cipher bytes exactly.
    virtual quint8 randomByte();

private:
    quint64 m_key = 0;
    QVector<char> m_keyBytes;
    CompressionRule m_compression = CompressIfSmaller;
    IntegrityCheck m_integrity = Crc16Check;
    CryptError m_error = NoError;
};
