// Times the HTML order document against the order file text of the same order written from
// scratch, and the print file against a plain write of the same bytes. Smoke run by default (a
// hundredth of the sizes, one pass, no target check); VLO_BENCH_FULL=1 runs the full sizes and
// fails when over target.
// The broken run prints into a folder it cannot write.
#include "bench/benchsupport.h"

#include "foundation/utils.h"
#include "order/orderjsonwriter.h"
#include "order/veskorder.h"
#include "output/documents.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QUrl>
#include <cstdio>
#include <memory>

namespace {

// An order of `items` items with 25 option groups and 10 data keys each.
QJsonObject bigOrder(int items)
{
    QJsonArray list;
    for (int i = 0; i < items; ++i) {
        QJsonArray options;
        for (int g = 0; g < 25; ++g) {
            options.append(
                QJsonObject{{"group", QStringLiteral("Group %1").arg(g, 2, 10, QLatin1Char('0'))},
                            {"description", QStringLiteral("Choice %1 & more").arg(g)},
                            {"code", QStringLiteral("C%1").arg(g)}});
        }
        QJsonObject data;
        for (int d = 0; d < 10; ++d)
            data.insert(QStringLiteral("Data_Key_%1").arg(d),
                        d % 2 ? QJsonValue(600 + d) : QJsonValue("LR <b>"));
        list.append(QJsonObject{{"room", QStringLiteral("Room %1").arg(i % 8)},
                                {"width", 1200 + i},
                                {"drop", 1500},
                                {"product", "Varlo Classic"},
                                {"notes", "Left of the door"},
                                {"extras_price", "25.00"},
                                {"item_price", "410.50"},
                                {"data", data},
                                {"options", options}});
    }
    return QJsonObject{{"orderID", "240305-3AB-1"},
                       {"custName", "Bench"},
                       {"custAdd", "1 High Street\nLeeds"},
                       {"items", list}};
}

}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    TestSupport::initApplicationFolders();
    QQmlApplicationEngine engine;
    VeskOrder order;
    order.createModels(engine, &app);
    // The floor writes an order read afresh before each run: items keep their file text once
    // written, and a floor that wrote from that kept text would be no floor at all.
    VeskOrder scratch;
    scratch.createModels(engine, &app);
    const int runs = Bench::rounds();

    for (const qint64 full : {500, 2000}) {
        const int items = int(Bench::scaled(full));
        const QJsonObject json = bigOrder(items);
        order.read(json);
        QString document;
        const Bench::Pair timed = Bench::bestPair(
            runs, [&] { document = Documents(&order).orderDetails(true); },
            [&] {
                OrderJsonWriter out;
                scratch.write(out);
                volatile int n = out.take().size();
                (void)n;
            },
            [&] { scratch.read(json); });
        const QString last = QStringLiteral("<br>%1 of %1<br>").arg(items);
        Bench::check(document.startsWith(QLatin1String("<!doctype html>"))
                         && document.contains(last) && document.endsWith(QLatin1String("</p><hr>"))
                         && !document.contains(QLatin1String("LR <b>")),
                     "document of the order");
        char name[64];
        std::snprintf(name, sizeof name, "orderDetails(true), %d items", items);
        Bench::reportRatio(name, timed.measured, timed.floor, 2.5);
        std::printf("  %lld bytes per item\n", qlonglong(document.toUtf8().size() / items));
    }

    const qint64 size = Bench::scaled(10 * 1024 * 1024);
    const QString html(int(size), QLatin1Char('a'));
    const QByteArray bytes = html.toUtf8();
    const QString printFolder = Utils::appDataFolder + QStringLiteral("/print");
    // Outside the print folder, which printHtml empties: its file is not printHtml's to delete.
    const QString plainPath = Utils::appDataFolder + QStringLiteral("/plainprint/plain.html");
    QDir().mkpath(printFolder);
    QDir().mkpath(Utils::appDataFolder + QStringLiteral("/plainprint"));
    std::unique_ptr<TestSupport::UnwritableFolder> locked;
    if (Bench::broken())
        locked = std::make_unique<TestSupport::UnwritableFolder>(printFolder);
    QString url;
    bool plainOk = true;
    // A few milliseconds each: 25 rounds in the full run.
    const Bench::Pair print = Bench::bestPair(
        runs * 5, [&] { url = order.printHtml(QStringLiteral("240305-3AB-1"), 0, html); },
        [&] {
            // printHtml deletes the file before it: the floor deletes its own, as much disk work.
            QFile::remove(plainPath);
            QFile f(plainPath);
            plainOk = f.open(QIODevice::WriteOnly | QIODevice::Truncate)
                && f.write(bytes) == bytes.size() && plainOk;
        });
    Bench::check(!url.isEmpty() && QFile(QUrl(url).toLocalFile()).size() == size, "print file");
    Bench::check(plainOk && QFile(plainPath).size() == size, "plain write");
    Bench::reportRatio("printHtml of the document", print.measured, print.floor, 2.0);
    return Bench::exitCode();
}
