#include "foundation/utils.h"

#include "foundation/appsettings.h"

#include <QDebug>
#include <QFile>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {
// Keys are ASCII names; inserting by QLatin1String spares a QString for every key.
QLatin1String jsonKey(const char* key)
{
    return QLatin1String(key);
}
}

void Utils::jsonSetValue(QJsonObject& obj, const char* key, const QString& value)
{
    const QString text = value.trimmed();
    if (!text.isEmpty())
        obj.insert(jsonKey(key), text);
}

void Utils::jsonSetValue(QJsonObject& obj, const char* key, const char* value)
{
    jsonSetValue(obj, key, QString::fromUtf8(value));
}

void Utils::jsonSetValue(QJsonObject& obj, const char* key, bool value)
{
    if (value)
        obj.insert(jsonKey(key), true);
}

void Utils::jsonSetValue(QJsonObject& obj, const char* key, int value)
{
    if (value != 0)
        obj.insert(jsonKey(key), value);
}

void Utils::jsonSetValue(QJsonObject& obj, const char* key, double value)
{
    // NaN fails both comparisons; infinity must not reach a file as "inf".
    if (std::isfinite(value) && (value < 0 || value > 0))
        obj.insert(jsonKey(key), QString::number(value, 'f', 2));
}

void Utils::jsonSetValue(QJsonObject& obj, const char* key, float value)
{
    jsonSetValue(obj, key, double(value));
}

void Utils::jsonSetValue(QJsonObject& obj, const char* key, const QStringList& value)
{
    if (!value.isEmpty())
        obj.insert(jsonKey(key), QJsonArray::fromStringList(value));
}

void Utils::jsonSetValue(QJsonObject& obj, const char* key, const QDateTime& value)
{
    if (value.isValid())
        obj.insert(jsonKey(key), QVariant(value).toString());
}

void Utils::jsonSetValue(QJsonObject& obj, const char* key, const QJsonArray& value)
{
    if (!value.isEmpty())
        obj.insert(jsonKey(key), value);
}

double Utils::textToDouble(const QString& text, bool* ok)
{
    // QString::toDouble is C-locale; it still takes "inf"/"nan" and flags overflow only by ok.
    bool valid = false;
    double v = text.toDouble(&valid);
    if (!valid || !std::isfinite(v)) {
        valid = false;
        v = 0;
    }
    if (ok)
        *ok = valid;
    return v;
}

double Utils::jsonGetDouble(const QJsonValue& v)
{
    if (v.isString())
        return textToDouble(v.toString());
    if (v.isDouble()) {
        const double d = v.toDouble();
        return std::isfinite(d) ? d : 0;
    }
    return 0;
}

QString Utils::jsonGetDouble_s(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    return QString::number(jsonGetDouble(v), 'f', 2);
}

QString Utils::doubleToString(double x)
{
    if (!std::isfinite(x))
        return QString();
    const QString text = QString::number(x, 'f', 2);
    return text == QLatin1String("0.00") ? QString() : text;
}

QString Utils::joinParts(const QStringList& parts, const QString& separator)
{
    QString result;
    for (const QString& part : parts) {
        const QString p = part.trimmed();
        if (!p.isEmpty())
            result += p + separator;
    }
    if (!separator.isEmpty() && result.endsWith(separator))
        result.chop(separator.size());
    return result;
}

QJsonDocument Utils::parseJsonDocument(const QByteArray& data, QJsonParseError* error)
{
    if (data.startsWith("qbjs")) {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        const QJsonDocument doc = QJsonDocument::fromBinaryData(data, QJsonDocument::Validate);
        QT_WARNING_POP
        if (!doc.isNull()) {
            if (error)
                *error = QJsonParseError{0, QJsonParseError::NoError};
            return doc;
        }
    }
    return QJsonDocument::fromJson(data, error);
}

QVariant Utils::fileJsonValue(const QString& path, const QString& key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << "Couldn't open order." << path;
        return QVariant(QString());
    }
    const QByteArray data = file.readAll();
    file.close();
    const QJsonDocument doc = parseJsonDocument(data);
    if (doc.isNull()) {
        qDebug() << "!Invalid file, fileJsonValue() loadDoc.isNull" << path;
        return QVariant();
    }
    const QJsonObject obj = doc.object();
    const auto it = obj.constFind(key);
    if (it == obj.constEnd())
        return QVariant();
    return it.value().toVariant();
}

QVariant Utils::orderJsonValue(const QString& orderID, int state, const QString& key)
{
    if (state < 0 || state > 8 || state >= orderState2Folder.size()) {
        qWarning() << "orderJsonValue: refused order state" << state;
        return QVariant();
    }
    // The ID becomes a path component: "../x" must not reach outside the orders folder.
    if (!isPlainName(orderID)) {
        qWarning() << "orderJsonValue: refused order ID that is not a plain name" << orderID;
        return QVariant();
    }
    return fileJsonValue(ordersFolder + orderState2Folder.at(state) + orderID, key);
}

bool Utils::fileJsonSetValue(const QString& path, const char* key, const QString& value)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        qCritical() << "Couldn't open order." << path;
        return false;
    }
    const QJsonDocument doc = parseJsonDocument(file.readAll());
    if (doc.isNull()) {
        qDebug() << "!Invalid file, fileJsonValue() loadDoc.isNull" << path;
        return false;
    }
    QJsonObject obj = doc.object();
    jsonSetValue(obj, key, value);
    const QByteArray out = QJsonDocument(obj).toJson(QJsonDocument::Compact);
    if (!file.seek(0) || file.write(out) != out.size() || !file.resize(out.size())) {
        qCritical() << "Couldn't write file." << path;
        return false;
    }
    return true;
}

quint16 Utils::checksum(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << "checksum: Failed to open " << path << file.errorString();
        return 0;
    }
    const QByteArray data = file.readAll();
    return qChecksum(data.constData(), uint(data.size()));
}

QStringList Utils::getSortedProductTypes()
{
    if (sortedProductTypes.isEmpty() && settings) {
        // One stored entry reads back as plain text, a longer list as a list: join both alike.
        const QString stored = settings->QSettings::value(QStringLiteral("wspTypes_sl"))
                                   .toStringList()
                                   .join(QLatin1Char(','));
        if (stored.isEmpty())
            return {};
        QStringList types = stored.split(QLatin1Char(','));
        std::stable_sort(types.begin(), types.end(),
                         [](const QString& a, const QString& b) { return a.size() > b.size(); });
        sortedProductTypes = types;
    }
    return sortedProductTypes;
}

QString Utils::productToType(const QString& product)
{
    const QStringList types = getSortedProductTypes();
    for (const QString& type : types) {
        if (product.contains(type, Qt::CaseInsensitive))
            return type;
    }
    return QStringLiteral("u");
}
