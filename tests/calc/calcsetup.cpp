#include "tests/calc/calcsetup.h"

#include "app/startup.h"
#include "cloud/cloudcomms.h"
#include "foundation/appsettings.h"
#include "foundation/comboboxmodel.h"
#include "foundation/globals.h"
#include "foundation/measuringdevice.h"
#include "foundation/platform.h"
#include "foundation/platformservices.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlEngine>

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

// What the order publishes for the screens.
const char* const kOrderModels[]
    = {"orderItemsModel",  "orderItemsProxyModel", "roomItemsModel", "roomsModel",
       "roomNamesCBModel", "controlsCBModel",      "fixtypeCBModel", "measureTypeCBModel",
       "productCBModel",   "supplierCBModel",      "rangeCBModel",   "colourCBModel",
       "bandCBModel"};
}

QStringList ScriptableDevice::callList() const
{
    QStringList list;
    for (const auto& call : calls)
        list.append(call.second.isEmpty() ? call.first
                                          : call.first + QLatin1Char(':') + call.second);
    return list;
}

QStringList TestKit::takeWarnings()
{
    QStringList taken;
    taken.swap(g_warnings);
    return taken;
}

QString TestKit::orderFileText() const
{
    if (!order || order->orderID().isEmpty())
        return {};
    return QString::fromUtf8(
        TestSupport::readFile(VeskOrder::orderPath(order->orderID(), VeskOrder::InProgress)));
}

QVariantMap TestKit::orderFile() const
{
    return QJsonDocument::fromJson(orderFileText().toUtf8()).object().toVariantMap();
}

bool TestKit::writeFile(const QString& path, const QString& content) const
{
    return TestSupport::writeFile(path, content.toUtf8());
}

bool TestKit::removeFile(const QString& path) const
{
    return QFile::remove(path);
}

QString TestKit::productFolder() const
{
    return Utils::productFolder;
}

void TestKit::setShared(const QString& key, const QVariant& value) const
{
    Utils::iniSettings->setValue(key, value);
}

void TestKit::setNative(const QString& key, const QVariant& value) const
{
    Utils::settings->setValue(key, value);
}

void TestKit::removeNative(const QString& key) const
{
    Utils::settings->remove(key);
}

QObject* TestKit::nullDevice()
{
    if (!m_nullDevice)
        m_nullDevice = new MeasuringDevice(this);
    return m_nullDevice;
}

CalcSetup::CalcSetup() = default;
CalcSetup::~CalcSetup() = default;

void CalcSetup::applicationAvailable()
{
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(fonts);
    TestSupport::initApplicationFolders();
    g_previous = qInstallMessageHandler(warningHandler);
    registerQmlTypes();

    m_order = std::make_unique<VeskOrder>();
    _currOrder = m_order.get();
    m_kit.order = m_order.get();
    m_cloud = std::make_unique<CloudComms>(m_order.get());
    m_cloud->updateSettings();
    // The order publishes its models on an application engine; the tests' engines get copies.
    m_modelEngine = std::make_unique<QQmlApplicationEngine>();
    m_order->createModels(*m_modelEngine, qobject_cast<QGuiApplication*>(qApp));
    m_comboModel = std::make_unique<ComboBoxModel>();
    m_device = std::make_unique<ScriptableDevice>();
    m_platform = std::make_unique<Platform>();
}

void CalcSetup::qmlEngineAvailable(QQmlEngine* engine)
{
    QQmlContext* ctx = engine->rootContext();
    context_p = ctx;
    for (const char* name : kOrderModels) {
        const QString key = QString::fromLatin1(name);
        ctx->setContextProperty(key, m_modelEngine->rootContext()->contextProperty(key));
    }
    publishContextProperties(ctx, {m_cloud.get(), m_order.get(), m_platform.get(),
                                   PlatformServices::instance(), m_device.get()});
    ctx->setContextProperty(QStringLiteral("testComboModel"), m_comboModel.get());
    ctx->setContextProperty(QStringLiteral("testKit"), &m_kit);
}

// Runs while the application object still exists, which the order's models need.
void CalcSetup::cleanupTestCase()
{
    context_p = nullptr;
    m_modelEngine.reset();
    m_kit.order = nullptr;
    _currOrder = nullptr;
    m_cloud.reset();
    m_order.reset();
    m_comboModel.reset();
    m_device.reset();
    m_platform.reset();
}
