#pragma once

#include <QByteArray>
#include <QObject>

// HMAC (RFC 2104, 64-byte block) over SHA-1 or SHA-256, for request signatures.
class HmacSHA : public QObject
{
    Q_OBJECT
public:
    enum HmacSHAType { Sha1 = 0, Sha256 = 1 };

    explicit HmacSHA(QObject* parent = nullptr);

    // The Base64 text of the HMAC of `data` under `key`; any type but Sha1 selects SHA-256.
    static QByteArray hash(HmacSHAType type, QByteArray data, QByteArray key);
};
