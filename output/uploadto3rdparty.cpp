#include "output/uploadto3rdparty.h"

#include "foundation/utils.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonValue>
#include <cmath>

UploadTo3rdParty::UploadTo3rdParty(QObject* parent) : QObject(parent) {}

UploadTo3rdParty::~UploadTo3rdParty() = default;

bool UploadTo3rdParty::JsonDocFromFile(const QString& path, QJsonObject& object)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << "Couldn't open Json file" << path;
        return false;
    }
    const QByteArray data = file.readAll();
    if (data.isEmpty())
        return false;
    const QJsonDocument doc = Utils::parseJsonDocument(data);
    if (doc.isNull()) {
        qCritical() << "! JsonDocFromFile Invalid Json File" << path;
        return false;
    }
    object = doc.object();
    return true;
}

QString UploadTo3rdParty::jsonValue(const QJsonObject& object, const QString& key,
                                    const QString& defaultValue)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return defaultValue;
    return it.value().toString();
}

QString UploadTo3rdParty::jsonIntValue(const QJsonObject& object, const QString& key,
                                       const QString& defaultValue)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return defaultValue;
    if (!it.value().isDouble())
        return QStringLiteral("0");
    const double d = it.value().toDouble();
    // Only whole numbers that fit the integer type; 1200.5 or 1e300 are no item sizes.
    constexpr double limit = 9007199254740992.0; // 2^53: every integer up to it is exact
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > limit)
        return QStringLiteral("0");
    return QString::number(qint64(d));
}

bool UploadTo3rdParty::loadFromFile(const QString& path)
{
    QJsonObject discarded;
    return JsonDocFromFile(path, discarded);
}
