// Times the saved-order lists against plain floors measured in the same run: a refresh of the
// five lists against reading and parsing the same files, a search against one frame, and the
// sent-order purge against reading the files' modification times. Smoke run by default (1/100
// of the sizes, no target check); VLO_BENCH_FULL=1 runs the full sizes and checks the targets.
#include "bench/benchsupport.h"
#include "foundation/utils.h"
#include "order/savedorders.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
// At least five orders even in the smoke run, so every list has rows.
int scaled(int n)
{
    return Bench::full() ? n : std::max(5, n / 100);
}

// An order file of about 30 KB: a customer and enough items to make the size.
QByteArray orderFile(int i)
{
    QJsonArray items;
    for (int n = 0; n < 60; ++n) {
        items.append(QJsonObject{
            {"room", QStringLiteral("Room %1").arg(n % 7)},
            {"width", 600 + n},
            {"drop", 1200 + n},
            {"product", "Varlo Shutters"},
            {"range", "Classic"},
            {"color", "White"},
            {"notes", QStringLiteral("Item notes for the fitter %1").arg(n)},
            {"item_price", "120.00"},
            {"extras_price", "0.00"},
            {"data", QJsonObject{{"PanelConfig", "LR"}, {"TPost1", 300}}},
            {"options",
             QJsonArray{QJsonObject{{"group", "Louvre Size"}, {"description", "64mm"}}}}});
    }
    QJsonObject o{{"orderID", QStringLiteral("B%1").arg(i)},
                  {"custAddr", QStringLiteral("Mr Smith %1\n%1 High Street\nAB1 2CD").arg(i)},
                  {"custPhone", "01234 567 890"},
                  {"custEmail", QStringLiteral("smith%1@example.com").arg(i)},
                  {"apmnt",
                   QStringLiteral("2024-03-%1T%2:00:00")
                       .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                       .arg(8 + i % 10, 2, 10, QLatin1Char('0'))},
                  {"items", items}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

void writeOrders(const QStringList& folders, int n)
{
    for (const QString& f : folders)
        QDir().mkpath(Utils::ordersFolder + f);
    for (int i = 0; i < n; ++i) {
        QFile file(Utils::ordersFolder + folders.at(i % folders.size())
                   + QStringLiteral("B%1").arg(i));
        file.open(QIODevice::WriteOnly);
        file.write(orderFile(i));
    }
}
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vesk"));
    QCoreApplication::setApplicationName(QStringLiteral("Vlo"));
    Utils::init();

    QQmlEngine engine;
    SavedOrders lists;
    lists.createModels(engine, &app);
    const QStringList folders{"in/", "", "post/", "xfer/", "posted/", "b/"};
    auto refreshAll = [&] {
        lists.getReceived();
        lists.getInProgress();
        lists.getToPost();
        lists.getPosted();
        lists.getBackup();
    };

    {
        writeOrders(folders, scaled(1000));
        auto parseAll = [&] {
            for (const QString& f : folders) {
                const QFileInfoList files =
                    QDir(Utils::ordersFolder + f).entryInfoList(QDir::Files);
                for (const QFileInfo& info : files) {
                    QFile file(info.filePath());
                    file.open(QIODevice::ReadOnly);
                    QJsonDocument::fromJson(file.readAll());
                }
            }
        };
        parseAll(); // both timings then read from a warm cache
        const qint64 floor = Bench::timeIt(parseAll);
        const qint64 measured = Bench::timeIt(refreshAll);
        Bench::reportRatio("refresh five lists", measured, floor, 3.0);
    }
    {
        QDir(Utils::ordersFolder).removeRecursively();
        Utils::init();
        writeOrders(folders, scaled(2000));
        refreshAll();
        lists.search(QString());
        // One frame, whatever the machine: the floor is fixed at 16 ms.
        const qint64 measured = Bench::timeIt([&] { lists.search(QStringLiteral("smith 1")); });
        Bench::reportRatio("search over every row", measured, 16000000, 1.0);
        lists.search(QString());
    }
    {
        QDir(Utils::ordersFolder).removeRecursively();
        Utils::init();
        const int n = scaled(5000);
        const QString posted = Utils::ordersFolder + QStringLiteral("posted/");
        for (int i = 0; i < n; ++i) {
            QFile f(posted + QStringLiteral("P%1").arg(i));
            f.open(QIODevice::WriteOnly);
            f.write("{}");
        }
        const qint64 floor = Bench::timeIt([&] {
            QDirIterator it(posted, QDir::Files);
            qint64 sum = 0;
            while (it.hasNext())
                sum += QFileInfo(it.next()).lastModified().toMSecsSinceEpoch() & 1;
            if (sum < 0)
                std::printf("unreachable\n");
        });
        const qint64 measured = Bench::timeIt([&] { lists.deleteOldPosted(); });
        Bench::reportRatio("purge of sent orders, none expired", measured, floor, 2.0);
    }
    return Bench::exitCode();
}
