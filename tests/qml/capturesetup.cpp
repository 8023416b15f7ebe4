/*
 * Builds the order and the objects around it once the application exists, then publishes them to
 * each QML engine the test runner makes. The order's address is also kept in a plain pointer,
 * through which the file helper reaches it, and in a global. Teardown clears these pointers along
 * with the objects.
 */
#include "tests/qml/capturesetup.h"

#include "tests/qml/capturefixtures.h"

#include "app/startup.h"
#include "cloud/cloudcomms.h"
#include "foundation/appsettings.h"
#include "foundation/platform.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "tests/support/fakemeasuringdevice.h"
#include "tests/support/qmltestsupport.h"
#include "tests/support/recordingplatformservices.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardPaths>

// The copy comes first, since loading reads the file from the orders folder. Before the order
// exists, or after cleanup, the result is false.
bool OrderFiles::loadFixture(const QString& orderID)
{
    return CaptureFixtures::copyOrder(orderID) && m_order
        && m_order->loadOrder(orderID, VeskOrder::InProgress, false);
}

QVariantMap OrderFiles::fixture(const QString& orderID) const
{
    return TestSupport::readJson(TestSupport::fixture(QStringLiteral("capture/orders/") + orderID));
}

QVariantMap OrderFiles::saved(const QString& orderID) const
{
    return TestSupport::readJson(Utils::ordersFolder + orderID);
}

bool OrderFiles::writeOrder(const QString& orderID, const QVariantMap& json)
{
    return TestSupport::writeJson(Utils::ordersFolder + orderID, json);
}

CaptureSetup::CaptureSetup() = default;
CaptureSetup::~CaptureSetup() = default;

void CaptureSetup::applicationAvailable()
{
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(fonts);
    // Both names are part of the path AppDataLocation returns, so they must be set before the
    // catalogue is copied there.
    QCoreApplication::setOrganizationName(QStringLiteral("Vesk"));
    QCoreApplication::setApplicationName(QStringLiteral("Vlo"));
    CaptureFixtures::copyCatalogue(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    TestSupport::initApplicationFolders();
    Utils::settings->setValue(QStringLiteral("showPrices_b"), true);
    // Fills in a room list only when none is stored.
    if (Utils::iniSettings->value(QStringLiteral("rms_sl")).toString().isEmpty())
        Utils::iniSettings->setValue(QStringLiteral("rms_sl"),
                                     QStringLiteral("Hall,Lounge,Kitchen"));
    registerQmlTypes();

    m_order = std::make_unique<VeskOrder>();
    // m_files holds a reference to this pointer, so setting it is what gives the file helper its
    // order.
    m_orderPtr = m_order.get();
    _currOrder = m_order.get();
    m_cloud = std::make_unique<CloudComms>(m_order.get());
    cloudComms_p = m_cloud.get();
    m_cloud->updateSettings();
    m_platform = std::make_unique<Platform>();
    m_services = std::make_unique<RecordingPlatformServices>();
    m_device = std::make_unique<FakeMeasuringDevice>();
}

void CaptureSetup::qmlEngineAvailable(QQmlEngine* engine)
{
    QQmlContext* ctx = engine->rootContext();
    // The order publishes its models on the application engine that start-up makes; the
    // test's engine gets the same context properties.
    if (!m_publisher)
        m_publisher = std::make_unique<QmlTestSupport::PublishedModels>(m_order.get());
    m_publisher->publishTo(
        ctx, {m_cloud.get(), m_order.get(), m_platform.get(), m_services.get(), m_device.get()});
    QmlTestSupport::publishWatch(engine);
    // The context does not take ownership; m_files remains a member of this object.
    ctx->setContextProperty(QStringLiteral("testFiles"), &m_files);
}

void CaptureSetup::cleanupTestCase()
{
    // The cloud object was given the order's raw pointer, so it is destroyed before the order.
    m_cloud.reset();
    cloudComms_p = nullptr;
    m_order.reset();
    m_publisher.reset();
    m_orderPtr = nullptr;
    _currOrder = nullptr;
}
