// Times the review screen on large orders: from creating it to its first frame, and on to the
// frame after its list is positioned at the end. Smoke run by default (10 items, one pass, no
// target check); VLO_BENCH_FULL=1 times 100 and 1 000 items with prices and details on and fails
// when 1 000 items take over 2 s, or over 15 times the 100-item time (linear growth is about 10).
// Any QML warning fails the run; the broken run opens an order whose rows are not all shown.
#include "app/startup.h"
#include "bench/benchsupport.h"
#include "bench/screenbench.h"
#include "cloud/cloudcomms.h"
#include "foundation/appsettings.h"
#include "foundation/platform.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "tests/qml/capturefixtures.h"
#include "tests/support/fakemeasuringdevice.h"
#include "tests/support/qmltestsupport.h"
#include "tests/support/recordingplatformservices.h"
#include "tests/support/testsupport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    startScreenBench();
    const bool full = Bench::full();
    CaptureFixtures::copyCatalogue(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    TestSupport::initApplicationFolders();
    Utils::iniSettings->setValue(QStringLiteral("showPrices_b"), true);
    Utils::iniSettings->setValue(QStringLiteral("revDet_b"), true);
    registerQmlTypes();

    qint64 at100 = 0;
    const std::vector<int> sizes = full ? std::vector<int>{100, 1000} : std::vector<int>{10};
    for (const int count : sizes) {
        ScreenBench::Host screen(app);
        VeskOrder& order = screen.order;
        QQmlApplicationEngine& engine = screen.engine;

        const QString id = QStringLiteral("240601-1RV-%1").arg(count);
        ScreenBench::writeOrder(id, count,
                                {{QStringLiteral("item_price"), QStringLiteral("300.00")},
                                 {QStringLiteral("extras_price"), QStringLiteral("25.00")}},
                                {{QStringLiteral("confirm"), true}});
        QQuickWindow* window = ScreenBench::showHost(
            engine, ScreenBench::host(QStringLiteral("qrc:/qml/ReviewVLO.qml"), false),
            "the host window shown");
        if (!window)
            return Bench::exitCode();
        auto* loader = window->findChild<QQuickItem*>(QStringLiteral("screenLoader"));
        if (!Bench::check(loader, "the screen's loader"))
            return Bench::exitCode();

        bool shown = true;
        bool atEnd = true;
        qint64 toFirst = 0;
        const qint64 toEnd = Bench::best(Bench::rounds(), [&] {
            loader->setProperty("active", false);
            order.clear();
            shown = order.loadOrder(id, VeskOrder::InProgress, false) && shown;
            // Broken on purpose: the screen opens on an empty order.
            if (Bench::broken())
                order.clear();
            QElapsedTimer timer;
            timer.start();
            loader->setProperty("active", true);
            shown = ScreenBench::nextFrame(window) && shown;
            toFirst = timer.nsecsElapsed();
            auto* list = window->findChild<QQuickItem*>(QStringLiteral("reviewList"));
            shown = list && shown;
            if (list) {
                QMetaObject::invokeMethod(list, "positionViewAtEnd");
                atEnd = ScreenBench::nextFrame(window) && list->property("count").toInt() == count
                    && atEnd;
            }
        });
        Bench::check(shown, "the review screen shown on the order");
        Bench::check(atEnd, "every item listed");
        std::printf("review screen, %4d items: first frame %10.3f ms, at the end %10.3f ms\n",
                    count, toFirst / 1e6, toEnd / 1e6);
        if (count == 100)
            at100 = toEnd;
        if (count == 1000) {
            Bench::reportTime("  1 000 items to the end", toEnd, 2000.0);
            Bench::reportRatio("  1 000 items against 100", toEnd, at100, 15.0);
        }
        loader->setProperty("active", false);
        delete window;
    }
    QmlTestSupport::onUnexpectedWarning(nullptr);
    return Bench::exitCode();
}
