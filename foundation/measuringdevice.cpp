/*
 * Holds the values a measuring screen shows and announces their changes: each assign_ method
 * stores a value and emits its signal only when it differs. Here a search sets just the message,
 * so state, devices and measures keep their initial values unless a subclass assigns them.
 */
#include "foundation/measuringdevice.h"

namespace {
const QString kNoDevice = QStringLiteral("No measuring device is available on this platform.");
}

QString MeasuringDevice::noDeviceText()
{
    return kNoDevice;
}

// assign_message() emits by itself when it returns true, so each call emits messageChanged once:
// the first while storing the text, a repeat directly.
void MeasuringDevice::startDeviceDiscovery()
{
    // Told again on every search, so a dialog opened afresh shows it too.
    if (!assign_message(kNoDevice))
        emit messageChanged(m_message);
}

void MeasuringDevice::connectToDevice(const QString& address)
{
    Q_UNUSED(address)
}

void MeasuringDevice::disconnectFromDevice() {}

void MeasuringDevice::clearMeasures() {}

bool MeasuringDevice::assign_message(const QString& message)
{
    if (m_message == message)
        return false;
    m_message = message;
    emit messageChanged(m_message);
    return true;
}

bool MeasuringDevice::assign_state(int state)
{
    if (m_state == state)
        return false;
    m_state = state;
    emit stateChanged(m_state);
    return true;
}

bool MeasuringDevice::assign_devicesList(const QVariantList& devicesList)
{
    if (m_devicesList == devicesList)
        return false;
    m_devicesList = devicesList;
    emit devicesListChanged(m_devicesList);
    return true;
}

bool MeasuringDevice::assign_measures(const QStringList& measures)
{
    if (m_measures == measures)
        return false;
    m_measures = measures;
    emit measuresChanged(m_measures);
    return true;
}
