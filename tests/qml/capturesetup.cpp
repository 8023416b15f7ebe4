#include "tests/qml/capturesetup.h"

#include "tests/qml/capturefixtures.h"

#include "app/startup.h"
#include "cloud/cloudcomms.h"
#include "foundation/appsettings.h"
#include "foundation/platform.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "tests/support/fakemeasuringdevice.h"
#include "tests/support/recordingplatformservices.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardPaths>

namespace {
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

void warningHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    if (g_previous)
        g_previous(type, ctx, msg);
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings.append(msg);
}

QVariantMap readJson(const QString& path)
{
    return QJsonDocument::fromJson(TestSupport::readFile(path)).object().toVariantMap();
}
}

QStringList WarningLog::take()
{
    QStringList taken;
    taken.swap(g_warnings);
    return taken;
}

bool OrderFiles::loadFixture(const QString& orderID)
{
    return CaptureFixtures::copyOrder(orderID) && m_order
           && m_order->loadOrder(orderID, VeskOrder::InProgress, false);
}

QVariantMap OrderFiles::fixture(const QString& orderID) const
{
    return readJson(TestSupport::fixture(QStringLiteral("capture/orders/") + orderID));
}

QVariantMap OrderFiles::saved(const QString& orderID) const
{
    return readJson(Utils::ordersFolder + orderID);
}

bool OrderFiles::writeOrder(const QString& orderID, const QVariantMap& json)
{
    return TestSupport::writeFile(Utils::ordersFolder + orderID,
                                  QJsonDocument(QJsonObject::fromVariantMap(json)).toJson());
}

CaptureSetup::CaptureSetup() = default;
CaptureSetup::~CaptureSetup() = default;

void CaptureSetup::applicationAvailable()
{
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(fonts);
    g_previous = qInstallMessageHandler(warningHandler);
    QCoreApplication::setOrganizationName(QStringLiteral("Vesk"));
    QCoreApplication::setApplicationName(QStringLiteral("Vlo"));
    CaptureFixtures::copyCatalogue(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    TestSupport::initApplicationFolders();
    Utils::settings->setValue(QStringLiteral("showPrices_b"), true);
    if (Utils::iniSettings->value(QStringLiteral("rms_sl")).toString().isEmpty())
        Utils::iniSettings->setValue(QStringLiteral("rms_sl"), QStringLiteral("Hall,Lounge,Kitchen"));
    registerQmlTypes();

    m_order = std::make_unique<VeskOrder>();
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
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    QQmlContext* ctx = engine->rootContext();
    // The order publishes its models on the application engine that start-up makes; the
    // test's engine gets the same context properties.
    if (!m_publisher) {
        m_publisher = std::make_unique<QQmlApplicationEngine>();
        m_order->createModels(*m_publisher, app);
    }
    const QQmlContext* from = m_publisher->rootContext();
    for (const char* name : {"orderItemsModel", "orderItemsProxyModel", "roomItemsModel",
                             "roomsModel", "roomNamesCBModel", "controlsCBModel", "fixtypeCBModel",
                             "measureTypeCBModel", "productCBModel", "supplierCBModel",
                             "rangeCBModel", "colourCBModel", "bandCBModel"}) {
        const QString n = QString::fromLatin1(name);
        ctx->setContextProperty(n, from->contextProperty(n));
    }
    publishContextProperties(ctx, {m_cloud.get(), m_order.get(), m_platform.get(), m_services.get(),
                                   m_device.get()});
    ctx->setContextProperty(QStringLiteral("testLog"), &m_log);
    ctx->setContextProperty(QStringLiteral("testFiles"), &m_files);
}

void CaptureSetup::cleanupTestCase()
{
    m_cloud.reset();
    cloudComms_p = nullptr;
    m_order.reset();
    m_publisher.reset();
    m_orderPtr = nullptr;
    _currOrder = nullptr;
}
