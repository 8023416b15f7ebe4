#pragma once

#include <QObject>
#include <QString>

// Keeps the shared settings folder in step with its cloud copy.
class DCloudComms : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString syncResult READ syncResult NOTIFY syncResultChanged)
public:
    explicit DCloudComms(QObject* parent = nullptr) : QObject(parent) {}

    QString syncResult() const { return m_syncResult; }
    Q_INVOKABLE void syncSettings();

signals:
    void syncResultChanged(QString syncResult);

private:
    bool assign_syncResult(const QString& syncResult);
    QString m_syncResult;
};
