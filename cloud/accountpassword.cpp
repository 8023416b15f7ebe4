/*
 * Turns a password into a one-line digest record and later checks a password against such a
 * record. Writing draws a salt and derives the digest with the current iteration count. Checking
 * parses the record and derives again with the salt and count found in it. Nothing is kept between
 * calls, so the record alone must carry all that a check needs.
 */
#include "cloud/accountpassword.h"

#include <QCryptographicHash>
#include <QList>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace {
const QByteArray kScheme = "pbkdf2-sha256";

struct Parsed
{
    int iterations = 0;
    QByteArray salt;
    QByteArray digest;
};

bool parse(const QByteArray& record, Parsed* out)
{
    const QList<QByteArray> fields = record.split('$');
    if (fields.size() != 4 || fields.at(0) != kScheme)
        return false;
    bool ok = false;
    const int iterations = fields.at(1).toInt(&ok);
    // A count below the one write() uses is refused as well, so raising kIterations makes records
    // written with the old count unreadable.
    if (!ok || iterations < AccountPassword::kIterations
        || iterations > AccountPassword::kMaxIterations)
        return false;
    const auto salt =
        QByteArray::fromBase64Encoding(fields.at(2), QByteArray::AbortOnBase64DecodingErrors);
    const auto digest =
        QByteArray::fromBase64Encoding(fields.at(3), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !digest || salt.decoded.size() != AccountPassword::kSaltBytes
        || digest.decoded.size() != AccountPassword::kDigestBytes)
        return false;
    out->iterations = iterations;
    out->salt = salt.decoded;
    out->digest = digest.decoded;
    return true;
}

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, AccountPassword::kDigestBytes);
}
}

namespace AccountPassword {

QByteArray write(const QString& password)
{
    QByteArray salt(kSaltBytes, '\0');
    // The salt is filled as 32-bit words, here 16 / 4 = 4; a kSaltBytes that is no multiple of 4
    // would leave its last bytes zero.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          kSaltBytes / int(sizeof(quint32)));
    return kScheme + '$' + QByteArray::number(kIterations) + '$' + salt.toBase64() + '$'
        + derive(password, salt, kIterations).toBase64();
}

bool isRecord(const QByteArray& record)
{
    Parsed parsed;
    return parse(record.trimmed(), &parsed);
}

bool matches(const QByteArray& record, const QString& password)
{
    Parsed parsed;
    if (!parse(record.trimmed(), &parsed))
        return false;
    return sameBytes(derive(password, parsed.salt, parsed.iterations), parsed.digest);
}

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // Differences are gathered with OR instead of returning at the first one, which would make the
    // time depend on its position.
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

}
