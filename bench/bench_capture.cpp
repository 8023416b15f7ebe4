// Times one capture keystroke end to end: a digit typed into the width field of the real
// capture screen until the autosave has written the order. Smoke run by default (10 items, no
// target check); VLO_BENCH_FULL=1 times orders of 10, 100 and 500 items and fails when a
// keystroke at 100 items takes more than a frame, or one at 500 more than 6 times that. Any QML
// warning fails the run; the broken run types into an order whose folder it cannot write.
#include "app/startup.h"
#include "bench/benchsupport.h"
#include "bench/screenbench.h"
#include "cloud/cloudcomms.h"
#include "foundation/appsettings.h"
#include "foundation/platform.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"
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
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

QObject* findIn(QObject* root, const char* name)
{
    return root->findChild<QObject*>(QString::fromLatin1(name));
}

// Median time of a digit typed into the width field, each checked to have reached the file.
double keystrokeMs(VeskOrder& order, QQuickWindow* window, const QString& id, int strokes)
{
    QObject* field = findIn(window, "widthField");
    if (!Bench::check(field, "the width field on the capture screen"))
        return -1;
    QMetaObject::invokeMethod(field, "forceActiveFocus");
    const QString path = Utils::ordersFolder + id;
    bool reached = true;
    const qint64 ns = Bench::median(strokes, [&](int i) {
        // Outside the keystroke's own time would be better, but the reads are short next to it.
        field->setProperty("text", QStringLiteral("12"));
        field->setProperty("cursorPosition", 2);
        const int digit = i % 9 + 1;
        const QByteArray before = TestSupport::readFile(path);
        QTest::keyClick(window, char('0' + digit));
        reached = reached && TestSupport::readFile(path) != before
            && order.getVeskOrderItem()->bl_width() == 120 + digit;
    });
    if (!Bench::check(reached, "every keystroke saved to the order file"))
        return -1;
    return ns / 1e6;
}

}

int main(int argc, char** argv)
{
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(fonts);
    const bool full = Bench::full();
    QmlTestSupport::watchWarnings(QmlTestSupport::WarningScope::Qml);
    QmlTestSupport::onUnexpectedWarning([](const QString& text, const QMessageLogContext&) {
        Bench::check(false, qPrintable(QStringLiteral("QML warning: ") + text));
    });
    QCoreApplication::setOrganizationName(QStringLiteral("Vesk"));
    QCoreApplication::setApplicationName(QStringLiteral("Vlo"));
    CaptureFixtures::copyCatalogue(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    TestSupport::initApplicationFolders();
    Utils::iniSettings->setValue(QStringLiteral("rms_sl"), QStringLiteral("Hall,Lounge,Kitchen"));
    registerQmlTypes();

    double at100 = 0;
    const std::vector<int> sizes = full ? std::vector<int>{10, 100, 500} : std::vector<int>{10};
    for (const int count : sizes) {
        VeskOrder order;
        CloudComms cloud(&order);
        cloud.updateSettings();
        Platform platform;
        RecordingPlatformServices services;
        FakeMeasuringDevice device;
        QQmlApplicationEngine engine;
        QmlTestSupport::watchEngineWarnings(&engine);
        order.createModels(engine, &app);
        publishContextProperties(engine.rootContext(),
                                 {&cloud, &order, &platform, &services, &device});

        const QString id = QStringLiteral("240601-1BN-%1").arg(count);
        ScreenBench::writeOrder(id, count);
        if (!Bench::check(order.loadOrder(id, VeskOrder::InProgress, false), "the order loaded"))
            return Bench::exitCode();
        // The broken run saves into an orders folder it cannot write.
        std::unique_ptr<TestSupport::UnwritableFolder> locked;
        if (Bench::broken())
            locked = std::make_unique<TestSupport::UnwritableFolder>(Utils::ordersFolder);
        engine.loadData(ScreenBench::host(QStringLiteral("qrc:/qml/CaptureVlo.qml"), true));
        auto* window = engine.rootObjects().isEmpty()
            ? nullptr
            : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        if (!Bench::check(window && QTest::qWaitForWindowExposed(window),
                          "the capture screen shown"))
            return Bench::exitCode();
        const double ms = keystrokeMs(order, window, id, full ? 41 : 5);
        if (ms < 0)
            return Bench::exitCode();
        std::printf("capture keystroke, %3d items %10.3f ms\n", count, ms);
        // The autosave alone, for comparison: most of a keystroke is writing the order.
        bool saved = true;
        const qint64 autosave = Bench::best(Bench::rounds(), [&] {
            order.set_changed(true);
            saved = order.saveOrder(0) && saved;
        });
        Bench::check(saved, "the autosave of the order");
        std::printf("  the autosave alone %17.3f ms\n", autosave / 1e6);
        if (count == 100) {
            at100 = ms;
            Bench::reportTime("  keystroke at 100 items", qint64(ms * 1e6), 16.0);
        }
        if (count == 500)
            Bench::reportRatio("  keystroke at 500 items", qint64(ms * 1e6), qint64(at100 * 1e6),
                               6.0);
        delete window;
    }
    QmlTestSupport::onUnexpectedWarning(nullptr);
    return Bench::exitCode();
}
