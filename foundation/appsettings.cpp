/*
 * Passes writes, removal and syncing on to QSettings, while setArray first turns its input into a
 * string list and reads are normalised in the two-argument value.
 */
#include "foundation/appsettings.h"

#include <QStringList>

appSettings::appSettings(QObject* parent) : QSettings(parent) {}

appSettings::appSettings(const QString& fileName, Format format, QObject* parent)
    : QSettings(fileName, format, parent)
{}

void appSettings::setValue(const QString& key, const QVariant& value)
{
    QSettings::setValue(key, value);
}

void appSettings::setArray(const QString& key, const QVariant& value)
{
    // Text is split at commas, so "a, b" is stored as the list "a", "b", and empty text as an
    // empty list.
    if (value.type() == QVariant::String) {
        QStringList list;
        const QStringList parts = value.toString().split(QLatin1Char(','));
        for (const QString& part : parts) {
            // Only parts empty before trimming are dropped: "a, ,b" keeps an empty middle entry.
            if (!part.isEmpty())
                list.append(part.trimmed());
        }
        QSettings::setValue(key, list);
    } else {
        QSettings::setValue(key, value.toStringList());
    }
}

QVariant appSettings::value(const QString& key, const QVariant& defaultValue) const
{
    const QVariant v = QSettings::value(key, defaultValue);
    // The comparison is case-sensitive: "true" becomes a boolean, "True" stays text.
    const QString text = v.toString();
    if (text == QLatin1String("false"))
        return false;
    if (text == QLatin1String("true"))
        return true;
    if (v.isNull())
        return QString(QLatin1String("")); // a non-null empty text: QML compares it with ""
    return v;
}

QVariant appSettings::value(const QString& key) const
{
    // The invalid default makes an absent key reach the null branch and come back as empty text.
    return value(key, QVariant());
}

void appSettings::sync()
{
    QSettings::sync();
}

void appSettings::remove(const QString& key)
{
    QSettings::remove(key);
}
