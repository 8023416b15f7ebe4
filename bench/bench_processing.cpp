// Times one keystroke of the capture screen (a width change ending in processOrderItem, which
// prices the options, totals every item through its review lines and autosaves), and
// re-pricing a whole order against that keystroke, interleaved. Smoke run by default (10 items,
// no target); VLO_BENCH_FULL=1 runs 10, 100 and 500 items and fails when the 100- or 500-item
// order is over target.
// The broken run prices without a catalogue.
#include "bench/benchsupport.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"
#include "tests/pricing/pricingtest.h"
#include "tests/support/testsupport.h"

#include <QByteArray>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString kOrderID = QStringLiteral("240305-1FX-9");

// A range table of 5 000 rows with the fixture's Hardwood rows last, and band A as a 40 × 40
// grid, so every lookup walks a catalogue of realistic size.
void growCatalogue()
{
    const QString dir = PricingTest::productDir(QStringLiteral("Varlo Shutters"));
    const QString rangePath = dir + QStringLiteral("/Ranges/Quillane.csv");
    const QList<QByteArray> lines = TestSupport::readFile(rangePath).split('\n');
    QByteArray table = lines.first() + '\n';
    const int filler = 5000 - (int(lines.size()) - 2);
    for (int i = 0; i < filler; ++i)
        table +=
            QStringLiteral("Range %1,Colour %1,B,1800,200,3000,300,0,R%1,F%1,,\n").arg(i).toUtf8();
    for (int i = 1; i < lines.size(); ++i) {
        if (!lines.at(i).isEmpty())
            table += lines.at(i) + '\n';
    }
    TestSupport::writeFile(rangePath, table);

    QByteArray grid = "Drop/Width";
    for (int c = 0; c < 40; ++c)
        grid += ',' + QByteArray::number(300 + c * 60);
    grid += '\n';
    for (int r = 0; r < 40; ++r) {
        grid += QByteArray::number(300 + r * 70);
        for (int c = 0; c < 40; ++c)
            grid += ',' + QByteArray::number(100 + r * 5 + c * 4);
        grid += '\n';
    }
    TestSupport::writeFile(dir + QStringLiteral("/Prices/A.csv"), grid);
}

// An in-progress order of `count` shutters like the capture screen leaves them.
void writeOrder(int count)
{
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        const auto option = [](const char* group, const char* description) {
            return QJsonObject{{"group", group}, {"description", description}};
        };
        const QJsonArray options{
            option("Colour", "Pure White"),       option("Frame Style", "Zidi L"),
            option("Louvre Size", "76mm"),        option("Shutter Style", "Full Height"),
            option("TPosts", "TPosts"),           option("Catch", "Magnetic"),
            option("Build Out", "All Sides 25mm")};
        items.append(QJsonObject{{"room", QStringLiteral("Room %1").arg(i % 8)},
                                 {"product", "Varlo Shutters"},
                                 {"supplier", "Quillane"},
                                 {"range", "Hardwood"},
                                 {"color", "Painted"},
                                 {"width", 1200},
                                 {"drop", 1500},
                                 {"data", QJsonObject{{"PanelConfig", "LTR"}, {"TPost1", "600"}}},
                                 {"options", options}});
    }
    const QJsonObject order{{"orderID", kOrderID}, {"items", items}};
    TestSupport::writeFile(PricingTest::orderPath(kOrderID),
                           QJsonDocument(order).toJson(QJsonDocument::Compact));
}

struct Result
{
    double keystroke = 0;
    double save = 0;
    double totals = 0;
    double recalc = 0;
};

// Every item of the order has a price of its own.
bool allPriced(PricingTest::App& app, int count)
{
    for (int row = 0; row < count; ++row) {
        const VeskOrderItem* item = app.item(row);
        if (!item || !(item->item_price() > 0))
            return false;
    }
    return true;
}

double ms(qint64 ns)
{
    return ns / 1e6;
}

Result measure(PricingTest::App& app, int count, int runs)
{
    writeOrder(count);
    if (!Bench::check(app.load(kOrderID), "the bench order loaded"))
        return {};
    VeskOrder& order = app.order();
    order.recalcPrices();
    VeskOrderItem* item = app.item(count / 2);
    app.switchTo(item);
    order.processOrderItem(true);

    Result r;
    double price = -1;
    int stroke = 0;
    const auto keystroke = [&] {
        item->set_bl_width(1200 + (stroke++ % 2 ? 1 : -1));
        order.processOrderItem(true);
        price = item->item_price();
    };
    // Re-pricing and one keystroke, interleaved; the item is made current before each call, as
    // switching to it does.
    const Bench::Pair pair = Bench::bestPair(
        std::max(Bench::rounds(), runs / 6), [&] { order.recalcPrices(); }, keystroke,
        [&] { app.switchTo(item); });
    r.recalc = ms(pair.measured);
    r.keystroke = ms(pair.floor);
    Bench::check(price > 0, "the edited item priced");
    Bench::check(allPriced(app, count), "every item priced by recalcPrices");
    bool saved = true;
    r.save = ms(Bench::median(runs, [&](int) {
        order.set_changed(true);
        saved = order.saveOrder(0) && saved;
    }));
    Bench::check(saved, "the autosave of the order");
    double parts = 0;
    r.totals = ms(Bench::median(runs, [&](int) { parts = order.sumPartsPrice(); }));
    Bench::check(parts > 0, "the order's parts total");
    return r;
}

}

int main(int argc, char** argv)
{
    QGuiApplication qapp(argc, argv);
    const bool full = Bench::full();
    PricingTest::App app;
    growCatalogue();
    if (Bench::broken())
        QDir(PricingTest::productDir(QStringLiteral("Varlo Shutters"))).removeRecursively();

    const std::vector<int> sizes = full ? std::vector<int>{10, 100, 500} : std::vector<int>{10};
    std::printf("%6s %14s %14s %14s %14s\n", "items", "keystroke ms", "save ms", "totals ms",
                "recalc ms");
    for (const int count : sizes) {
        const Result r = measure(app, count, full ? 41 : 3);
        std::printf("%6d %14.3f %14.3f %14.3f %14.3f\n", count, r.keystroke, r.save, r.totals,
                    r.recalc);
        if (count == 100)
            Bench::reportTime("  keystroke at 100 items", qint64(r.keystroke * 1e6), 16.0);
        if (count == 100 || count == 500) {
            const QByteArray name = "  recalcPrices at " + QByteArray::number(count) + " items";
            Bench::reportRatio(name.constData(), qint64(r.recalc * 1e6), qint64(r.keystroke * 1e6),
                               count == 100 ? 120.0 : 20.0);
        }
    }
    return Bench::exitCode();
}
