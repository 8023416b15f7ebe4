/*
 * Builds one set of real application objects for the whole test process and lends it to the QML
 * engines, together with a kit through which scripts stage order files and settings.
 * applicationAvailable() creates the objects, qmlEngineAvailable() publishes the same instances to
 * whichever engine has just been made, and cleanupTestCase() takes them down. State a script
 * leaves in the order, the device or the stores is therefore still there for the next engine. The
 * globals _currOrder and context_p and the kit's order pointer only borrow what they point to.
 */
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
#include "tests/qml/capturefixtures.h"
#include "tests/support/qmltestsupport.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardPaths>

// A pair ("op", "x") becomes "op:x" and ("op", "") becomes plain "op", so a call with an empty
// argument looks the same as one without.
QStringList ScriptableDevice::callList() const
{
    QStringList list;
    for (const auto& call : calls)
        list.append(call.second.isEmpty() ? call.first
                                          : call.first + QLatin1Char(':') + call.second);
    return list;
}

// Reads the disk rather than the order in memory, so changes not yet saved do not show. The ID
// forms the path, hence the early return without one.
QString TestKit::orderFileText() const
{
    if (!order || order->orderID().isEmpty())
        return {};
    return QString::fromUtf8(
        TestSupport::readFile(VeskOrder::orderPath(order->orderID(), VeskOrder::InProgress)));
}

QVariantMap TestKit::orderFile() const
{
    if (!order || order->orderID().isEmpty())
        return {};
    return TestSupport::readJson(VeskOrder::orderPath(order->orderID(), VeskOrder::InProgress));
}

bool TestKit::copyOrder(const QString& orderID) const
{
    const QString path = VeskOrder::orderPath(orderID, VeskOrder::InProgress);
    // Clears a copy left by an earlier test. The result is ignored because there may be nothing to
    // remove.
    QFile::remove(path);
    if (!TestSupport::copyFixture(QStringLiteral("orders/") + orderID, path))
        return false;
    // A copied file can inherit read-only permissions from its fixture, so the owner is given
    // write access for later saves.
    return QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

bool TestKit::loadCaptureOrder(const QString& orderID) const
{
    // The copy comes first, so the file is in place even when a missing order makes this return
    // false.
    return CaptureFixtures::copyOrder(orderID) && order
        && order->loadOrder(orderID, VeskOrder::InProgress, false);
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
    // Created on first use and shared afterwards. The parent keeps it under C++ ownership; QML may
    // garbage-collect a parentless object returned from an invokable.
    if (!m_nullDevice)
        m_nullDevice = new MeasuringDevice(this);
    return m_nullDevice;
}

// Defined here, where the types held by the unique_ptr members are complete; the header only
// forward-declares most of them.
CalcSetup::CalcSetup() = default;
CalcSetup::~CalcSetup() = default;

void CalcSetup::applicationAvailable()
{
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(fonts);
    // The fixture catalogue with the capture screen's tables and the account's settings,
    // where the application keeps it.
    QCoreApplication::setOrganizationName(QStringLiteral("Vesk"));
    // Both names must be set before the next call, because AppDataLocation contains them.
    QCoreApplication::setApplicationName(QStringLiteral("Vlo"));
    CaptureFixtures::copyCatalogue(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    TestSupport::initApplicationFolders();
    registerQmlTypes();

    m_order = std::make_unique<VeskOrder>();
    _currOrder = m_order.get();
    m_kit.order = m_order.get();
    m_cloud = std::make_unique<CloudComms>(m_order.get());
    m_cloud->updateSettings();
    // The order publishes its models on an application engine; the tests' engines get copies.
    m_models = std::make_unique<QmlTestSupport::PublishedModels>(m_order.get());
    m_comboModel = std::make_unique<ComboBoxModel>();
    m_device = std::make_unique<ScriptableDevice>();
    m_platform = std::make_unique<Platform>();
}

void CalcSetup::qmlEngineAvailable(QQmlEngine* engine)
{
    QQmlContext* ctx = engine->rootContext();
    // Follows the newest engine, replacing the context of the one before.
    context_p = ctx;
    m_models->publishTo(ctx,
                        {m_cloud.get(), m_order.get(), m_platform.get(),
                         PlatformServices::instance(), m_device.get()});
    ctx->setContextProperty(QStringLiteral("testComboModel"), m_comboModel.get());
    ctx->setContextProperty(QStringLiteral("testKit"), &m_kit);
    QmlTestSupport::publishWatch(engine);
}

// Runs while the application object still exists, which the order's models need.
void CalcSetup::cleanupTestCase()
{
    // Borrowed pointers are cleared before their targets go, and the models and cloud object, both
    // built on the order, are destroyed ahead of it.
    context_p = nullptr;
    m_models.reset();
    m_kit.order = nullptr;
    _currOrder = nullptr;
    m_cloud.reset();
    m_order.reset();
    m_comboModel.reset();
    m_device.reset();
    m_platform.reset();
}
