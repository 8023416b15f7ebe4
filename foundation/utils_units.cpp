/*
 * Converts between millimetres and inches, sorts the lines of a pasted customer block into fields,
 * and maps staff IDs to names and back. The conversions work on their arguments alone. The two
 * name lookups compare the stored current user first and then search two lists in the settings
 * that are linked by position: entry n of "uidList" belongs to entry n of "users". Both lists must
 * therefore be kept in the same order.
 */
#include "foundation/utils.h"

#include "foundation/appsettings.h"

#include <QDebug>
#include <QRegularExpression>

#include <climits>
#include <cmath>

QString Utils::mm2Inches(int mm)
{
    if (mm <= 0 || mm >= 10000)
        return QString();
    // The measure in eighths of an inch, to the nearest eighth.
    const int eighths = int(mm * 8 / 25.4 + 0.5);
    QString fraction;
    // Even remainders are reduced to quarters or a half, and odd ones cannot be reduced. For 822
    // mm there are 259 eighths, which is 32 whole inches and 3 left over: "32 3/8".
    switch (eighths % 8) {
    case 0:
        break;
    case 2:
        fraction = QStringLiteral("1/4");
        break;
    case 4:
        fraction = QStringLiteral("1/2");
        break;
    case 6:
        fraction = QStringLiteral("3/4");
        break;
    default:
        fraction = QStringLiteral("%1/8").arg(eighths % 8);
        break;
    }
    // The whole part is written even when it is 0: 3 mm gives "0 1/8", and 1 mm rounds down to a
    // plain "0".
    const QString whole = QString::number(eighths / 8);
    return fraction.isEmpty() ? whole : QStringLiteral("%1 %2").arg(whole, fraction);
}

QString Utils::inches2mm(const QString& inches)
{
    if (inches.isEmpty())
        return QString();
    // The whole text must match, with one digit above the line; other text is tried as a decimal.
    static const QRegularExpression fractionForm(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]+) ([0-9])/([0-9]+)")));
    const QRegularExpressionMatch m = fractionForm.match(inches.trimmed());
    double mm = 0;
    if (m.hasMatch()) {
        // The fraction form is cut, decimal inches are rounded: both on purpose.
        const double whole = textToDouble(m.captured(1));
        // "32 3/8" is 32.375 inches or 822.325 mm, which the cast below cuts to 822.
        mm = (whole + textToDouble(m.captured(2)) / textToDouble(m.captured(3))) * 25.4;
    } else {
        // Adding 0.5 before the cut rounds positive values: 32.4 inches is 822.96 mm and gives
        // 823. Text that is no number reads as 0 and so gives "0", not an empty string.
        mm = textToDouble(inches) * 25.4 + 0.5;
    }
    // A zero denominator or a huge number must not reach the cut to int.
    if (!std::isfinite(mm) || mm >= double(INT_MAX) + 1.0 || mm <= double(INT_MIN) - 1.0)
        return QString();
    return QString::number(int(mm));
}

void Utils::tidyAddress(QString& text, QString& name, QString& address, QString& postcode,
                        QString& emails, QString& phones)
{
    static const QRegularExpression phoneLine(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9 ]+")));
    static const QRegularExpression postcodeLine(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Z]{1,2}[0-9][0-9A-Z]? ?[0-9][A-Z]{2}")));

    text.replace(QStringLiteral("<br>"), QStringLiteral("\n"));
    // Commas end a line just as breaks do, so an address pasted on one line is split into its
    // parts. The caller's text keeps these replacements.
    text.replace(QLatin1Char(','), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList plainLines;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).simplified();
        // The first matching test claims the line, and a claimed line goes neither into the name
        // nor into the address.
        if (line.contains(QLatin1Char('@'))) {
            if (!emails.isEmpty())
                emails += QLatin1Char(',');
            emails += line.toLower();
            continue;
        }
        if (phoneLine.match(line).hasMatch()) {
            if (!phones.isEmpty())
                phones += QStringLiteral(", ");
            phones += line;
            continue;
        }
        const QString upper = line.toUpper();
        // Matched in upper case so that "ab1 2cd" is found as well. With several matches the last
        // one wins, and with none the caller's postcode stays.
        if (postcodeLine.match(upper).hasMatch()) {
            postcode = upper;
            continue;
        }
        // A line of blanks is simplified to nothing: it has no first character to raise.
        QStringList words = line.split(QLatin1Char(' '));
        for (QString& word : words) {
            if (!word.isEmpty())
                word[0] = word.at(0).toUpper();
        }
        const QString plain = words.join(QLatin1Char(' '));
        // Only the very first line can be the name. If it was claimed as an email, phone or
        // postcode, name keeps the caller's value and the next line goes to the address.
        if (i == 0)
            name = plain;
        else
            plainLines.append(plain);
    }
    address = plainLines.join(QLatin1Char('\n'));
}

namespace {
QString nativeText(const char* key)
{
    return Utils::settings ? Utils::settings->value(QLatin1String(key)).toString() : QString();
}

// Read raw: the store hands back a one-entry list as plain text.
QStringList nativeList(const char* key)
{
    return Utils::settings ? Utils::settings->QSettings::value(QLatin1String(key)).toStringList()
                           : QStringList();
}
}

QString Utils::uid2User(const QString& uid)
{
    // The current user is matched before the lists, so this pair resolves even when the lists lack
    // it.
    if (uid == nativeText("userID_s"))
        return nativeText("userName_s");
    const int index = nativeList("uidList").indexOf(uid);
    if (index < 0) {
        // These two fixed IDs are returned unchanged like other unknown ones, but without a
        // warning.
        if (uid != QLatin1String("VeskTime") && uid != QLatin1String("Durvik"))
            qWarning().noquote() << uid << "not found in uids list";
        return uid;
    }
    const QStringList users = nativeList("users");
    // The lists are stored separately and may differ in length, so an index from one is tested
    // before it is used in the other.
    if (index < users.size())
        return users.at(index);
    qCritical().noquote() << uid << "index not found in users list";
    return uid;
}

QString Utils::user2Uid(const QString& user)
{
    if (user == nativeText("userName_s"))
        return nativeText("userID_s");
    // With a name listed twice, the first position decides which ID is returned.
    const int index = nativeList("users").indexOf(user);
    if (index < 0) {
        qCritical().noquote() << user << "not found in users list";
        return user;
    }
    const QStringList uids = nativeList("uidList");
    if (index < uids.size())
        return uids.at(index);
    qCritical().noquote() << user << "index not found in uids list";
    return user;
}
