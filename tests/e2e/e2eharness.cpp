/*
 * Runs the complete application in the test process and lets a test drive it like a user. run()
 * keeps the test object and starts the application; a start-up hook then polls for the main window
 * and runs the test with QTest from inside the application's event loop, whose exit code becomes
 * the test's result. The helpers find controls by objectName and send them mouse and key events,
 * while others steer or inspect the outside peers, located through VLO_ environment variables.
 * Application messages and cloud results gather in messages() and reports().
 */
#include "tests/e2e/e2eharness.h"

#include "app/startup.h"
#include "cloud/cloudcomms.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {
QObject* g_test = nullptr;
QStringList g_args;
QtMessageHandler g_previous = nullptr;
QtMessageHandler g_appLog = nullptr;

// Records a message and passes it on to the application's handler and the one that was active
// before watchMessages(), so neither log loses anything while the test watches.
void keepMessages(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    E2e::messages().append(msg);
    // The application's own log keeps what it would write outside a test.
    if (g_appLog)
        g_appLog(type, ctx, msg);
    if (g_previous)
        g_previous(type, ctx, msg);
}

// Runs the test once the window is there: before the event loop starts nothing is shown.
void startWhenShown()
{
    static QElapsedTimer waited;
    if (!waited.isValid())
        waited.start();
    if (!E2e::window()) {
        if (waited.elapsed() > 60000) {
            qCritical("e2e: the main window never came");
            QCoreApplication::exit(2);
            return;
        }
        QTimer::singleShot(20, qApp, startWhenShown);
        return;
    }
    // Installing null is the way to learn the current handler, which is put straight back on the
    // next line. It is read here, after the application has started and before qExec() installs
    // its own.
    g_appLog = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(g_appLog);
    QObject::connect(E2e::cloud(), &CloudComms::asyncResult,
                     [](const QString& text) { E2e::reports().append(text); });
    // After QTest's own handler, which qExec installs: chained from inside the test.
    QTimer::singleShot(0, qApp, [] {
        const int rc = QTest::qExec(g_test, g_args);
        // Returns to Qt's default handler, since the test's handlers should not serve messages
        // written while the application shuts down.
        qInstallMessageHandler(nullptr);
        QCoreApplication::exit(rc);
    });
}

// Runs while the application object is being constructed, so g_test must already be set by then.
// The zero timer waits for the event loop; without a test nothing is queued.
void queueTest()
{
    if (g_test)
        QTimer::singleShot(0, qApp, startWhenShown);
}
Q_COREAPP_STARTUP_FUNCTION(queueTest)

QString env(const char* name)
{
    return qEnvironmentVariable(name);
}

// Blocks in a local event loop until the reply finishes, so the application's own events keep
// running meanwhile. The 10-second transfer timeout aborts a silent peer, which also emits
// finished and ends the loop.
bool post(const QUrl& url, const QByteArray& body)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(10000);
    QNetworkReply* reply = manager.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const bool ok = reply->error() == QNetworkReply::NoError;
    if (!ok)
        qWarning() << "e2e: control request failed:" << url << reply->errorString();
    reply->deleteLater();
    return ok;
}
}

namespace E2e {

int run(int argc, char** argv, QObject* test)
{
    g_test = test;
    for (int i = 0; i < argc; ++i)
        g_args << QString::fromLocal8Bit(argv[i]);
    // The application sees only the program name; the full argument list goes to QTest, whose
    // options the application would not know.
    int appArgc = 1;
    return runApplication(appArgc, argv, QUrl(QStringLiteral("qrc:/main.qml")));
}

QQuickWindow* window()
{
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        if (w->objectName() == QLatin1String("applicationWindow"))
            return qobject_cast<QQuickWindow*>(w);
    }
    return nullptr;
}

// Starts from the given object, or from the main window when there is none, and returns the start
// itself if its name matches. findChild() follows QObject parents, which can differ from the
// visual tree.
QObject* find(const QString& name, QObject* within)
{
    QObject* root = within ? within : window();
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    return root->findChild<QObject*>(name);
}

QQuickItem* item(const QString& name, QObject* within)
{
    return qobject_cast<QQuickItem*>(find(name, within));
}

QString state()
{
    QObject* group = find(QStringLiteral("mainStateGroup"));
    return group ? group->property("state").toString() : QString();
}

bool click(QQuickItem* target)
{
    if (!target || !target->isVisible() || !target->isEnabled()) {
        qWarning() << "e2e: cannot click" << target;
        return false;
    }
    // Clicks the centre, mapped to window coordinates: an unscaled 100 by 40 item at (20, 30) is
    // hit at (70, 50). The event goes to whatever lies on top there, so true means the click was
    // sent, not that the target took it.
    const QPointF at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
    return true;
}

bool click(const QString& name, QObject* within)
{
    QQuickItem* target = item(name, within);
    if (!target)
        qWarning() << "e2e: no item" << name;
    return click(target);
}

// Clicks the field for focus and presses End, so the text is added after what the field already
// holds. Characters are sent as Latin-1 codes, so text outside that range cannot be typed.
bool type(const QString& name, const QString& text, QObject* within)
{
    if (!click(name, within))
        return false;
    QTest::keyClick(window(), Qt::Key_End);
    for (const QChar c : text)
        QTest::keyClick(window(), c.toLatin1());
    return true;
}

// Searches the dialog's footer breadth first through its visual children, since buttons created
// there are not reliably reachable by objectName. Requiring a clicked() signal passes over a label
// that merely shows the same text.
bool clickButton(QObject* dialog, const QString& text)
{
    QQuickItem* footer = dialog ? dialog->property("footer").value<QQuickItem*>() : nullptr;
    QList<QQuickItem*> todo;
    if (footer)
        todo << footer;
    while (!todo.isEmpty()) {
        QQuickItem* candidate = todo.takeFirst();
        if (candidate->property("text").toString() == text
            && candidate->metaObject()->indexOfSignal("clicked()") >= 0)
            return click(candidate);
        todo += candidate->childItems();
    }
    qWarning() << "e2e: no button" << text << "in" << dialog;
    return false;
}

bool choose(const QString& name, const QString& text, QObject* within)
{
    QObject* combo = find(name, within);
    if (!combo)
        return false;
    // Stays -1 if the call cannot be made as well as when the text is not in the list, so both end
    // in the warning.
    int row = -1;
    QMetaObject::invokeMethod(combo, "find", Q_RETURN_ARG(int, row), Q_ARG(QString, text));
    if (row < 0) {
        qWarning() << "e2e:" << text << "is not in" << name;
        return false;
    }
    combo->setProperty("currentIndex", row);
    // Setting currentIndex from code does not emit activated, the signal a user's choice gives, so
    // it is raised by hand for handlers that listen to it.
    return QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, row));
}

CloudComms* cloud()
{
    QQuickWindow* w = window();
    QQmlEngine* engine = w ? qmlEngine(w) : nullptr;
    if (!engine)
        return nullptr;
    // The cast gives null if the context property is absent or of another type, so a caller can
    // get null even when the window exists.
    return qobject_cast<CloudComms*>(
        engine->rootContext()->contextProperty(QStringLiteral("veskData")).value<QObject*>());
}

QStringList& reports()
{
    static QStringList texts;
    return texts;
}

QStringList& messages()
{
    static QStringList texts;
    return texts;
}

void watchMessages()
{
    static bool watching = false;
    // The handler is installed once only. A second time, g_previous would become keepMessages
    // itself and each message would recurse without end.
    if (!watching)
        g_previous = qInstallMessageHandler(keepMessages);
    watching = true;
}

QString stackDir()
{
    return env("VLO_STACK_DIR");
}

QString ftpOrders()
{
    return env("VLO_STACK_FTP_ROOT") + QStringLiteral("/Orders");
}

QString mailSpool()
{
    return env("VLO_STACK_MAIL_SPOOL");
}

bool clearPeerFolders()
{
    bool ok = true;
    for (const QString& path : {ftpOrders(), mailSpool()}) {
        QDir dir(path);
        // An empty path would make QDir mean the current directory, whose contents would then be
        // deleted.
        if (path.isEmpty() || !dir.exists())
            return false;
        for (const QFileInfo& entry :
             dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            // The removal stands before "&& ok" so that it still runs after an earlier failure;
            // the other way round, one stubborn entry would leave the rest in place.
            ok = (entry.isDir() ? QDir(entry.filePath()).removeRecursively()
                                : QFile::remove(entry.filePath()))
                && ok;
        }
    }
    return ok;
}

bool stack(const QString& command, const QString& peer)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("/usr/bin/python3"),
            {env("VLO_SOURCE_DIR") + QStringLiteral("/tools/stack"), command, peer,
             QStringLiteral("--dir"), stackDir()});
    // Also false when the tool cannot be started. After 60 seconds the call gives up, and the
    // QProcess destructor kills what is still running.
    if (!p.waitForFinished(60000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool mailMode(const QString& mode, int count)
{
    QUrl url(QStringLiteral("https://127.0.0.1:%1/control").arg(env("VLO_STACK_MAIL_PORT")));
    url.setQuery(QStringLiteral("mode=%1&n=%2").arg(mode).arg(count));
    return post(url, QByteArray());
}

bool storeFault(const QByteArray& json)
{
    // Read afresh: a restarted store listens for control on another port.
    QFile control(stackDir() + QStringLiteral("/peers/s3/control"));
    if (!control.open(QIODevice::ReadOnly))
        return false;
    const QString base = QStringLiteral("http://127.0.0.1:%1/")
                             .arg(QString::fromLatin1(control.readAll().trimmed()));
    // Empty input clears the faults through "reset"; anything else is sent as a new fault
    // description.
    if (json.isEmpty())
        return post(QUrl(base + QStringLiteral("reset")), QByteArray());
    return post(QUrl(base + QStringLiteral("fault")), json);
}

QByteArray storedObject(const QString& bucket, const QString& key)
{
    QFile f(QStringLiteral("%1/s3/%2/%3._S3rver_object").arg(stackDir(), bucket, key));
    // An absent object and an empty one both come back as empty bytes, so this cannot tell them
    // apart.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool savePicture(const QString& file)
{
    QQuickWindow* w = window();
    const QImage picture = w->grabWindow();
    // The grabbed image is in device pixels: a 400 by 300 window at ratio 2 has to give 800 by
    // 600.
    if (picture.isNull() || picture.size() != w->size() * w->effectiveDevicePixelRatio()) {
        qWarning() << "e2e: the picture is not the window's size" << picture.size() << w->size();
        return false;
    }
    const QRgb first = picture.pixel(0, 0);
    bool varied = false;
    // Compares every seventh pixel both ways with the top left one and stops at the first
    // difference. That is enough to reject a blank window, though a detail smaller than the step
    // can be missed.
    for (int y = 0; y < picture.height() && !varied; y += 7) {
        for (int x = 0; x < picture.width() && !varied; x += 7)
            varied = picture.pixel(x, y) != first;
    }
    if (!varied) {
        qWarning() << "e2e: the picture is one colour";
        return false;
    }
    return picture.save(file);
}

}
