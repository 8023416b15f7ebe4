/*
 * Turns raw catalogue cells and stored settings into lists, booleans, numbers and folder paths,
 * with a fixed fallback for unreadable input. The number readers build on each other: decimal
 * makes the strict test, decimalOr0 and numberSetting add 0 or the caller's default, and
 * wholeNumber hands its text to wholeCell.
 */
#include "pricing/catalogue.h"

#include "foundation/comboboxmodel.h"
#include "foundation/utils.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace Catalogue {

QString addLabel()
{
    // Translated once, at the first call. Lists and comparisons therefore share one text, even if
    // the language changes later.
    static const QString label =
        QCoreApplication::translate("VeskOrder", ComboBoxModel::addEntryText);
    return label;
}

QString noBand()
{
    static const QString blank = QStringLiteral(" ");
    return blank;
}

QString productDir(const QString& product)
{
    if (!Utils::isPlainName(product))
        return QString();
    return Utils::productFolder + QLatin1Char('/') + product;
}

QStringList parts(const QVariant& value)
{
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList();
    return value.toString().split(QLatin1Char(','), Qt::KeepEmptyParts);
}

bool iniBool(const QVariant& value)
{
    // Any other text is true, "no" included.
    const QString text = value.toString();
    return !(text.isEmpty() || text == QLatin1String("0")
             || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

bool decimal(const QString& text, double& value)
{
    bool ok = false;
    const double v = Utils::textToDouble(text, &ok);
    // `value` is left untouched on failure, so callers must look at the result before using it.
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

double decimalOr0(const QString& text)
{
    double v = 0;
    return decimal(text, v) ? v : 0.0;
}

int wholeCell(const QString& text)
{
    bool ok = false;
    // Base 10 is fixed: "010" reads as 10, and "0x10" fails and gives 0.
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

int wholeNumber(const QVariant& value)
{
    if (!value.isValid())
        return 0;
    return wholeCell(value.toString());
}

double numberSetting(const QVariant& value, double defaultValue)
{
    if (!value.isValid())
        return defaultValue;
    // Stored numbers skip the text parser; other types are read through their text.
    if (value.userType() == QMetaType::Double || value.userType() == QMetaType::Int
        || value.userType() == QMetaType::LongLong) {
        const double v = value.toDouble();
        return std::isfinite(v) ? v : defaultValue;
    }
    double v = 0;
    return decimal(value.toString(), v) ? v : defaultValue;
}

bool isYes(const QString& cell)
{
    // Only "Y" folds to "y", so the first character decides without a lowered copy.
    return cell.startsWith(QLatin1Char('y'), Qt::CaseInsensitive);
}

}
