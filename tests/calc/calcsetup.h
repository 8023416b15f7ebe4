#pragma once

#include "tests/support/fakemeasuringdevice.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class CloudComms;
class ComboBoxModel;
class Platform;
class QQmlEngine;
class VeskOrder;

namespace QmlTestSupport {
class PublishedModels;
}

// The fake measuring device with its setters and its record open to the tests.
class ScriptableDevice : public FakeMeasuringDevice
{
    Q_OBJECT
public:
    using FakeMeasuringDevice::FakeMeasuringDevice;
    Q_INVOKABLE void setMessage(const QString& message) { set_message(message); }
    Q_INVOKABLE void setState(int state) { set_state(state); }
    Q_INVOKABLE void setDevices(const QVariantList& devices) { set_devicesList(devices); }
    Q_INVOKABLE void setMeasures(const QStringList& measures) { set_measures(measures); }
    // Each call as "operation" or "operation:argument", oldest first.
    Q_INVOKABLE QStringList callList() const;
    Q_INVOKABLE void clearCalls() { calls.clear(); }
};

// Published to the tests as "testKit": the order's files and settings.
class TestKit : public QObject
{
    Q_OBJECT
public:
    // The current order's file as text (empty when there is none).
    Q_INVOKABLE QString orderFileText() const;
    Q_INVOKABLE QVariantMap orderFile() const;
    // Puts a fixture order into the in-progress folder.
    Q_INVOKABLE bool copyOrder(const QString& orderID) const;
    // Loads the capture screen's fixture order as the current order.
    Q_INVOKABLE bool loadCaptureOrder(const QString& orderID) const;
    Q_INVOKABLE void setShared(const QString& key, const QVariant& value) const;
    Q_INVOKABLE void setNative(const QString& key, const QVariant& value) const;
    Q_INVOKABLE void removeNative(const QString& key) const;
    // A null device, as the application publishes on this platform.
    Q_INVOKABLE QObject* nullDevice();

    VeskOrder* order = nullptr;

private:
    QObject* m_nullDevice = nullptr;
};

// Sets up the process and every engine of the calculator, device and combo box tests: the real
// order with its models, both stores, the platform object, the fake device and a combo model.
class CalcSetup : public QObject
{
    Q_OBJECT
public:
    CalcSetup();
    ~CalcSetup() override;

public slots:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine* engine);
    void cleanupTestCase();

private:
    std::unique_ptr<VeskOrder> m_order;
    std::unique_ptr<CloudComms> m_cloud;
    std::unique_ptr<QmlTestSupport::PublishedModels> m_models;
    std::unique_ptr<ComboBoxModel> m_comboModel;
    std::unique_ptr<ScriptableDevice> m_device;
    std::unique_ptr<Platform> m_platform;
    TestKit m_kit;
};
