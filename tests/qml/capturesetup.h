#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class CloudComms;
class FakeMeasuringDevice;
class Platform;
class QQmlEngine;
class RecordingPlatformServices;
class VeskOrder;

namespace QmlTestSupport {
class PublishedModels;
}

// Published to the tests as "testFiles": fixture orders in, saved orders out.
class OrderFiles : public QObject
{
    Q_OBJECT
public:
    explicit OrderFiles(VeskOrder*& order) : m_order(order) {}
    // Copies a fixture order of tests/fixtures/capture/orders into the orders folder and
    // loads it as the current order.
    Q_INVOKABLE bool loadFixture(const QString& orderID);
    // A fixture order, or the saved file of an order, as JSON; empty when unreadable.
    Q_INVOKABLE QVariantMap fixture(const QString& orderID) const;
    Q_INVOKABLE QVariantMap saved(const QString& orderID) const;
    // Writes an order file of the test's own into the orders folder.
    Q_INVOKABLE bool writeOrder(const QString& orderID, const QVariantMap& json);

private:
    VeskOrder*& m_order;
};

// Sets up the process and the engine for the capture tests: a data folder holding the fixture
// catalogue, the real order and stores, and what start-up publishes to the screens.
class CaptureSetup : public QObject
{
    Q_OBJECT
public:
    CaptureSetup();
    ~CaptureSetup() override;

public slots:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine* engine);
    void cleanupTestCase();

private:
    VeskOrder* m_orderPtr = nullptr;
    OrderFiles m_files{m_orderPtr};
    std::unique_ptr<VeskOrder> m_order;
    std::unique_ptr<CloudComms> m_cloud;
    std::unique_ptr<QmlTestSupport::PublishedModels> m_publisher;
    std::unique_ptr<Platform> m_platform;
    std::unique_ptr<RecordingPlatformServices> m_services;
    std::unique_ptr<FakeMeasuringDevice> m_device;
};
