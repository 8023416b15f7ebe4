#pragma once

#include <QByteArray>
#include <QString>

// The stored form of an account password: a salted PBKDF2-HMAC-SHA256 digest on one line,
// "pbkdf2-sha256$<iterations>$<salt>$<digest>" with salt and digest in standard Base64.
// Nothing here can give the password back.
namespace AccountPassword {

constexpr int kIterations = 100000;
// A record asking for more would freeze the window while it is checked.
constexpr int kMaxIterations = 1000000;
constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;

// A new record for `password` with a fresh random salt.
QByteArray write(const QString& password);
// True when `record` is a well-formed digest record; anything else marks a disabled account.
bool isRecord(const QByteArray& record);
// True when `password` is the one `record` was written for; false for malformed records.
bool matches(const QByteArray& record, const QString& password);
// Equal length and bytes, in a time that does not depend on where they differ.
bool sameBytes(const QByteArray& a, const QByteArray& b);

}
