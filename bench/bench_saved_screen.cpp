// Times the saved-orders screen as shown on a display with many saved orders: after its first
// refresh, the longest frame of what a user then does (show the screen again, with nothing or one
// order changed, scroll each list to its end, turn the sort round, search and clear the search)
// against one frame budget of 100 ms. Smoke run by default (1/100 of the orders, no target
// check); VLO_BENCH_FULL=1 shows 10 000 orders and fails over the budget. Any QML warning fails
// the run; the broken run has no orders folder, so the lists come out empty.
#include "app/startup.h"
#include "bench/benchorders.h"
#include "bench/benchsupport.h"
#include "bench/screenbench.h"
#include "cloud/cloudcomms.h"
#include "foundation/platform.h"
#include "foundation/utils.h"
#include "order/savedorders.h"
#include "order/veskorder.h"
#include "tests/support/fakemeasuringdevice.h"
#include "tests/support/qmltestsupport.h"
#include "tests/support/recordingplatformservices.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

namespace {

const QStringList& folders()
{
    static const QStringList list{"in/", "", "post/", "xfer/", "posted/", "b/"};
    return list;
}

void writeOrder(int i)
{
    QFile file(Utils::ordersFolder + folders().at(i % folders().size())
               + QStringLiteral("B%1").arg(i));
    if (!file.open(QIODevice::WriteOnly) || file.write(BenchOrders::orderFile(i)) < 0)
        Bench::check(false, "order file written");
}

}

int main(int argc, char** argv)
{
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    startScreenBench();
    TestSupport::initApplicationFolders();
    registerQmlTypes();

    const int n = std::max(6, int(Bench::scaled(10000)));
    QDir(Utils::ordersFolder).removeRecursively();
    for (const QString& f : folders())
        QDir().mkpath(Utils::ordersFolder + f);
    for (int i = 0; i < n; ++i)
        writeOrder(i);
    if (Bench::broken())
        QDir(Utils::ordersFolder).removeRecursively();

    SavedOrders lists;
    ScreenBench::Host screen(app, &lists);
    QQmlApplicationEngine& engine = screen.engine;
    // 1280 × 720, larger than the other screens' host: more rows to draw in each frame.
    QQuickWindow* window = ScreenBench::showHost(
        engine, ScreenBench::host(QStringLiteral("qrc:/qml/OrdersList.qml"), true, 1280, 720),
        "the host window shown");
    if (!window)
        return Bench::exitCode();
    auto* page = window->findChild<QQuickItem*>(QStringLiteral("ordersPage"));
    if (!Bench::check(page && ScreenBench::nextFrame(window), "the saved-orders screen shown"))
        return Bench::exitCode();

    auto refresh = [&] { QMetaObject::invokeMethod(page, "refresh", Q_ARG(QVariant, false)); };
    QElapsedTimer timer;
    timer.start();
    refresh();
    const bool firstShown = ScreenBench::nextFrame(window);
    std::printf("%d orders: first refresh to its frame %10.3f ms\n", n, timer.nsecsElapsed() / 1e6);

    const QStringList views{"receivedView", "inProgressView", "queuedView", "postedView"};
    auto listed = [&] {
        int rows = 0;
        for (const QString& name : views) {
            if (auto* view = window->findChild<QQuickItem*>(name))
                rows += view->property("count").toInt();
        }
        return rows;
    };
    // Every order but the backups, which the screen hides unless asked.
    auto shownOf = [](int orders) { return orders - orders / 6; };
    Bench::check(firstShown && listed() == shownOf(n),
                 "every order listed after the first refresh");

    QObject* search = window->findChild<QObject*>(QStringLiteral("searchField"));
    auto scroll = [&](const char* to) {
        for (const QString& name : views) {
            if (auto* view = window->findChild<QQuickItem*>(name))
                QMetaObject::invokeMethod(view, to);
        }
    };
    int orders = n;
    int typed = 0;
    bool oldest = true;
    bool framed = firstShown;
    // Each round does the whole step again: `setup` undoes what the last one did, untimed.
    struct Step
    {
        const char* name;
        std::function<void()> setup;
        std::function<void()> work;
    };
    const std::vector<Step> steps{
        {"show again, nothing changed", [] {}, refresh},
        {"show again, one order more", [] {},
         [&] {
             writeOrder(orders++);
             refresh();
         }},
        {"each list scrolled to its end", [&] { scroll("positionViewAtBeginning"); },
         [&] { scroll("positionViewAtEnd"); }},
        {"sort turned round", [] {},
         [&] {
             oldest = !oldest;
             lists.sortLists(oldest);
         }},
        {"search typed", [&] { search->setProperty("text", QString()); },
         [&] { search->setProperty("text", QStringLiteral("smith %1").arg(1 + typed++ % 9)); }},
        {"search cleared", [&] { search->setProperty("text", QStringLiteral("smith 1")); },
         [&] { search->setProperty("text", QString()); }},
    };
    qint64 longest = 0;
    for (const Step& step : steps) {
        qint64 frame = std::numeric_limits<qint64>::max();
        for (int round = 0; round < Bench::rounds(); ++round) {
            step.setup();
            framed = ScreenBench::nextFrame(window) && framed;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QElapsedTimer stepTimer;
            stepTimer.start();
            step.work();
            framed = ScreenBench::nextFrame(window) && framed;
            frame = std::min(frame, stepTimer.nsecsElapsed());
        }
        std::printf("  %-36s %10.3f ms\n", step.name, frame / 1e6);
        longest = std::max(longest, frame);
    }
    Bench::check(framed, "a frame after every step");
    Bench::check(listed() == shownOf(orders), "every order listed at the end");
    Bench::reportRatio("longest frame after the first refresh", longest, 100000000, 1.0);
    delete window;
    QmlTestSupport::onUnexpectedWarning(nullptr);
    return Bench::exitCode();
}
