#include "app/startup.h"

#include "admin/businessitem.h"
#include "admin/businessmanager.h"
#include "admin/connecteditems.h"
#include "admin/staffitem.h"
#include "admin/staffmanager.h"
#include "cloud/cloudcomms.h"
#include "cloud/dcloudcomms.h"
#include "cloud/downloadmanager.h"
#include "foundation/appsettings.h"
#include "foundation/appversion.h"
#include "foundation/comboboxmodel.h"
#include "foundation/globals.h"
#include "foundation/logrotate.h"
#include "foundation/measuringdevice.h"
#include "foundation/platform.h"
#include "foundation/platformservices.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/optiongroup.h"
#include "order/saveditem.h"
#include "order/savedorders.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"

#include <QDebug>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlFileSelector>
#include <QQuickImageProvider>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSet>
#include <QSettings>
#include <QSslSocket>
#include <QtWebView>
#include <functional>
#include <future>
#include <memory>
#include <utility>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
// The largest image of the first frame, the home page's background: decoded on a thread of its
// own while the rest of start-up runs, and handed to the page when the page is made.
const QString kHomeImages = QStringLiteral("home");

QString homeBackgroundFile()
{
    // The file the "US" selector of the main window picks for "Images/Background.png".
    return QStringLiteral(":/Images/+US/Background.png");
}

std::shared_future<QImage>& preloadedHomeBackground()
{
    static std::shared_future<QImage> image;
    return image;
}

// Runs beside the rest of start-up: what the home screen's first frame needs that takes long.
QImage warmUpHomeScreen()
{
    // The first text of the window needs the list of the system's fonts, read once.
    QFontDatabase().families();
    return QImage(homeBackgroundFile());
}

class HomeImageProvider : public QQuickImageProvider
{
public:
    HomeImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override
    {
        QImage image;
        if (id == QLatin1String("background")) {
            const std::shared_future<QImage> preloaded =
                std::exchange(preloadedHomeBackground(), {});
            image = preloaded.valid() ? preloaded.get() : QImage(homeBackgroundFile());
        }
        if (size)
            *size = image.size();
        if (!image.isNull() && requestedSize.isValid() && requestedSize != image.size())
            image = image.scaled(requestedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return image;
    }
};

// Start-up writes a few derived values into both settings stores (the staff names, the supplier
// record's flags). The values are in memory for every reader at once; the file writes, which
// wait for the disk, are held back until the first frame is out, or until the run ends.
class SettingsWriteHold : public QObject
{
public:
    explicit SettingsWriteHold(const QList<QSettings*>& stores)
    {
        for (QSettings* store : stores) {
            store->installEventFilter(this);
            m_stores.append(store);
        }
    }

    // A store deleted meanwhile wrote its changes back as it went.
    void release()
    {
        for (const QPointer<QSettings>& store : qAsConst(m_stores)) {
            if (!store)
                continue;
            store->removeEventFilter(this);
            if (m_held.contains(store.data()))
                store->sync();
        }
        m_stores.clear();
        m_held.clear();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // QSettings writes back when it receives the update request it posted to itself.
        if (event->type() != QEvent::UpdateRequest)
            return false;
        m_held.insert(watched);
        return true;
    }

private:
    QList<QPointer<QSettings>> m_stores;
    QSet<QObject*> m_held;
};
}

// Asking for the versions loads the TLS library, which nothing on the first screen needs: the
// line is logged once the first frame is out, or at the end of a run that showed none.
static void logTlsVersions(bool& logged)
{
    if (logged)
        return;
    logged = true;
    qInfo() << "sslLibraryBuildVersion=" << QSslSocket::sslLibraryBuildVersionString()
            << "sslLibraryVersion =" << QSslSocket::sslLibraryVersionString()
            << "supportsSsl =" << QSslSocket::supportsSsl();
}

// What waits for the first frame: run once, on the turn of the event loop after it.
static void afterFirstFrame(QObject* root, std::function<void()> work)
{
    auto* window = qobject_cast<QQuickWindow*>(root);
    if (!window)
        return;
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [once, work] {
            if (!*once)
                return;
            QObject::disconnect(*once);
            *once = {};
            work();
        },
        Qt::QueuedConnection);
}

static void initResources()
{
    // Resources of a static library are only linked in when something names them.
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(fonts);
}

void registerQmlTypes()
{
    const QString reason = QStringLiteral("!!");
    qmlRegisterUncreatableType<VeskOrder>("VeskOrder", 1, 0, "VeskOrder", reason);
    qmlRegisterUncreatableType<VeskOrderItem>("VeskOrder", 1, 0, "VeskOrderItem", reason);
    qmlRegisterUncreatableType<ComboBoxModel>("ComboBoxModel", 1, 0, "ComboBoxModel", reason);
    qmlRegisterUncreatableType<SavedOrders>("SavedOrders", 1, 0, "SavedOrders", reason);
    qmlRegisterUncreatableType<SavedItem>("SavedItem", 1, 0, "SavedItem", reason);
    qmlRegisterUncreatableType<ConnectedItems>("ConnectedItems", 1, 0, "ConnectedItems", reason);
    qmlRegisterUncreatableType<QQmlObjectListModelBase>("VeskOrder", 1, 0, "ObjectListModel",
                                                        reason);
    qmlRegisterType<OptionGroup>("VeskOrder", 1, 0, "Option");
    qmlRegisterType<DownloadManager>("VeskOrder", 1, 0, "DownloadManager");
    qmlRegisterType<OptionGroup>("VeskOrder", 1, 0, "OptionGroup");
    qmlRegisterType<BusinessManager>("VeskOrder", 1, 0, "BusinessManager");
    qmlRegisterType<BusinessItem>("VeskOrder", 1, 0, "BusinessItem");
    qmlRegisterType<StaffManager>("VeskOrder", 1, 0, "StaffManager");
    qmlRegisterType<StaffItem>("VeskOrder", 1, 0, "StaffItem");
    qmlRegisterType<DCloudComms>("itsvesk.drive", 1, 0, "DCloudComms");
}

void publishContextProperties(QQmlContext* context, const ContextObjects& objects)
{
    context->setContextProperty(QStringLiteral("veskData"), objects.cloud);
    context->setContextProperty(QStringLiteral("cloudComms"), objects.cloud);
    context->setContextProperty(QStringLiteral("staticSettings"), Utils::settings);
    context->setContextProperty(QStringLiteral("localSettings"), Utils::settings);
    context->setContextProperty(QStringLiteral("iniSettings"), Utils::iniSettings);
    context->setContextProperty(QStringLiteral("cfgFolder"), Utils::cfgFolder);
    context->setContextProperty(QStringLiteral("vlo_version"), AppVersion::text());
    context->setContextProperty(QStringLiteral("vlo_ver"), 10707);
    context->setContextProperty(QStringLiteral("_myOrder"), objects.order);
    context->setContextProperty(QStringLiteral("QT_SCALE_FACTOR"), qgetenv("QT_SCALE_FACTOR"));
    context->setContextProperty(QStringLiteral("platform"), objects.platform);
    context->setContextProperty(QStringLiteral("platformServices"), objects.platformServices);
    context->setContextProperty(QStringLiteral("btdevice"), objects.btdevice);
    QQmlEngine* engine = context->engine();
    if (engine && !engine->imageProvider(kHomeImages))
        engine->addImageProvider(kHomeImages, new HomeImageProvider);
}

int runApplication(int& argc, char** argv, const QUrl& mainQml)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);

#ifdef Q_OS_UNIX
    // The web engine refuses to start as root unless its sandbox is off.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif

    auto app = std::make_unique<QGuiApplication>(argc, argv);
    QtWebView::initialize();
    initResources();
    preloadedHomeBackground() = std::async(std::launch::async, warmUpHomeScreen).share();

    QCoreApplication::setOrganizationName(QStringLiteral("Vesk"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("vesk.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Vlo"));

    // The engine's loader thread reads the main window's types and imports while the stores,
    // the log and the long-lived objects are set up here; the window is made from them once the
    // context is complete. The disk cache of compiled QML needs the names above.
    QQuickStyle::setStyle(QStringLiteral("Universal"));
    registerQmlTypes();
    auto engine = std::make_unique<QQmlApplicationEngine>();
    auto* selector = new QQmlFileSelector(engine.get(), engine.get());
    selector->setExtraSelectors({QStringLiteral("US")});
    auto typesLoading =
        std::make_unique<QQmlComponent>(engine.get(), mainQml, QQmlComponent::Asynchronous);

    Utils::brand = 1;
    Utils::appname = QStringLiteral("Varlo Shutters");
    Utils::init();

    _log = new LogRotate(102400, Utils::appDataFolder + QStringLiteral("/logs"),
                         QStringLiteral("diag"), 2);
    qInstallMessageHandler(myMessageOutput);

    SettingsWriteHold settingsHold({Utils::settings, Utils::iniSettings});

    auto order = std::make_unique<VeskOrder>();
    _currOrder = order.get();

    auto cloud = std::make_unique<CloudComms>(order.get());
    cloudComms_p = cloud.get();
    cloud->updateSettings();

    auto savedOrders = std::make_unique<SavedOrders>();
    auto connectedItems = std::make_unique<ConnectedItems>();

    savedOrders->createModels(*engine, app.get());
    order->createModels(*engine, app.get());
    connectedItems->createModels(*engine, app.get());

    context_p = engine->rootContext();
    publishContextProperties(context_p,
                             {cloud.get(), order.get(), new Platform(app.get()),
                              PlatformServices::instance(), new MeasuringDevice(app.get())});

    engine->load(mainQml);
    typesLoading.reset();

    if (!Utils::settings->contains(QStringLiteral("uidList")))
        cloud->readUids();

    int rc = 1;
    bool tlsLogged = false;
    if (engine->rootObjects().isEmpty()) {
        qCritical() << "The main window failed to load:" << mainQml.toString();
    } else {
        afterFirstFrame(engine->rootObjects().constFirst(), [&settingsHold, &tlsLogged] {
            settingsHold.release();
            logTlsVersions(tlsLogged);
        });
        rc = app->exec();
    }
    settingsHold.release();
    logTlsVersions(tlsLogged);

    qInstallMessageHandler(nullptr);
    engine.reset();
    context_p = nullptr;
    connectedItems.reset();
    savedOrders.reset();
    cloud.reset();
    cloudComms_p = nullptr;
    order.reset();
    _currOrder = nullptr;
    preloadedHomeBackground() = {};
    app.reset();
    return rc;
}
