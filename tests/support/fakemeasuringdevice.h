#pragma once

#include "foundation/measuringdevice.h"

#include <QList>
#include <QPair>
#include <QString>

// A measuring device that tests script: every property has a setter, and every operation is
// recorded as (operation, argument) and does nothing else.
class FakeMeasuringDevice : public MeasuringDevice
{
public:
    using MeasuringDevice::MeasuringDevice;

    void set_message(const QString& message) { assign_message(message); }
    void set_state(int state) { assign_state(state); }
    void set_devicesList(const QVariantList& devicesList) { assign_devicesList(devicesList); }
    void set_measures(const QStringList& measures) { assign_measures(measures); }

    void startDeviceDiscovery() override
    {
        calls.append({QStringLiteral("startDeviceDiscovery"), {}});
    }
    void connectToDevice(const QString& address) override
    {
        calls.append({QStringLiteral("connectToDevice"), address});
    }
    void disconnectFromDevice() override
    {
        calls.append({QStringLiteral("disconnectFromDevice"), {}});
    }
    void clearMeasures() override { calls.append({QStringLiteral("clearMeasures"), {}}); }

    QList<QPair<QString, QString>> calls;
};
