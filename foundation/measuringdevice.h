#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The Bluetooth measuring device the capture screen reads sizes from. This base is the null
// device of platforms without one: nothing is ever found, and a search says so.
class MeasuringDevice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(int state READ state NOTIFY stateChanged)
    Q_PROPERTY(QVariantList devicesList READ devicesList NOTIFY devicesListChanged)
    Q_PROPERTY(QStringList measures READ measures NOTIFY measuresChanged)
public:
    explicit MeasuringDevice(QObject* parent = nullptr) : QObject(parent) {}

    static QString noDeviceText();

    QString message() const { return m_message; }
    int state() const { return m_state; }
    // One map per device, with "deviceName" and "deviceAddress".
    QVariantList devicesList() const { return m_devicesList; }
    QStringList measures() const { return m_measures; }

    Q_INVOKABLE virtual void startDeviceDiscovery();
    Q_INVOKABLE virtual void connectToDevice(const QString& address);
    Q_INVOKABLE virtual void disconnectFromDevice();
    Q_INVOKABLE virtual void clearMeasures();

signals:
    void messageChanged(QString message);
    void stateChanged(int state);
    void devicesListChanged(QVariantList devicesList);
    void measuresChanged(QStringList measures);

protected:
    bool assign_message(const QString& message);
    bool assign_state(int state);
    bool assign_devicesList(const QVariantList& devicesList);
    bool assign_measures(const QStringList& measures);

private:
    QString m_message;
    int m_state = 0;
    QVariantList m_devicesList;
    QStringList m_measures;
};
