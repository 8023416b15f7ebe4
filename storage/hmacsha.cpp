/*
 * Computes a keyed digest by hashing the data with one padded form of the key and that result with
 * another, and returns it as Base64 text.
 */
#include "storage/hmacsha.h"

#include <QCryptographicHash>

namespace {
const int blockSize = 64;
}

HmacSHA::HmacSHA(QObject* parent) : QObject(parent) {}

QByteArray HmacSHA::hash(HmacSHAType type, QByteArray data, QByteArray key)
{
    const QCryptographicHash::Algorithm algorithm =
        type == Sha1 ? QCryptographicHash::Sha1 : QCryptographicHash::Sha256;
    // A long key is replaced by its digest, 20 bytes for SHA-1, so the padding below never gets a
    // negative length.
    if (key.size() > blockSize)
        key = QCryptographicHash::hash(key, algorithm);
    key.append(QByteArray(blockSize - key.size(), '\0'));

    QByteArray inner(blockSize, '\0');
    QByteArray outer(blockSize, '\0');
    for (int i = 0; i < blockSize; ++i) {
        inner[i] = char(key.at(i) ^ 0x36);
        outer[i] = char(key.at(i) ^ 0x5c);
    }
    QCryptographicHash innerHash(algorithm);
    innerHash.addData(inner);
    innerHash.addData(data);
    QCryptographicHash outerHash(algorithm);
    outerHash.addData(outer);
    outerHash.addData(innerHash.result());
    return outerHash.result().toBase64();
}
