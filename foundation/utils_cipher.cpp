/*
 * Parses the configured text into a 64-bit key and deciphers stored bytes with it. readEncData()
 * calls cipherKey() on each use, and a missing or malformed value leaves it with a SimpleCrypt
 * built without a key.
 */
#include "foundation/utils.h"

#include "foundation/deploymentconfig.h"
#include "foundation/simplecrypt.h"

#include <QDebug>

#include <limits>

namespace {
// Decimal, or hexadecimal after "0x"; anything else (blanks, signs, overflow) is no number.
std::optional<quint64> parseKey(const QString& text)
{
    int base = 10;
    QString digits = text;
    if (digits.startsWith(QLatin1String("0x")) || digits.startsWith(QLatin1String("0X"))) {
        base = 16;
        digits = digits.mid(2);
    }
    // A bare "0x" ends here too, so it is no key rather than the key 0.
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : digits) {
        int d = -1;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d = c.unicode() - '0';
        else if (base == 16 && c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            d = c.unicode() - 'a' + 10;
        else if (base == 16 && c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            d = c.unicode() - 'A' + 10;
        if (d < 0)
            return std::nullopt;
        // Tested before multiplying, because unsigned arithmetic would wrap silently. After
        // 1844674407370955161 in base 10, the digit 5 still fits the 64-bit maximum, while 6
        // lowers the limit to 1844674407370955160 and is refused.
        if (value > (std::numeric_limits<quint64>::max() - quint64(d)) / quint64(base))
            return std::nullopt;
        value = value * quint64(base) + quint64(d);
    }
    return value;
}
}

std::optional<quint64> Utils::cipherKey()
{
    return parseKey(DeploymentConfig::value(QStringLiteral("cipherKey")));
}

bool Utils::readEncData(const QByteArray& cipherText, QByteArray& plainText)
{
    const std::optional<quint64> key = cipherKey();
    SimpleCrypt crypt = key ? SimpleCrypt(*key) : SimpleCrypt();
    plainText = crypt.decryptToByteArray(cipherText);
    // Emptiness is the only failure test, so data that deciphers to nothing also counts as a
    // failure.
    if (plainText.isEmpty()) {
        // The error number only: never the key or anything deciphered.
        qDebug().noquote() << QStringLiteral("Security file decrypt failure: ")
                + QString::number(int(crypt.errorState()));
        return false;
    }
    return true;
}
