#pragma once

#include "tests/support/testsupport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The files of the supplier's server, written in the forms the supplier publishes them: address
// files as quoted lines in UTF-16, the stock file as 8-bit text.
namespace SupplierFiles {

enum Encoding { Utf16LeBom, Utf16BeBom, Utf16Le, EightBit };

// One line of quoted cells: "a","b","c".
inline QString line(const QStringList& fields)
{
    return QLatin1Char('"') + fields.join(QStringLiteral("\",\"")) + QLatin1Char('"');
}

inline QString addressHeader()
{
    return line({QStringLiteral("Account Number"), QStringLiteral("Business Name"),
                 QStringLiteral("Location ID"), QStringLiteral("Delivery Name"),
                 QStringLiteral("Town"), QStringLiteral("County"), QStringLiteral("Street Number"),
                 QStringLiteral("Street"), QStringLiteral("Postcode"), QStringLiteral("Country"),
                 QStringLiteral("Primary")});
}

// An address line with its eleven cells: the street, the town, no county and no house number.
inline QString addressRow(const QString& account, const QString& business, const QString& location,
                          const QString& delivery,
                          const QString& street = QStringLiteral("1 High Street"),
                          const QString& town = QStringLiteral("Town"),
                          const QString& postcode = QStringLiteral("AB1 2CD"),
                          const QString& primary = QStringLiteral("0"))
{
    return line({account, business, location, delivery, town, QString(), QString(), street,
                 postcode, QStringLiteral("GB"), primary});
}

inline QByteArray encode(const QString& text, Encoding encoding)
{
    if (encoding == EightBit)
        return text.toLatin1();
    const bool big = encoding == Utf16BeBom;
    QByteArray bytes;
    if (encoding != Utf16Le)
        bytes = big ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (const QChar c : text) {
        const char hi = char(c.unicode() >> 8);
        const char lo = char(c.unicode() & 0xFF);
        bytes.append(big ? hi : lo);
        bytes.append(big ? lo : hi);
    }
    return bytes;
}

// Writes the lines, each ended by `eol`, into `path` (its folder is made).
inline bool write(const QString& path, const QStringList& lines, Encoding encoding = Utf16LeBom,
                  const QString& eol = QStringLiteral("\r\n"))
{
    QString text;
    for (const QString& l : lines)
        text += l + eol;
    return TestSupport::writeFile(path, encode(text, encoding));
}

}
