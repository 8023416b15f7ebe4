// Times the order file codec, new IDs, the autosave and order moves against plain floors
// measured in the same run. Smoke run by default (small sizes, no target check); VLO_BENCH_FULL=1
// runs the full sizes and fails when an operation is over its target.
#include "foundation/appsettings.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/optiongroup.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

bool g_full = false;
int g_failures = 0;

// Best of a few runs, so a stray scheduler pause does not decide the result. Deferred deletes
// of the previous run are flushed outside the timed part.
qint64 best(int runs, const std::function<void()>& work)
{
    qint64 result = std::numeric_limits<qint64>::max();
    for (int i = 0; i < runs; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QElapsedTimer t;
        t.start();
        work();
        result = std::min(result, std::max<qint64>(t.nsecsElapsed(), 1));
    }
    return result;
}

void reportRatio(const char* name, qint64 measured, qint64 floor, double target)
{
    const double ratio = double(measured) / double(floor);
    std::printf("%-36s %9.3f ms  floor %9.3f ms  ratio %5.2f  target %.1f\n", name, measured / 1e6,
                floor / 1e6, ratio, target);
    if (g_full && ratio > target) {
        std::printf("  OVER TARGET\n");
        ++g_failures;
    }
}

void reportTime(const char* name, qint64 measured, double targetMs)
{
    std::printf("%-36s %9.3f ms  target %.1f ms\n", name, measured / 1e6, targetMs);
    if (g_full && measured / 1e6 > targetMs) {
        std::printf("  OVER TARGET\n");
        ++g_failures;
    }
}

// An order of `items` items with `groups` option groups each.
QByteArray bigOrder(int items, int groups)
{
    QJsonArray list;
    for (int i = 0; i < items; ++i) {
        QJsonArray options;
        for (int g = 0; g < groups; ++g) {
            options.append(
                QJsonObject{{"group", QStringLiteral("Group %1").arg(g, 2, 10, QLatin1Char('0'))},
                            {"description", QStringLiteral("Choice %1").arg(g)},
                            {"price", "12.50"},
                            {"code", QStringLiteral("C%1").arg(g)},
                            {"calc", QJsonObject{{"trade", 6.25}, {"markup", 2}}}});
        }
        list.append(QJsonObject{{"room", QStringLiteral("Room %1").arg(i % 8)},
                                {"width", 1200 + i},
                                {"drop", 1500},
                                {"product", "Varlo Shutters"},
                                {"extras_price", "25.00"},
                                {"item_price", "410.50"},
                                {"data", QJsonObject{{"PanelConfig", "LR"}, {"TPost1", 600}}},
                                {"options", options}});
    }
    return QJsonDocument(
               QJsonObject{{"orderID", "240305-3AB-1"}, {"custName", "Bench"}, {"items", list}})
        .toJson(QJsonDocument::Compact);
}

}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    g_full = qEnvironmentVariableIntValue("VLO_BENCH_FULL") == 1;
    TestSupport::initApplicationFolders();
    QQmlApplicationEngine engine;
    VeskOrder order;
    order.createModels(engine, &app);

    const int items = g_full ? 100 : 10;
    const int runs = g_full ? 5 : 1;
    const QByteArray data = bigOrder(items, 15);
    std::printf("order of %d items x 15 groups: %lld bytes\n", items, qlonglong(data.size()));

    const qint64 codecFloor = best(runs, [&] {
        const QJsonDocument doc = QJsonDocument::fromJson(data);
        volatile int n = doc.toJson(QJsonDocument::Compact).size();
        (void)n;
    });
    const qint64 codec = best(runs, [&] {
        order.read(QJsonDocument::fromJson(data).object());
        QJsonObject json;
        order.write(json);
        volatile int n = QJsonDocument(json).toJson(QJsonDocument::Compact).size();
        (void)n;
    });
    reportRatio("read + write + toJson", codec, codecFloor, 4.0);

    order.read(QJsonDocument::fromJson(data).object());
    const qint64 autosave = best(runs, [&] {
        order.set_changed(true);
        if (!order.saveOrder(0))
            std::printf("  save failed\n");
    });
    reportTime("saveOrder(0), changed", autosave, 16.0);
    // The same document without the file, to tell the codec's share from the disk's flush.
    const qint64 serialise = best(runs, [&] {
        QJsonObject json;
        order.write(json);
        volatile int n = QJsonDocument(json).toJson(QJsonDocument::Compact).size();
        (void)n;
    });
    std::printf("%-36s %9.3f ms  (of the above)\n", "  write + toJson only", serialise / 1e6);

    // 1 000 files in each state folder, and the day's first 50 candidates taken.
    const int files = g_full ? 1000 : 20;
    for (const QString& folder :
         {QString(), QStringLiteral("in/"), QStringLiteral("post/"), QStringLiteral("posted/"),
          QStringLiteral("xfer/"), QStringLiteral("b/")}) {
        for (int i = 0; i < files; ++i)
            TestSupport::writeFile(Utils::ordersFolder + folder + QStringLiteral("other-%1").arg(i),
                                   "{}");
    }
    Utils::setNow(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    Utils::settings->setValue(QStringLiteral("device_n"), 3);
    Utils::settings->setValue(QStringLiteral("userID_s"), QStringLiteral("AB"));
    for (int i = 1; i <= 50; ++i)
        TestSupport::writeFile(Utils::ordersFolder + QStringLiteral("posted/240305-3AB-%1").arg(i),
                               "{}");
    qint64 ids = 0;
    {
        Utils::settings->remove(QStringLiteral("doy"));
        QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        ids = best(1, [&] { order.newOrderID(); });
        qInstallMessageHandler(previous);
    }
    reportTime("newOrderID past 50 taken IDs", ids, 16.0);

    const QByteArray megabyte(1024 * 1024, 'x');
    const QString copySource = Utils::ordersFolder + QStringLiteral("tmp/copy-src");
    TestSupport::writeFile(copySource, megabyte);
    const qint64 copyFloor = best(runs, [&] {
        QFile::remove(copySource + QStringLiteral("-copy"));
        QFile::copy(copySource, copySource + QStringLiteral("-copy"));
    });
    qint64 moveOnly = std::numeric_limits<qint64>::max();
    for (int i = 0; i < runs; ++i) {
        TestSupport::writeFile(Utils::ordersFolder + QStringLiteral("xfer/big"), megabyte);
        QElapsedTimer t;
        t.start();
        VeskOrder::moveOrderTo(QStringLiteral("big"), VeskOrder::ForTransfer, VeskOrder::Posted);
        moveOnly = std::min(moveOnly, std::max<qint64>(t.nsecsElapsed(), 1));
    }
    reportRatio("moveOrderTo, 1 MB", moveOnly, copyFloor, 3.0);

    Utils::setNow(QDateTime());
    return g_failures ? 1 : 0;
}
