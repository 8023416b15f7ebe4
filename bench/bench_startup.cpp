// Times start-up to the first frame of the home screen: the application, spawned with a
// registered account and saved orders present, against a minimal Qt Quick window that also
// initialises the web view (the floor of a program that shows web pages), spawned alternately
// under the same display. Each child prints when its first frame is swapped. Smoke run by default
// (a hundredth of the orders, one round, no target check); VLO_BENCH_FULL=1 runs 10 000 orders of
// about 17 KB, best of nine rounds each. The broken run leaves the account unregistered, so the
// first frame is not the home screen.
#include "app/startup.h"
#include "bench/benchorders.h"
#include "bench/benchsupport.h"
#include "foundation/appsettings.h"
#include "foundation/utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtWebView>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
bool watchFirstFrame = false; // a child: report the first frame
bool watchApp = false; // the child is the application

void say(const QByteArray& line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

QString stateOf(QQuickWindow* window)
{
    QObject* group = window->findChild<QObject*>(QStringLiteral("mainStateGroup"));
    return group ? group->property("state").toString() : QString();
}

// Catches the main window at its first event, when it is shown, before its first frame. Handlers
// the window connected while it was made run before this one: work they do inside the frame's
// own signal counts towards the figure.
class FirstFrame : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent*) override
    {
        auto* window = qobject_cast<QQuickWindow*>(watched);
        if (!m_window && window) {
            m_window = window;
            connect(window, &QQuickWindow::frameSwapped, this, &FirstFrame::_swapped,
                    Qt::DirectConnection);
        }
        return false;
    }

private:
    void _swapped()
    {
        if (m_seen)
            return;
        m_seen = true;
        if (!watchApp) {
            say("frame");
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            return;
        }
        say("frame " + stateOf(m_window).toUtf8());
        // The hidden screens are made once the first frame is shown: wait for them.
        auto* poll = new QTimer(this);
        QElapsedTimer waited;
        waited.start();
        connect(poll, &QTimer::timeout, this, [this, poll, waited] {
            QObject* loader = m_window->findChild<QObject*>(QStringLiteral("savedLoader"));
            const bool made = loader && loader->property("item").value<QObject*>();
            if (made || waited.elapsed() > 30000) {
                poll->stop();
                say(made ? "saved screen made" : "saved screen missing");
                QCoreApplication::exit(0);
            }
        });
        poll->start(10);
    }

    QQuickWindow* m_window = nullptr;
    bool m_seen = false;
};

void watchFrames()
{
    if (watchFirstFrame)
        qApp->installEventFilter(new FirstFrame(qApp));
}
Q_COREAPP_STARTUP_FUNCTION(watchFrames)

int runFloor(int argc, char** argv)
{
    // The application's own display settings, so both render alike.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    QtWebView::initialize();
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                    "Window { visible: true; width: 1024; height: 600\n"
                    "  Text { anchors.centerIn: parent; text: \"Home\" } }\n");
    return engine.rootObjects().isEmpty() ? 1 : app.exec();
}

// The account, its rooms and the saved orders the application finds at start.
bool seedHome(int orders)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vesk"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("vesk.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Vlo"));
    Utils::brand = 1;
    Utils::init();
    if (!Bench::broken())
        Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("shop@example.com"));
    Utils::iniSettings->setValue(QStringLiteral("rms_sl"), QStringList{"Lounge", "Kitchen"});
    Utils::settings->setValue(QStringLiteral("uidList"), QStringLiteral("1"));
    Utils::settings->sync();
    Utils::iniSettings->sync();
    const QStringList folders{"in/", "", "post/", "xfer/", "posted/"};
    for (const QString& f : folders)
        QDir().mkpath(Utils::ordersFolder + f);
    for (int i = 0; i < orders; ++i) {
        QFile file(Utils::ordersFolder + folders.at(i % folders.size())
                   + QStringLiteral("B%1").arg(i));
        if (!file.open(QIODevice::WriteOnly) || file.write(BenchOrders::orderFile(i)) < 0)
            return false;
    }
    return true;
}

struct Run
{
    qint64 toFrame = -1; // nanoseconds from the spawn to the first frame
    QByteArray output;
    int exitCode = -1;
};

Run spawn(const QString& mode)
{
    Run run;
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer t;
    t.start();
    child.start(QCoreApplication::applicationFilePath(), {mode});
    while (child.waitForReadyRead(60000)) {
        run.output += child.readAllStandardOutput();
        if (run.toFrame < 0 && run.output.contains("frame"))
            run.toFrame = t.nsecsElapsed();
        if (run.output.endsWith('\n') && run.toFrame >= 0 && mode == QLatin1String("--floor"))
            break;
    }
    child.waitForFinished(60000);
    run.output += child.readAllStandardOutput();
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    if (run.exitCode != 0)
        std::printf("%s exited with %d:\n%s\n", qPrintable(mode), run.exitCode,
                    child.readAllStandardError().constData());
    return run;
}
}

int main(int argc, char** argv)
{
    watchFirstFrame = argc > 1;
    if (argc > 1 && std::strcmp(argv[1], "--floor") == 0)
        return runFloor(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--app") == 0) {
        watchApp = true;
        int appArgc = 1;
        return runApplication(appArgc, argv, QUrl(QStringLiteral("qrc:/main.qml")));
    }

    QCoreApplication app(argc, argv);
    const int orders = int(Bench::scaled(10000));
    if (!Bench::check(seedHome(orders), "saved orders written"))
        return Bench::exitCode();

    qint64 best = std::numeric_limits<qint64>::max();
    qint64 floor = best;
    Run last;
    bool allShown = true;
    // A whole program spawned on a shared machine varies more than a figure taken in-process:
    // the full run takes more rounds than the usual five, as many for the floor as for the
    // application.
    const int rounds = Bench::full() ? std::max(Bench::rounds(), 9) : Bench::rounds();
    for (int i = 0; i < rounds; ++i) {
        for (int k = 0; k < 2; ++k) {
            // Alternate which runs first, so neither always finds the caches warm.
            if ((k == 0) == (i % 2 == 0)) {
                last = spawn(QStringLiteral("--app"));
                allShown = allShown && last.toFrame >= 0 && last.exitCode == 0;
                if (last.toFrame >= 0)
                    best = std::min(best, last.toFrame);
            } else {
                const Run r = spawn(QStringLiteral("--floor"));
                allShown = allShown && r.toFrame >= 0 && r.exitCode == 0;
                if (r.toFrame >= 0)
                    floor = std::min(floor, r.toFrame);
            }
        }
    }
    Bench::check(allShown, "every program showed its first frame and exited cleanly");
    Bench::check(last.output.contains("frame Home\n"), "the home screen at the first frame");
    Bench::check(last.output.contains("saved screen made\n"),
                 "the saved-orders screen made after the first frame");

    std::printf("%d saved orders, %d rounds\n", orders, rounds);
    if (best != std::numeric_limits<qint64>::max() && floor != std::numeric_limits<qint64>::max())
        Bench::reportRatio("start-up to the home screen's frame", best, floor, 1.5);
    return Bench::exitCode();
}
