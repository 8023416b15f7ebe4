#include "tests/screens/screenssetup.h"

#include "app/startup.h"
#include "cloud/cloudcomms.h"
#include "foundation/appsettings.h"
#include "foundation/globals.h"
#include "foundation/platform.h"
#include "foundation/utils.h"
#include "order/savedorders.h"
#include "order/veskorder.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickWindow>

namespace {
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

// A QML warning comes both through the log and from the engine; it is kept once.
void addWarning(const QString& text)
{
    if (g_warnings.isEmpty() || g_warnings.last() != text)
        g_warnings.append(text);
}

// Only QML warnings count: the native code logs its own refusals at warning level too.
bool fromQml(const QMessageLogContext& ctx, const QString& msg)
{
    if (ctx.file && QString::fromUtf8(ctx.file).endsWith(QLatin1String(".qml")))
        return true;
    return msg.startsWith(QLatin1String("qrc:/")) || msg.startsWith(QLatin1String("file:///"));
}

void watchWarnings(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    if (type == QtWarningMsg && fromQml(ctx, msg))
        addWarning(msg);
    if (g_previous)
        g_previous(type, ctx, msg);
}

void installWatch()
{
    const QtMessageHandler previous = qInstallMessageHandler(watchWarnings);
    if (previous != watchWarnings)
        g_previous = previous;
}

const char* const kPublished[] = {
    "savedOrders", "usersCBModel", "receivedOrdersProxyModel", "inProgressOrdersProxyModel",
    "toPostOrdersModel", "toPostOrdersProxyModel", "postedOrdersModel", "postedOrdersProxyModel",
    "backupOrdersModel", "backupOrdersProxyModel", "receivedOrdersModel", "inProgressOrdersModel",
    "orderItemsModel", "orderItemsProxyModel", "roomItemsModel", "roomsModel", "roomNamesCBModel",
    "controlsCBModel", "fixtypeCBModel", "measureTypeCBModel", "productCBModel", "supplierCBModel",
    "rangeCBModel", "colourCBModel", "bandCBModel"};
}

QStringList RecordingCloud::takeCalls()
{
    QStringList calls;
    calls.swap(m_calls);
    return calls;
}

QString TestFiles::ordersFolder() const
{
    return Utils::ordersFolder;
}

bool TestFiles::placeOrder(const QString& folder, const QString& id, const QVariantMap& order)
{
    QVariantMap json = order;
    json.insert(QStringLiteral("orderID"), id);
    return TestSupport::writeFile(
        Utils::ordersFolder + QLatin1Char('/') + folder + id,
        QJsonDocument(QJsonObject::fromVariantMap(json)).toJson(QJsonDocument::Compact));
}

bool TestFiles::exists(const QString& relativePath) const
{
    return QFile::exists(Utils::ordersFolder + QLatin1Char('/') + relativePath);
}

QVariantMap TestFiles::readOrder(const QString& relativePath) const
{
    const QByteArray data =
        TestSupport::readFile(Utils::ordersFolder + QLatin1Char('/') + relativePath);
    return QJsonDocument::fromJson(data).object().toVariantMap();
}

QStringList TestFiles::files(const QString& folder) const
{
    return QDir(Utils::ordersFolder + QLatin1Char('/') + folder).entryList(QDir::Files);
}

void TestFiles::clearOrders()
{
    for (const QString& folder : {QString(), QStringLiteral("in/"), QStringLiteral("post/"),
                                  QStringLiteral("posted/"), QStringLiteral("xfer/"),
                                  QStringLiteral("b/")}) {
        QDir dir(Utils::ordersFolder + QLatin1Char('/') + folder);
        for (const QString& name : dir.entryList(QDir::Files))
            dir.remove(name);
    }
}

QStringList TestFiles::takeWarnings()
{
    // The test library installs its own handler once logging starts; ours goes in front of it.
    installWatch();
    QStringList warnings;
    warnings.swap(g_warnings);
    return warnings;
}

ScreensSetup::ScreensSetup() = default;
ScreensSetup::~ScreensSetup() = default;

void ScreensSetup::applicationAvailable()
{
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(fonts);
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    TestSupport::initApplicationFolders();
    registerQmlTypes();

    m_order = std::make_unique<VeskOrder>();
    _currOrder = m_order.get();
    if (qEnvironmentVariable("VLO_REAL_CLOUD") == QLatin1String("1")) {
        auto cloud = std::make_unique<CloudComms>(m_order.get());
        cloudComms_p = cloud.get();
        cloud->updateSettings();
        m_cloud = std::move(cloud);
    } else {
        m_cloud = std::make_unique<RecordingCloud>();
    }
    m_saved = std::make_unique<SavedOrders>();
    m_platform = std::make_unique<Platform>();

    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    m_publisher = std::make_unique<QQmlApplicationEngine>();
    m_saved->createModels(*m_publisher, app);
    m_order->createModels(*m_publisher, app);
    installWatch();
}

void ScreensSetup::qmlEngineAvailable(QQmlEngine* engine)
{
    QQmlContext* ctx = engine->rootContext();
    const QQmlContext* models = m_publisher->rootContext();
    for (const char* name : kPublished) {
        const QString key = QString::fromLatin1(name);
        const QVariant value = models->contextProperty(key);
        if (value.isValid())
            ctx->setContextProperty(key, value);
    }
    ctx->setContextProperty(QStringLiteral("veskData"), m_cloud.get());
    ctx->setContextProperty(QStringLiteral("cloudComms"), m_cloud.get());
    ctx->setContextProperty(QStringLiteral("staticSettings"), Utils::settings);
    ctx->setContextProperty(QStringLiteral("localSettings"), Utils::settings);
    ctx->setContextProperty(QStringLiteral("iniSettings"), Utils::iniSettings);
    ctx->setContextProperty(QStringLiteral("cfgFolder"), Utils::cfgFolder);
    ctx->setContextProperty(QStringLiteral("_myOrder"), m_order.get());
    ctx->setContextProperty(QStringLiteral("platform"), m_platform.get());
    ctx->setContextProperty(QStringLiteral("testFiles"), &m_files);
    ctx->setContextProperty(QStringLiteral("realCloud"),
                            qobject_cast<CloudComms*>(m_cloud.get()) != nullptr);
    // QML warnings arrive here whoever handles the log.
    QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError>& errors) {
        for (const QQmlError& error : errors)
            addWarning(error.toString());
    });
    installWatch();
}

void ScreensSetup::cleanupTestCase()
{
}
