/*
 * Turns bytes or text into a keyed, self-describing cipher form and back. Encrypting compresses,
 * then computes the check, then puts a random byte in front and chains the XOR over the whole
 * body; decrypting undoes these steps in reverse. The flags byte travels unciphered and records
 * what was done, so decrypting follows it and not the object's current compression and integrity
 * settings. The text overloads only convert to or from UTF-8 and Base64 around the two byte-array
 * methods.
 */
#include "foundation/simplecrypt.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QRandomGenerator>
#include <QtEndian>

#include <zlib.h>

namespace {
constexpr char version = 3;
// Qt's compressed form states its length; nothing stored is near this size.
constexpr quint32 maxUncompressed = 1024 * 1024;

// Qt's compressed-byte format (4-byte big-endian length, zlib stream), inflated into exactly
// the stated length so that a false length cannot make it allocate more.
// False for a payload refused: a claim over the bound, or data that does not inflate to it.
bool uncompressBounded(const QByteArray& data, QByteArray& out)
{
    out.clear();
    if (data.size() < 4)
        return false;
    const quint32 stated = qFromBigEndian<quint32>(data.constData());
    if (stated == 0)
        return true; // an empty text, as qCompress writes it
    // Tested before the buffer is allocated, since the length comes from the data itself.
    if (stated > maxUncompressed)
        return false;
    out = QByteArray(int(stated), Qt::Uninitialized);
    // Passed in as the room available in out; zlib sets it to the number of bytes written.
    uLongf outLen = stated;
    const int rc =
        uncompress(reinterpret_cast<Bytef*>(out.data()), &outLen,
                   reinterpret_cast<const Bytef*>(data.constData()) + 4, uLong(data.size() - 4));
    if (rc != Z_OK) {
        out.clear();
        return false;
    }
    out.resize(int(outLen));
    return true;
}

QByteArray crcBytes(const QByteArray& data)
{
    // Stored high byte first whatever the host's byte order, so 0x1234 becomes 12 34 and ciphers
    // can move between machines.
    const quint16 crc = qChecksum(data.constData(), uint(data.size()));
    QByteArray out(2, Qt::Uninitialized);
    qToBigEndian(crc, out.data());
    return out;
}
}

SimpleCrypt::SimpleCrypt() = default;

SimpleCrypt::SimpleCrypt(quint64 key) : m_key(key)
{
    splitKey();
}

SimpleCrypt::~SimpleCrypt() = default;

void SimpleCrypt::setKey(quint64 key)
{
    m_key = key;
    splitKey();
}

void SimpleCrypt::splitKey()
{
    // Lowest byte first: key 0x0102030405060708 gives 08 07 06 05 04 03 02 01. Clearing first
    // keeps the count at eight when a key is replaced, as the ciphers index it with i % 8.
    m_keyBytes.clear();
    m_keyBytes.reserve(8);
    for (int i = 0; i < 8; ++i)
        m_keyBytes.append(char((m_key >> (8 * i)) & 0xff));
}

quint8 SimpleCrypt::randomByte()
{
    return quint8(QRandomGenerator::system()->generate() & 0xff);
}

QByteArray SimpleCrypt::encryptToByteArray(const QByteArray& plain)
{
    if (m_keyBytes.isEmpty()) {
        qWarning() << "No key set.";
        m_error = NoKey;
        return {};
    }
    QByteArray data = plain;
    char flags = FlagNone;
    if (m_compression == CompressAlways) {
        data = qCompress(data, 9);
        flags |= FlagCompressed;
    } else if (m_compression == CompressIfSmaller) {
        const QByteArray compressed = qCompress(data, 9);
        // Short or dense input can grow when compressed; it is then kept as it is and the flag
        // stays unset.
        if (compressed.size() < data.size()) {
            data = compressed;
            flags |= FlagCompressed;
        }
    }
    QByteArray check;
    if (m_integrity == Crc16Check) {
        flags |= FlagCrc16;
        // The check covers the payload as stored, after any compression, so decrypting can verify
        // it before inflating.
        check = crcBytes(data);
    } else if (m_integrity == Sha1Check) {
        flags |= FlagSha1;
        check = QCryptographicHash::hash(data, QCryptographicHash::Sha1);
    }
    QByteArray body = char(randomByte()) + check + data;
    char prev = 0;
    for (int i = 0; i < body.size(); ++i) {
        // Each byte is mixed with its key byte and the previous cipher byte, so the random first
        // byte affects all that follow. With key bytes 08 07, the body 10 41 becomes 18, then 41 ^
        // 07 ^ 18 = 5E.
        body[i] = char(body.at(i) ^ m_keyBytes.at(i % 8) ^ prev);
        prev = body.at(i);
    }
    m_error = NoError;
    QByteArray result;
    result.reserve(body.size() + 2);
    // These two bytes stay outside the XOR because decrypting must read them before it touches the
    // body. A successful result therefore has at least three bytes, even for empty input.
    result.append(version);
    result.append(flags);
    result.append(body);
    return result;
}

QByteArray SimpleCrypt::encryptToByteArray(const QString& plainText)
{
    return encryptToByteArray(plainText.toUtf8());
}

QString SimpleCrypt::encryptToString(const QString& plainText)
{
    return QString::fromLatin1(encryptToByteArray(plainText.toUtf8()).toBase64());
}

QString SimpleCrypt::encryptToString(const QByteArray& plain)
{
    return QString::fromLatin1(encryptToByteArray(plain).toBase64());
}

QByteArray SimpleCrypt::decryptToByteArray(const QByteArray& cipher)
{
    if (m_keyBytes.isEmpty()) {
        qWarning() << "No key set.";
        m_error = NoKey;
        return {};
    }
    if (cipher.size() < 3)
        return {};
    if (cipher.at(0) != version) {
        m_error = BadVersion;
        qWarning() << "Invalid version or not a cyphertext.";
        return {};
    }
    const char flags = cipher.at(1);
    QByteArray body = cipher.mid(2);
    char prev = 0;
    for (int i = 0; i < body.size(); ++i) {
        // The cipher byte is saved before being overwritten, because the next step needs it and
        // not the plain one: 5E ^ 18 ^ 07 gives back 41.
        const char c = body.at(i);
        body[i] = char(c ^ prev ^ m_keyBytes.at(i % 8));
        prev = c;
    }
    // Drops the random byte, which carries no content.
    QByteArray data = body.mid(1);
    if (flags & FlagCrc16) {
        // Without this length test, a body too short to hold its check would be split wrongly.
        if (data.size() < 2) {
            m_error = IntegrityFailed;
            return {};
        }
        const QByteArray stored = data.left(2);
        data = data.mid(2);
        if (crcBytes(data) != stored) {
            m_error = IntegrityFailed;
            return {};
        }
    } else if (flags & FlagSha1) {
        if (data.size() < 20) {
            m_error = IntegrityFailed;
            return {};
        }
        const QByteArray stored = data.left(20);
        data = data.mid(20);
        if (QCryptographicHash::hash(data, QCryptographicHash::Sha1) != stored) {
            m_error = IntegrityFailed;
            return {};
        }
    }
    if (flags & FlagCompressed) {
        QByteArray inflated;
        // Runs only after any check has matched; a payload that will not inflate is reported as an
        // integrity failure too.
        if (!uncompressBounded(data, inflated)) {
            m_error = IntegrityFailed;
            return {};
        }
        data = inflated;
    }
    m_error = NoError;
    return data;
}

QByteArray SimpleCrypt::decryptToByteArray(const QString& cipherText)
{
    return decryptToByteArray(QByteArray::fromBase64(cipherText.toLatin1()));
}

QString SimpleCrypt::decryptToString(const QString& cipherText)
{
    // Bytes that are not valid UTF-8 come out as replacement characters, so binary content should
    // be read through decryptToByteArray.
    return QString::fromUtf8(decryptToByteArray(cipherText));
}

QString SimpleCrypt::decryptToString(const QByteArray& cipher)
{
    return QString::fromUtf8(decryptToByteArray(cipher));
}
