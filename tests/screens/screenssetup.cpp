/*
 * Surrounds the application's screens with a real order, real saved-order lists and order files on
 * disk, while the cloud is recorded unless the environment asks for the real one.
 * applicationAvailable() builds the objects once, the order first, because the cloud object and
 * the publisher take its pointer. qmlEngineAvailable() hands these same objects to each engine, so
 * changes made by one test are still there for the next unless it clears them. TestFiles gives QML
 * access to the orders folder, both to arrange files and to check what the screens left there.
 */
#include "tests/screens/screenssetup.h"

#include "app/startup.h"
#include "cloud/cloudcomms.h"
#include "foundation/appsettings.h"
#include "foundation/globals.h"
#include "foundation/platform.h"
#include "foundation/utils.h"
#include "order/savedorders.h"
#include "order/veskorder.h"
#include "tests/support/qmltestsupport.h"
#include "tests/support/recordingplatformservices.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>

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
    // Replaces an orderID already in the map, so the file's name and content agree. The folder
    // must bring its own slash: "in/" and "A1" give in/A1, but "in" would give a file inA1 in the
    // top folder.
    json.insert(QStringLiteral("orderID"), id);
    return TestSupport::writeJson(Utils::ordersFolder + QLatin1Char('/') + folder + id, json,
                                  QJsonDocument::Compact);
}

bool TestFiles::exists(const QString& relativePath) const
{
    return QFile::exists(Utils::ordersFolder + QLatin1Char('/') + relativePath);
}

QVariantMap TestFiles::readOrder(const QString& relativePath) const
{
    return TestSupport::readJson(Utils::ordersFolder + QLatin1Char('/') + relativePath);
}

QStringList TestFiles::files(const QString& folder) const
{
    return QDir(Utils::ordersFolder + QLatin1Char('/') + folder).entryList(QDir::Files);
}

void TestFiles::clearOrders()
{
    // The empty name stands for the orders folder itself. Only files are listed, so the subfolders
    // survive and later saves still find them.
    for (const QString& folder :
         {QString(), QStringLiteral("in/"), QStringLiteral("post/"), QStringLiteral("posted/"),
          QStringLiteral("xfer/"), QStringLiteral("b/")}) {
        QDir dir(Utils::ordersFolder + QLatin1Char('/') + folder);
        for (const QString& name : dir.entryList(QDir::Files))
            dir.remove(name);
    }
}

namespace {
void removeAt(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        QDir(path).removeRecursively();
    else if (info.exists() || info.isSymLink())
        QFile::remove(path);
}
}

bool TestFiles::makeFile(const QString& relativePath)
{
    const QString path = Utils::ordersFolder + QLatin1Char('/') + relativePath;
    // Whatever is there must go first, as a file cannot be written over a folder of the same name.
    // For a folder, its whole content is lost.
    removeAt(path);
    return TestSupport::writeFile(path, QByteArrayLiteral("not a folder"));
}

bool TestFiles::makeFolder(const QString& relativePath)
{
    const QString path = Utils::ordersFolder + QLatin1Char('/') + relativePath;
    removeAt(path);
    return QDir().mkpath(path);
}

// Only this exact address is redirected; all other addresses pass through unchanged.
// VLO_SOURCE_DIR must be set, or the path would start at /tests.
QUrl WebViewStub::intercept(const QUrl& url, DataType type)
{
    Q_UNUSED(type)
    if (url == QUrl(QStringLiteral("qrc:/qml/OWebView.qml")))
        return QUrl::fromLocalFile(qEnvironmentVariable("VLO_SOURCE_DIR")
                                   + QStringLiteral("/tests/app/qml/stubs/OWebView.qml"));
    return url;
}

ScreensSetup::ScreensSetup() = default;
ScreensSetup::~ScreensSetup() = default;

void ScreensSetup::applicationAvailable()
{
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(fonts);
    // The backend has to be chosen before the first window is created; the software one needs no
    // graphics hardware.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    TestSupport::initApplicationFolders();
    registerQmlTypes();

    m_order = std::make_unique<VeskOrder>();
    _currOrder = m_order.get();
    // Only the exact value "1" selects the real object; unset, "0" or "true" give the recorder.
    // The local pointer keeps the CloudComms type for the global and for updateSettings(), since
    // m_cloud holds a plain QObject.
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
    m_services = std::make_unique<RecordingPlatformServices>();

    m_publisher = std::make_unique<QmlTestSupport::PublishedModels>(m_order.get(), m_saved.get());
}

void ScreensSetup::qmlEngineAvailable(QQmlEngine* engine)
{
    // The engine keeps only a pointer and does not own the interceptor, so this object must
    // outlive it. It is installed here, before the engine loads a test's QML.
    engine->setUrlInterceptor(&m_webViewStub);
    QQmlContext* ctx = engine->rootContext();
    m_publisher->publishTo(ctx);
    ctx->setContextProperty(QStringLiteral("veskData"), m_cloud.get());
    ctx->setContextProperty(QStringLiteral("cloudComms"), m_cloud.get());
    ctx->setContextProperty(QStringLiteral("staticSettings"), Utils::settings);
    ctx->setContextProperty(QStringLiteral("localSettings"), Utils::settings);
    ctx->setContextProperty(QStringLiteral("iniSettings"), Utils::iniSettings);
    ctx->setContextProperty(QStringLiteral("cfgFolder"), Utils::cfgFolder);
    ctx->setContextProperty(QStringLiteral("_myOrder"), m_order.get());
    ctx->setContextProperty(QStringLiteral("platform"), m_platform.get());
    ctx->setContextProperty(QStringLiteral("platformServices"), m_services.get());
    ctx->setContextProperty(QStringLiteral("testFiles"), &m_files);
    // Tells QML which cloud object it has: the cast gives null for the recorder, so the value is
    // false there.
    ctx->setContextProperty(QStringLiteral("realCloud"),
                            qobject_cast<CloudComms*>(m_cloud.get()) != nullptr);
    QmlTestSupport::publishWatch(engine, QmlTestSupport::WarningScope::Qml);
}

void ScreensSetup::cleanupTestCase() {}
