#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

// The settings facade that native code and QML share. Stored "true"/"false" texts come back as
// booleans, and an absent key read without a default comes back as empty text, never null.
class appSettings : public QSettings
{
    Q_OBJECT
public:
    explicit appSettings(QObject* parent = nullptr);
    appSettings(const QString& fileName, Format format, QObject* parent = nullptr);

    Q_INVOKABLE void setValue(const QString& key, const QVariant& value);
    Q_INVOKABLE void setArray(const QString& key, const QVariant& value);
    Q_INVOKABLE QVariant value(const QString& key, const QVariant& defaultValue) const;
    Q_INVOKABLE QVariant value(const QString& key) const;
    Q_INVOKABLE void sync();
    Q_INVOKABLE void remove(const QString& key);
};
