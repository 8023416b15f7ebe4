// Times one capture keystroke end to end: a digit typed into the width field of the real
// capture screen until the autosave has written the order, against the autosave's own disk work
// (the same bytes written, flushed and renamed, with the disk met as the autosave meets it). The
// frames drawn before and after it are not part of it. Smoke run by default (10 items, no target
// check); VLO_BENCH_FULL=1 times orders of 10, 100 and 500 items and fails when a keystroke at
// 100 items takes more than 4 times its disk work or more than a frame, or one at 500 more than
// a frame or 6 times one at 100. Any QML warning fails the run; the broken run types into an
// order whose folder it cannot write.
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
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace {

QObject* findIn(QObject* root, const char* name)
{
    return root->findChild<QObject*>(QString::fromLatin1(name));
}

// The autosave's own disk work: the order file's bytes written, flushed and renamed over it.
bool writeAsSaved(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// About what a keystroke at 100 items does before its autosave reaches the disk.
constexpr qint64 kWorkBeforeSave = 2'000'000;

void busyFor(qint64 ns)
{
    QElapsedTimer timer;
    timer.start();
    volatile qint64 spins = 0;
    while (timer.nsecsElapsed() < ns)
        spins = spins + 1;
}

// What comes before each timed keystroke and each timed disk write alike: 20 ms of the event
// loop (frames drawn, timers run) and the objects it left for deletion gone.
void quietSpell()
{
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Keystroke
{
    double ms = -1;
    double floorMs = -1;
};

// A digit typed into the width field, each checked to have reached the file, against the disk
// work of saving the same bytes: the best of `rounds` of each, interleaved.
Keystroke keystroke(VeskOrder& order, QQuickWindow* window, const QString& id, int rounds)
{
    QObject* field = findIn(window, "widthField");
    if (!Bench::check(field, "the width field on the capture screen"))
        return {};
    QMetaObject::invokeMethod(field, "forceActiveFocus");
    const QString path = Utils::ordersFolder + id;
    bool reached = true;
    bool written = true;
    qint64 best = std::numeric_limits<qint64>::max();
    qint64 floor = best;
    for (int i = 0; i < rounds; ++i) {
        const auto stroke = [&] {
            field->setProperty("text", QStringLiteral("12"));
            field->setProperty("cursorPosition", 2);
            const int digit = i % 9 + 1;
            const QByteArray before = TestSupport::readFile(path);
            // The frame of the text set here is drawn first, outside the keystroke's time.
            quietSpell();
            // Delivered as they come, without running the event loop: the frame that follows
            // is drawn afterwards, as the window's next update, and is not part of the time.
            const QString text(QChar('0' + digit));
            QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + digit, Qt::NoModifier, text);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_0 + digit, Qt::NoModifier, text);
            best = std::min(best, Bench::timeIt([&] {
                                QCoreApplication::sendEvent(window, &press);
                                QCoreApplication::sendEvent(window, &release);
                            }));
            QTest::qWait(20);
            reached = reached && TestSupport::readFile(path) != before
                && order.getVeskOrderItem()->bl_width() == 120 + digit;
        };
        const auto disk = [&] {
            const QByteArray bytes = TestSupport::readFile(path);
            // The disk as the autosave meets it: after the same quiet spell as a keystroke, and
            // with the processor busy for about as long as the keystroke's work before its save.
            // Written straight after another save, the same bytes took two thirds of the time.
            quietSpell();
            busyFor(kWorkBeforeSave);
            floor = std::min(
                floor, Bench::timeIt([&] { written = writeAsSaved(path, bytes) && written; }));
        };
        if (i % 2) {
            disk();
            stroke();
        } else {
            stroke();
            disk();
        }
    }
    if (!Bench::check(reached, "every keystroke saved to the order file")
        || !Bench::check(written, "the order file's bytes saved again"))
        return {};
    return {best / 1e6, floor / 1e6};
}

}

int main(int argc, char** argv)
{
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    startScreenBench();
    const bool full = Bench::full();
    CaptureFixtures::copyCatalogue(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    TestSupport::initApplicationFolders();
    Utils::iniSettings->setValue(QStringLiteral("rms_sl"), QStringLiteral("Hall,Lounge,Kitchen"));
    registerQmlTypes();

    double at100 = 0;
    const std::vector<int> sizes = full ? std::vector<int>{10, 100, 500} : std::vector<int>{10};
    for (const int count : sizes) {
        ScreenBench::Host screen(app);
        VeskOrder& order = screen.order;
        QQmlApplicationEngine& engine = screen.engine;

        const QString id = QStringLiteral("240601-1BN-%1").arg(count);
        ScreenBench::writeOrder(id, count);
        if (!Bench::check(order.loadOrder(id, VeskOrder::InProgress, false), "the order loaded"))
            return Bench::exitCode();
        // The broken run saves into an orders folder it cannot write.
        std::unique_ptr<TestSupport::UnwritableFolder> locked;
        if (Bench::broken())
            locked = std::make_unique<TestSupport::UnwritableFolder>(Utils::ordersFolder);
        QQuickWindow* window = ScreenBench::showHost(
            engine, ScreenBench::host(QStringLiteral("qrc:/qml/CaptureVlo.qml"), true),
            "the capture screen shown");
        if (!window)
            return Bench::exitCode();
        const Keystroke k = keystroke(order, window, id, full ? 31 : 3);
        if (k.ms < 0)
            return Bench::exitCode();
        const QByteArray name = "  keystroke at " + QByteArray::number(count) + " items";
        if (count == 100) {
            at100 = k.ms;
            Bench::reportRatio(name.constData(), qint64(k.ms * 1e6), qint64(k.floorMs * 1e6), 4.0);
            Bench::reportTime("  keystroke at 100 items, a frame", qint64(k.ms * 1e6), 16.0);
        } else if (count == 500) {
            // A frame is the target; the disk work beside it shows how much of it is the disk's.
            std::printf("%-40s %10.3f ms  floor %10.3f ms  ratio %5.2f  target 16.0 ms\n",
                        name.constData(), k.ms, k.floorMs, k.ms / k.floorMs);
            Bench::overTarget(k.ms > 16.0);
            Bench::reportRatio("  keystroke at 500 items, to 100 items", qint64(k.ms * 1e6),
                               qint64(at100 * 1e6), 6.0);
        } else {
            std::printf("%-40s %10.3f ms  floor %10.3f ms  ratio %5.2f\n", name.constData(), k.ms,
                        k.floorMs, k.ms / k.floorMs);
        }
        delete window;
    }
    QmlTestSupport::onUnexpectedWarning(nullptr);
    return Bench::exitCode();
}
