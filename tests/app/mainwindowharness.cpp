/*
 * Loads the QML main window inside a test, with fakes for the cloud, the desktop services and the
 * measuring device that share one list of recorded calls. The constructor resets the stores, that
 * list and the warning watch; load() then builds the C++ objects, publishes them to QML and
 * creates the window; the destructor takes everything down again. Globals point at the current
 * order, cloud object and message handler, so only one harness may exist at a time.
 */
#include "tests/app/mainwindowharness.h"

#include "admin/connecteditems.h"
#include "app/startup.h"
#include "foundation/appsettings.h"
#include "foundation/globals.h"
#include "foundation/platform.h"
#include "foundation/utils.h"
#include "order/savedorders.h"
#include "order/veskorder.h"
#include "tests/support/qmltestsupport.h"
#include "tests/support/testsupport.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickWindow>
#include <QTest>
#include <QtWebView>

namespace {
MainWindowHarness* g_current = nullptr;
// Emptied by the constructor and not by the destructor, so warnings() covers the current harness
// only.
QStringList g_messages;
QtMessageHandler g_watch = nullptr;

// Keeps every warning for log(), then hands it to the shared watch.
void harnessHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    // Critical and fatal messages are kept along with warnings; debug and info messages are only
    // passed on.
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_messages.append(msg);
    if (g_watch)
        g_watch(type, ctx, msg);
}

void failTest(const QString& msg, const QMessageLogContext& ctx)
{
    // Qt leaves ctx.file null when message locations are compiled out, so an empty name takes its
    // place.
    QTest::qFail(qPrintable(QStringLiteral("unexpected warning: ") + msg), ctx.file ? ctx.file : "",
                 ctx.line);
}
}

QStringList& recordedCalls()
{
    static QStringList calls;
    return calls;
}

void RecordingCloudComms::checkFor_cfgUpdates(bool force)
{
    Q_UNUSED(force)
    recordedCalls().append(QStringLiteral("checkFor_cfgUpdates"));
}

QString RecordingCloudComms::resetPassword(const QString& current, const QString& newPassword,
                                           bool forceLogin)
{
    recordedCalls().append(QStringLiteral("resetPassword(%1,%2,%3)")
                               .arg(current, newPassword,
                                    forceLogin ? QStringLiteral("true") : QStringLiteral("false")));
    // A QVariant that was never set is invalid, so the call goes to the base class by default. An
    // empty QString is a valid variant and is returned as the scripted answer.
    if (!scriptedReset.isValid())
        return CloudComms::resetPassword(current, newPassword, forceLogin);
    return scriptedReset.toString();
}

QString RecordingCloudComms::forgotPassword(const QString& email)
{
    recordedCalls().append(QStringLiteral("forgotPassword(%1)").arg(email));
    if (!scriptedForgot.isValid())
        return CloudComms::forgotPassword(email);
    return scriptedForgot.toString();
}

bool RecordingCloudComms::sendLogs()
{
    recordedCalls().append(QStringLiteral("sendLogs"));
    // The hook runs before the scripted result is read, so it can still set scriptedSendLogs for
    // this very call.
    if (duringSendLogs)
        duringSendLogs();
    if (!scriptedSendLogs.isValid())
        return CloudComms::sendLogs();
    return scriptedSendLogs.toBool();
}

void RecordingCloudComms::unregister(bool exitApp)
{
    recordedCalls().append(QStringLiteral("unregister(%1)")
                               .arg(exitApp ? QStringLiteral("true") : QStringLiteral("false")));
}

QString RecordingDCloudComms::scriptedSyncResult;

RecordingDCloudComms::RecordingDCloudComms(QObject* parent) : DCloudComms(parent) {}

void RecordingDCloudComms::syncSettings()
{
    recordedCalls().append(QStringLiteral("syncSettings"));
    // Emitted on each call, even when the text has not changed, so a handler in QML runs after
    // each sync.
    emit syncResultChanged(scriptedSyncResult);
}

StubbingInterceptor::StubbingInterceptor()
{
    m_selector.setExtraSelectors({QStringLiteral("US")});
}

QUrl StubbingInterceptor::intercept(const QUrl& url, DataType type)
{
    Q_UNUSED(type)
    const auto stub = stubs.constFind(url);
    // The lookup needs the exact URL. A stub is returned as it is, with no search for a "US"
    // variant of it.
    if (stub != stubs.constEnd())
        return stub.value();
    return m_selector.select(url);
}

void prepareProcess()
{
    // Each harness hides its window when it ends; without this, that could quit the event loop
    // which later tests need.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The backend has to be chosen before the first QQuickWindow exists. Software rendering needs
    // no graphics hardware.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QtWebView::initialize();
}

QString MainWindowHarness::stubFile(const QString& name)
{
    return qEnvironmentVariable("VLO_SOURCE_DIR") + QStringLiteral("/tests/app/qml/stubs/") + name;
}

MainWindowHarness::MainWindowHarness()
{
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(fonts);
    // Registered after the real type: the latest registration of a name is the one found.
    static const bool registered = [] {
        // Type registration is global to the process, so the static initialiser runs this once, at
        // the first harness.
        registerQmlTypes();
        qmlRegisterType<RecordingDCloudComms>("itsvesk.drive", 1, 0, "DCloudComms");
        return true;
    }();
    Q_UNUSED(registered)

    if (Utils::settings) {
        // Values from an earlier test must not reach this one. Both stores are cleared under one
        // check, so they have to be set up together.
        Utils::settings->clear();
        Utils::iniSettings->clear();
        Utils::settings->sync();
        Utils::iniSettings->sync();
    }
    TestSupport::initApplicationFolders();
    recordedCalls().clear();
    RecordingDCloudComms::scriptedSyncResult.clear();
    stubWebViews(true);

    g_messages.clear();
    g_current = this;
    // Allowances and warnings left by an earlier test are dropped before the failing callback is
    // set, so they are not charged to this test.
    QmlTestSupport::clearAllowedWarnings();
    QmlTestSupport::takeWarnings();
    QmlTestSupport::onUnexpectedWarning(failTest);
    // Qt has no getter for the current handler: installing null returns it, and the next line puts
    // it back.
    m_previous = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(m_previous);
    QmlTestSupport::watchWarnings();
    // Has to come after watchWarnings(), because the handler replaced here is the one that
    // harnessHandler forwards to.
    g_watch = qInstallMessageHandler(harnessHandler);
}

void MainWindowHarness::allowWarning(const QString& text)
{
    QmlTestSupport::allowWarning(text);
}

MainWindowHarness::~MainWindowHarness()
{
    if (m_window)
        m_window->hide();
    // The engine goes before the C++ objects that its QML still binds to. It owns the root window
    // and the root context, so m_window and context_p are dead from here on.
    m_engine.reset();
    context_p = nullptr;
    m_connected.reset();
    m_saved.reset();
    // The cloud object was built on m_order, so it is released first.
    m_cloud.reset();
    cloudComms_p = nullptr;
    m_order.reset();
    _currOrder = nullptr;
    delete m_platform;
    delete m_device;
    // Restored only after the teardown, so warnings raised while the QML objects are destroyed
    // still count.
    qInstallMessageHandler(m_previous);
    g_watch = nullptr;
    QmlTestSupport::onUnexpectedWarning(nullptr);
    QmlTestSupport::clearAllowedWarnings();
    g_current = nullptr;
}

// Affects files that are loaded afterwards, so a change belongs before load().
void MainWindowHarness::stubWebViews(bool on)
{
    const QUrl web(QStringLiteral("qrc:/qml/OWebView.qml"));
    const QUrl panel(QStringLiteral("qrc:/qml/comps/WebPanel.qml"));
    if (on) {
        m_interceptor.stubs.insert(web,
                                   QUrl::fromLocalFile(stubFile(QStringLiteral("OWebView.qml"))));
        m_interceptor.stubs.insert(panel,
                                   QUrl::fromLocalFile(stubFile(QStringLiteral("WebPanel.qml"))));
    } else {
        m_interceptor.stubs.remove(web);
        m_interceptor.stubs.remove(panel);
    }
}

void MainWindowHarness::stub(const QString& qrcPath, const QString& file)
{
    // The path must bring its own colon: ":/qml/A.qml" becomes "qrc:/qml/A.qml".
    m_interceptor.stubs.insert(QUrl(QStringLiteral("qrc") + qrcPath), QUrl::fromLocalFile(file));
}

bool MainWindowHarness::load(const QUrl& url)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());

    m_order = std::make_unique<VeskOrder>();
    _currOrder = m_order.get();
    m_cloud = std::make_unique<RecordingCloudComms>(m_order.get());
    cloudComms_p = m_cloud.get();
    m_cloud->updateSettings();
    m_saved = std::make_unique<SavedOrders>();
    m_connected = std::make_unique<ConnectedItems>();

    m_engine = std::make_unique<QQmlApplicationEngine>();
    // Set before anything is loaded, or files would get past the stubs. The engine does not own
    // the interceptor, which outlives it as a member.
    m_engine->setUrlInterceptor(&m_interceptor);
    // The window's quit is recorded, not obeyed: later tests still need the event loop.
    QObject::disconnect(m_engine.get(), &QQmlEngine::quit, nullptr, nullptr);
    QObject::connect(m_engine.get(), &QQmlEngine::quit,
                     [] { recordedCalls().append(QStringLiteral("quit")); });
    m_saved->createModels(*m_engine, app);
    m_order->createModels(*m_engine, app);
    m_connected->createModels(*m_engine, app);

    m_platform = new Platform();
    m_device = new FakeMeasuringDevice();

    // The names must be in the context before load(), because bindings read them while the window
    // is being created.
    context_p = m_engine->rootContext();
    publishContextProperties(context_p,
                             {m_cloud.get(), m_order.get(), m_platform, &m_services, m_device});
    context_p->setContextProperty(QStringLiteral("testRecorder"), &m_recorder);

    m_engine->load(url);
    // A QML file with errors leaves no root object, and a root that is not a window fails the cast
    // below.
    if (m_engine->rootObjects().isEmpty())
        return false;
    m_window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().first());
    if (!m_window)
        return false;
    // Let the first timers and queued work of the window run.
    QTest::qWait(50);
    return true;
}

QObject* MainWindowHarness::find(const QString& objectName) const
{
    if (!m_window)
        return nullptr;
    // findChild() searches descendants only, so the window itself is compared first.
    if (m_window->objectName() == objectName)
        return m_window;
    return m_window->findChild<QObject*>(objectName);
}

QVariant MainWindowHarness::read(const QString& objectName, const char* property) const
{
    QObject* o = find(objectName);
    // A missing object and a missing property both give an invalid QVariant, so a mistyped name
    // reads as 0, false or an empty string.
    return o ? o->property(property) : QVariant();
}

QString MainWindowHarness::state() const
{
    return read(QStringLiteral("mainStateGroup"), "state").toString();
}

void MainWindowHarness::setState(const QString& state)
{
    if (QObject* group = find(QStringLiteral("mainStateGroup")))
        QQmlProperty::write(group, QStringLiteral("state"), state);
}

QVariant MainWindowHarness::callMain(const char* function, const QVariant& arg, bool withArg)
{
    QObject* page = find(QStringLiteral("mainPage"));
    QVariant result;
    if (!page)
        return result;
    // Untyped QML functions take and return QVariant, and the call must match that signature. The
    // flag is needed because an invalid QVariant may itself be the argument.
    if (withArg)
        QMetaObject::invokeMethod(page, function, Q_RETURN_ARG(QVariant, result),
                                  Q_ARG(QVariant, arg));
    else
        QMetaObject::invokeMethod(page, function, Q_RETURN_ARG(QVariant, result));
    return result;
}

QStringList MainWindowHarness::warnings() const
{
    return g_messages;
}

void MainWindowHarness::settle(int ms)
{
    QTest::qWait(ms);
}
