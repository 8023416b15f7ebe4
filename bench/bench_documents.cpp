// Times the HTML order document against the order file text of the same order, and the print
// file against a plain write of the same bytes. Smoke run by default (a hundredth of the sizes,
// one pass, no target check); VLO_BENCH_FULL=1 runs the full sizes and fails when over target.
#include "bench/benchsupport.h"

#include "foundation/utils.h"
#include "order/orderjsonwriter.h"
#include "order/veskorder.h"
#include "output/documents.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QUrl>
#include <cstdio>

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
    const int runs = Bench::full() ? 5 : 1;

    for (const qint64 full : {500, 2000}) {
        const int items = int(Bench::scaled(full));
        order.read(bigOrder(items));
        QString document;
        const qint64 floor = Bench::best(runs, [&] {
            OrderJsonWriter out;
            order.write(out);
            volatile int n = out.take().size();
            (void)n;
        });
        const qint64 measured =
            Bench::best(runs, [&] { document = Documents(&order).orderDetails(true); });
        const QString last = QStringLiteral("<br>%1 of %1<br>").arg(items);
        Bench::check(document.startsWith(QLatin1String("<!doctype html>"))
                         && document.contains(last) && document.endsWith(QLatin1String("</p><hr>"))
                         && !document.contains(QLatin1String("LR <b>")),
                     "document of the order");
        char name[64];
        std::snprintf(name, sizeof name, "orderDetails(true), %d items", items);
        Bench::reportRatio(name, measured, floor, 2.5);
        std::printf("  %lld bytes per item\n", qlonglong(document.toUtf8().size() / items));
    }

    const qint64 size = Bench::scaled(10 * 1024 * 1024);
    const QString html(int(size), QLatin1Char('a'));
    const QByteArray bytes = html.toUtf8();
    const QString plainPath = Utils::appDataFolder + QStringLiteral("/print/plain.html");
    QString url;
    const qint64 printed =
        Bench::best(runs, [&] { url = order.printHtml(QStringLiteral("240305-3AB-1"), 0, html); });
    Bench::check(!url.isEmpty() && QFile(QUrl(url).toLocalFile()).size() == size, "print file");
    const qint64 plain = Bench::best(runs, [&] {
        QFile f(plainPath);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            std::printf("  plain write failed\n");
    });
    Bench::check(QFile(plainPath).size() == size, "plain write");
    Bench::reportRatio("printHtml of the document", printed, plain, 2.0);
    return Bench::exitCode();
}
