// Times the order file codec, new IDs, the autosave and order moves against plain floors
// measured in the same run. Smoke run by default (small sizes, no target check); VLO_BENCH_FULL=1
// runs the full sizes and fails when an operation is over its target.
#include "bench/benchsupport.h"
#include "foundation/appsettings.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/optiongroup.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

// An order of `items` items with `groups` option groups each.
QByteArray bigOrder(int items, int groups)
{
    QJsonArray list;
    for (int i = 0; i < items; ++i) {
        QJsonArray options;
        for (int g = 0; g < groups; ++g) {
            // The number is zero-padded to two digits, so 15 groups run from "Group 00" to "Group
            // 14": every name is distinct and of equal length.
            options.append(
                QJsonObject{{"group", QStringLiteral("Group %1").arg(g, 2, 10, QLatin1Char('0'))},
                            {"description", QStringLiteral("Choice %1").arg(g)},
                            {"price", "12.50"},
                            {"code", QStringLiteral("C%1").arg(g)},
                            {"calc", QJsonObject{{"trade", 6.25}, {"markup", 2}}}});
        }
        // Widths differ from item to item while the eight room names repeat: item 9 is in "Room 1"
        // with a width of 1209.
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
    TestSupport::initApplicationFolders();
    // Declared before the order, so the engine is destroyed after it; the application object
    // outlives both.
    QQmlApplicationEngine engine;
    VeskOrder order;
    order.createModels(engine, &app);

    const int items = Bench::full() ? 100 : 10;
    const int runs = Bench::rounds();
    // A full run carries 100 x 15 = 1500 options, a smoke run 150.
    const QByteArray data = bigOrder(items, 15);
    std::printf("order of %d items x 15 groups: %lld bytes\n", items, qlonglong(data.size()));

    // Both sides parse the same bytes and end in a compact toJson, so the ratio shows what passing
    // through VeskOrder adds to plain JSON work.
    const Bench::Pair codec = Bench::bestPair(
        runs,
        [&] {
            order.read(QJsonDocument::fromJson(data).object());
            QJsonObject json;
            order.write(json);
            // Storing the size in a volatile keeps the compiler from dropping the serialised
            // result as unused.
            volatile int n = QJsonDocument(json).toJson(QJsonDocument::Compact).size();
            (void)n;
        },
        [&] {
            const QJsonDocument doc = QJsonDocument::fromJson(data);
            volatile int n = doc.toJson(QJsonDocument::Compact).size();
            (void)n;
        });
    Bench::reportRatio("read + write + toJson", codec.measured, codec.floor, 4.0);

    // The order has already been read once a round by now, so a count equal to the items written
    // also shows that repeated reads do not pile rows up.
    order.read(QJsonDocument::fromJson(data).object());
    Bench::check(order.orderItemsModel()->count() == items, "order read back with every item");
    // The broken run saves into an orders folder it cannot write.
    std::unique_ptr<TestSupport::UnwritableFolder> locked;
    // Locked only after the codec has been timed, and held until main returns because the pointer
    // lives in main's scope.
    if (Bench::broken())
        locked = std::make_unique<TestSupport::UnwritableFolder>(Utils::ordersFolder);
    const qint64 autosave = Bench::best(runs, [&] {
        // Marked again in every round, so that each one times the save of a changed order and not
        // just the first.
        order.set_changed(true);
        Bench::check(order.saveOrder(0), "saveOrder(0) of a changed order");
    });
    Bench::reportTime("saveOrder(0), changed", autosave, 16.0);
    // The order turned into a QJsonObject and its text, which the autosave does not do (it
    // writes its text straight): what the file's text costs by the general route.
    const qint64 serialise = Bench::best(runs, [&] {
        QJsonObject json;
        order.write(json);
        volatile int n = QJsonDocument(json).toJson(QJsonDocument::Compact).size();
        (void)n;
    });
    // Timings are in nanoseconds; dividing by 1e6 gives milliseconds, so 2500000 prints as 2.500.
    std::printf("%-40s %10.3f ms  (for comparison, not part of the autosave)\n",
                "QJsonObject write + toJson", serialise / 1e6);

    // 1 000 files in each state folder, and the day's first 50 candidates taken.
    const int files = Bench::full() ? 1000 : 20;
    // These names do not have the form of an order ID, so they add bulk to the folders without
    // taking a candidate.
    for (const QString& folder :
         {QString(), QStringLiteral("in/"), QStringLiteral("post/"), QStringLiteral("posted/"),
          QStringLiteral("xfer/"), QStringLiteral("b/")}) {
        for (int i = 0; i < files; ++i)
            TestSupport::writeFile(Utils::ordersFolder + folder + QStringLiteral("other-%1").arg(i),
                                   "{}");
    }
    // The fixed date, the device number and the user ID together give the prefix 240305-3AB- that
    // the files below and the check rely on.
    Utils::setNow(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    Utils::settings->setValue(QStringLiteral("device_n"), 3);
    Utils::settings->setValue(QStringLiteral("userID_s"), QStringLiteral("AB"));
    for (int i = 1; i <= 50; ++i)
        TestSupport::writeFile(Utils::ordersFolder + QStringLiteral("posted/240305-3AB-%1").arg(i),
                               "{}");
    qint64 ids = 0;
    {
        Utils::settings->remove(QStringLiteral("doy"));
        // Log output is silenced while the ID is sought, so that printing messages does not count
        // towards the time; the previous handler is put back afterwards.
        QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        QString id;
        // A single round, so the ID checked next comes from the very call that was timed.
        ids = Bench::best(1, [&] { id = order.newOrderID(); });
        // No particular number is demanded: 240305-3AB-51 passes, while 240305-3AB-7 fails because
        // posted/ already holds it.
        Bench::check(id.startsWith(QLatin1String("240305-3AB-"))
                         && id != QLatin1String("240305-3AB-1")
                         && !QFile::exists(Utils::ordersFolder + QStringLiteral("posted/") + id),
                     "newOrderID past the taken IDs");
        qInstallMessageHandler(previous);
    }
    Bench::reportTime("newOrderID past 50 taken IDs", ids, 16.0);

    // The floor of a move with its backup: the backup's own copy and one rename(2).
    const QByteArray megabyte(1024 * 1024, 'x');
    const QString source = Utils::ordersFolder + QStringLiteral("xfer/big");
    // The plain files stay under the orders folder as the moved order does, since rename(2) cannot
    // cross file systems.
    const QString plainFrom = Utils::ordersFolder + QStringLiteral("tmp/plain-big");
    const QString plainTo = Utils::ordersFolder + QStringLiteral("tmp/plain-moved");
    const QString plainBackup = Utils::ordersFolder + QStringLiteral("tmp/plain-backup");
    bool moved = true;
    const Bench::Pair move = Bench::bestPair(
        runs,
        [&] {
            // The call stands left of the &&, so the move is still made after a failed round, and
            // one failure keeps the flag false.
            moved = VeskOrder::moveOrderTo(QStringLiteral("big"), VeskOrder::ForTransfer,
                                           VeskOrder::Posted)
                && moved;
        },
        [&] {
            std::error_code ec;
            // The backup of the round before is still there, so without overwrite_existing every
            // copy after the first would fail.
            std::filesystem::copy_file(plainFrom.toStdString(), plainBackup.toStdString(),
                                       std::filesystem::copy_options::overwrite_existing, ec);
            // A failed copy skips the rename, as || stops at the first true operand.
            if (ec
                || std::rename(plainFrom.toLocal8Bit().constData(),
                               plainTo.toLocal8Bit().constData())
                    != 0)
                std::printf("  plain move failed\n");
        },
        [&] {
            // Both sides move their file away, so each needs a new one before it can run again.
            TestSupport::writeFile(source, megabyte);
            TestSupport::writeFile(plainFrom, megabyte);
        });
    // Comparing the whole megabyte shows that the content arrived intact, not merely that a file
    // of that name exists.
    Bench::check(moved
                     && TestSupport::readFile(Utils::ordersFolder + QStringLiteral("posted/big"))
                         == megabyte,
                 "moveOrderTo of 1 MB");
    Bench::reportRatio("moveOrderTo, 1 MB", move.measured, move.floor, 3.0);

    // Takes back the fixed date set for the ID timing.
    Utils::setNow(QDateTime());
    return Bench::exitCode();
}
