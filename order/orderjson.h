#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>
#include <cmath>
#include <limits>

// Reading forms of the order file: a value of another JSON type reads as the kind's default.
namespace OrderJson {

inline QString text(const QJsonValue& v)
{
    return v.toString();
}

inline QString text(const QJsonObject& json, const char* key)
{
    return text(json.value(QLatin1String(key)));
}

inline bool flag(const QJsonValue& v)
{
    return v.toBool(false);
}

inline bool flag(const QJsonObject& json, const char* key)
{
    return flag(json.value(QLatin1String(key)));
}

// Only a whole JSON number counts: "1200" and 12.5 read as 0.
inline int integer(const QJsonValue& v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d || d < std::numeric_limits<int>::min()
        || d > std::numeric_limits<int>::max())
        return 0;
    return int(d);
}

inline int integer(const QJsonObject& json, const char* key)
{
    return integer(json.value(QLatin1String(key)));
}

inline QDateTime dateTime(const QJsonObject& json, const char* key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (!v.isString())
        return QDateTime();
    return QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
}

// An object as a map; any other type gives an empty map.
inline QVariantMap map(const QJsonValue& v)
{
    return v.isObject() ? v.toObject().toVariantMap() : QVariantMap();
}

// Item amounts are two-decimal texts; a JSON number or a text that is no finite number reads 0.
inline double itemAmount(const QJsonObject& json, const char* key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (!v.isString())
        return 0;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

// Item amounts are always written, "0.00" included.
inline QString amountText(double value)
{
    return QString::number(std::isfinite(value) ? value : 0.0, 'f', 2);
}

}
