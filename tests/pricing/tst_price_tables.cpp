// Item prices from the band tables, markup and tax, and prices typed by hand.
#include "pricingtest.h"

#include "foundation/appsettings.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"
#include "tests/support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using PricingTest::App;

namespace {

// Checks the way from a width and a drop to a price: finding the band, reading the cell or rate in
// its table, then applying changes, markup and tax. The itemPrices test runs the whole chain on an
// item, while tables and markup call the two inner steps alone with small files written by
// initTestCase. The remaining tests cover prices typed by hand, which must survive re-pricing and
// be saved with the order. The tax rate is a shared setting, so tests that change it set it back
// to 20 at their end.
const QString kNoPrice = QStringLiteral("No price for this width and drop");

// The calculation map expected for a retail price. A price follows as rrp * (1 + allChange / 100)
// * (1 + bandChange / 100), so 100, 10 and -5 give 104.5.
QVariantMap retail(double rrp, double allChange, double bandChange)
{
    return {{"trade", false}, {"rrp", rrp}, {"allChange", allChange}, {"bandChange", bandChange}};
}

// The calculation map expected for a trade price, with a fixed discount of 10 and markup of 100. A
// trade price of 100 becomes 90 after discount, 180 after markup and 216 with 20 percent tax. At a
// rate of 0, applyVat is false and the price stays at 180.
QVariantMap trade(double tradePrice, double vatRate)
{
    return {{"trade", true},   {"tradePrice", tradePrice}, {"tradeDisc", 10.0},
            {"markup", 100.0}, {"vatRate", vatRate},       {"applyVat", vatRate > 0}};
}

// Where both maps have a key, the value from b wins. The first map is taken by value, so the
// caller's map is not touched.
QVariantMap merged(QVariantMap a, const QVariantMap& b)
{
    for (auto it = b.cbegin(); it != b.cend(); ++it)
        a.insert(it.key(), it.value());
    return a;
}

// Numbers compare as numbers whatever their variant type.
bool sameMap(const QVariantMap& a, const QVariantMap& b)
{
    // QMap returns its keys sorted, so the order of insertion does not matter. A key too many or
    // too few makes the maps differ, which lets the tests notice stale entries.
    if (a.keys() != b.keys())
        return false;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const QVariant& other = b.value(it.key());
        // A boolean on either side is kept out of the number comparison, where true would count as
        // 1. Numbers get 1 added on both sides because qFuzzyCompare works relative to its
        // operands and is no use when one of them is exactly 0, as with a bandChange of 0.
        if (it.value().userType() == QMetaType::Bool || other.userType() == QMetaType::Bool) {
            if (it.value() != other)
                return false;
        } else if (!qFuzzyCompare(1 + it.value().toDouble(), 1 + other.toDouble())) {
            return false;
        }
    }
    return true;
}

// Lists the map's entries as key=value for the message of a failed check.
QString describe(const QVariantMap& map)
{
    QStringList parts;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        parts.append(it.key() + "=" + it.value().toString());
    return parts.join(", ");
}

}

class TestPriceTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void itemPrices_data();
    void itemPrices();
    void tables_data();
    void tables();
    void markup_data();
    void markup();
    void typedPrice_data();
    void typedPrice();
    void typedPriceKeepsShownValue_data();
    void typedPriceKeepsShownValue();
    void handPricedItemKeepsBand();
    void fixPrices();

private:
    VeskOrderItem* item(const QString& product, const QString& supplier, const QString& range,
                        const QString& colour, int width, int drop);
    std::unique_ptr<App> m_app;
};

void TestPriceTables::initTestCase()
{
    m_app = std::make_unique<App>();
    const QString varlo = PricingTest::productDir("Varlo Shutters");
    // The cells of 999 are markers. These tables exist at the places that the names with ../ in
    // the hostile rows would lead to, so a price based on 999 would show that such a name had been
    // followed.
    TestSupport::writeFile(varlo + "/Ranges/Hostile.csv", "Range,Band\nEvil,../x\n");
    TestSupport::writeFile(varlo + "/x.csv", "Drop/Width,600,800\n1000,999,999\n2000,999,999\n");
    TestSupport::writeFile(Utils::dataFolder + "/outside/Prices/A.csv",
                           "Drop/Width,600,800\n1000,999,999\n2000,999,999\n");

    const QString t = Utils::dataFolder + "/tables/";
    // Each small table below isolates one rule of the table reader. They share the file name G,
    // which the tables test appends to the folder name.
    TestSupport::writeFile(t + "grid/G.csv",
                           "Drop/Width,600,800,1000\n1000,10,20,30\n1500,40,120,60\n");
    TestSupport::writeFile(t + "single/G.csv", "Drop/Width,600,800,1000\n1000,10,20,30\n");
    TestSupport::writeFile(t + "rounded/G.csv", "Drop/Width,799.6,1000\n1000,5,6\n2000,7,8\n");
    TestSupport::writeFile(t + "label/G.csv", "5000,600,800\n1000,1,2\n2000,3,4\n");
    TestSupport::writeFile(t + "onecolumn/G.csv", "Drop\n1000\n2000\n");
    // The first row has an empty cell, nan and inf, the last two being texts that can be read as
    // floating-point values. None of the three may become a price.
    TestSupport::writeFile(t + "cells/G.csv",
                           "Drop/Width,600,800,1000\n1000,,nan,inf\n2000,1,2,3\n");
    TestSupport::writeFile(t + "rate/G.csv", "Type,Rate,Minimum\nsqm,50,30\n");
    TestSupport::writeFile(t + "badrate/G.csv", "Type,Rate,Minimum\nsqm,nan,inf\n");
    // One width and one row look like a small grid, but the reader takes this shape as a rate.
    TestSupport::writeFile(t + "twowidths/G.csv", "Drop/Width,600\n1000,7\n");
    // The two sections hold different changes, 10 and 20, so the resulting price tells which of
    // them was used.
    TestSupport::writeFile(t + "Extras/Prices/rate.csv", "Type,Rate,Minimum\nsqm,100,0\n");
    TestSupport::writeFile(
        t + "Extras/Prices/setting.ini",
        "[all_bands]\ntrade=false\nchange=10\n\n[xg_Catch]\ntrade=false\nchange=20\n");

    const QString m = Utils::dataFolder + "/markup/";
    // This file names no discount, markup or tax rate, so the figures in trade() do not come from
    // it.
    TestSupport::writeFile(m + "trade/setting.ini", "[all_bands]\ntrade=true\n");
    TestSupport::writeFile(m + "tradeno/setting.ini", "[all_bands]\ntrade=no\n");
    // Both changes are texts that can be read as floating-point values but are not finite. The
    // markup test expects each to count as 0.
    TestSupport::writeFile(m + "inf/setting.ini",
                           "[all_bands]\ntrade=false\nchange=inf\n[band_B]\nchange=nan\n");
    TestSupport::copyFixture("catalogue/V3VeskData/Products/Varlo Shutters/Prices/setting.ini",
                             m + "retail/setting.ini");
    TestSupport::copyFixture(
        "catalogue/V3VeskData/Products/Varlo Shutters/Extras/Prices/setting.ini",
        m + "Extras/Prices/setting.ini");
}

void TestPriceTables::cleanupTestCase()
{
    m_app.reset();
}

// Makes the item that a row describes through the application helper. It can return null, so
// callers check the result before using it.
VeskOrderItem* TestPriceTables::item(const QString& product, const QString& supplier,
                                     const QString& range, const QString& colour, int width,
                                     int drop)
{
    VeskOrderItem* item = m_app->fixtureItem(product, supplier, range, colour, width, drop);
    if (!item)
        return nullptr;
    return item;
}

void TestPriceTables::itemPrices_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("supplier");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("drop");
    QTest::addColumn<QString>("bandOverride");
    QTest::addColumn<QString>("vatRate"); // shared vat_rate, empty to keep the account's
    QTest::addColumn<bool>("exVat");
    QTest::addColumn<QString>("log"); // critical line expected, as a pattern
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QVariantMap>("calcMap");
    QTest::addColumn<QString>("warning"); // a warning the item must carry, or empty
    QTest::addColumn<bool>("noPrice"); // whether "No price for this width and drop" is there

    const QString v = "Varlo Shutters";
    const QString q = "Quillane";
    const QString r = "Roller Blind";
    // Fills the six columns that describe the item and returns the row, so that the caller can
    // stream the other nine. Values must follow the order of the addColumn calls above, since Qt
    // Test matches them by position and type.
    auto row = [&](const char* name, const QString& product, const QString& supplier,
                   const QString& range, const QString& colour, int w, int d) -> QTestData& {
        return QTest::newRow(name) << product << supplier << range << colour << w << d;
    };
    // The table price of 230 plus 10 percent gives 253.
    row("grid band A", v, q, "Hardwood", "Painted", 700, 1200)
        << ""
        << "" << false << "" << 253.0 << "253.00" << retail(230, 10, 0) << "" << false;
    // An empty map in the calcMap column means that the map is not checked, not that it must be
    // empty.
    row("grid band A, larger", v, q, "Hardwood", "Painted", 1200, 1500)
        << ""
        << "" << false << "" << 341.0 << "341.00" << QVariantMap() << "" << false;
    // The band change works on the price already raised: 100 * 1.1 = 110, less 5 percent is 104.5.
    // Adding both changes first would give 105.
    row("band change", v, q, "Hardwood", "Stained", 600, 1000)
        << ""
        << "" << false << "" << 104.5 << "104.50" << retail(100, 10, -5) << "" << false;
    // The range and colour lead to band A, but the override wins, so the change for band B
    // applies.
    row("override band", v, q, "Hardwood", "Painted", 600, 1000)
        << "B"
        << "" << false << "" << 104.5 << "104.50" << retail(100, 10, -5) << "" << false;
    // The missing column is logged as critical, yet the band is still found and the item priced.
    row("table without colour column", v, "Quillane Outlet", "Economy Vinyl", "White", 600, 1000)
        << ""
        << "" << false << "selectWhere. No such column: colour" << 104.5 << "104.50"
        << QVariantMap() << "" << false;
    row("rate per square metre", v, q, "Unfinished", "", 1000, 1000)
        << ""
        << "" << false << "" << 275.0 << "275.00" << QVariantMap() << "" << false;
    // A quarter of a square metre at the rate of the row above would come to 68.75, so the minimum
    // decides.
    row("minimum charge", v, q, "Unfinished", "", 500, 500)
        << ""
        << "" << false << "" << 150.0 << "150.00" << QVariantMap() << "" << false;
    row("trade", "Snugra Shutter", q, "Glass Door", "White", 500, 1000)
        << ""
        << "" << false << "" << 216.0 << "216.00" << trade(100, 20) << "" << false;
    // The text 0 sets a tax rate of zero. An empty text would leave the setting alone.
    row("trade without tax", "Snugra Shutter", q, "Glass Door", "White", 500, 1000)
        << ""
        << "0" << false << "" << 180.0 << "180.00" << trade(100, 0) << "" << false;
    // The next row shows 100 for two square metres, so half a square metre would come to 25 and is
    // lifted to the minimum of 30.
    row("roller minimum", r, q, "Plain", "Grey", 1000, 500)
        << ""
        << "" << false << "" << 30.0 << "30.00" << QVariantMap() << "" << false;
    row("roller", r, q, "Plain", "Grey", 2000, 1000)
        << ""
        << "" << false << "" << 100.0 << "100.00" << QVariantMap() << "" << false;
    // The price keeps its full value of 83.333... and only the shown text is cut to two decimals.
    row("roller without tax", r, q, "Plain", "Grey", 2000, 1000)
        << ""
        << "" << true << "" << 100.0 / 1.2 << "83.33" << QVariantMap() << "" << false;
    // The area is 2,500,000,000 square millimetres, more than a signed 32-bit integer can hold. At
    // 50 per square metre, 2500 square metres cost 125000.
    row("huge roller", r, q, "Plain", "Grey", 50000, 50000)
        << ""
        << "" << false << "" << 125000.0 << "125000.00" << QVariantMap() << "" << false;
    // A size outside the table leaves the price at 0 and the shown text empty. The warning names
    // the limit, and the general one about no price must not appear beside it.
    row("wider than the table", v, q, "Hardwood", "Painted", 2500, 1000)
        << ""
        << "" << false << "" << 0.0 << "" << QVariantMap()
        << "Width is greater than maximum in price band (2400mm)." << false;
    row("higher than the table", v, q, "Hardwood", "Painted", 1000, 3100)
        << ""
        << "" << false << "" << 0.0 << "" << QVariantMap()
        << "Drop is greater than maximum in price band (3000mm)." << false;
    row("no price tables", "Panel Blinds", q, "Panel Track", "", 1000, 1000)
        << ""
        << "" << false << "^Failed to open csv file: " << 0.0 << "" << QVariantMap() << kNoPrice
        << true;
    // Without a band the lookup logs a failure and the price is 0, but the general warning about
    // no price is not given.
    row("no band", v, q, "Walnut", "Painted", 1000, 1000)
        << ""
        << "" << false << "^selectWhere failed " << 0.0 << "" << QVariantMap() << "" << false;
    row("hostile band from the range table", v, "Hostile", "Evil", "", 700, 1000)
        << ""
        << "" << false << "" << 0.0 << "" << QVariantMap() << kNoPrice << true;
    // This path would lead back to the product's own table for band A. It must give no price even
    // so, because a band is a plain name and not a path.
    row("hostile override", v, q, "Hardwood", "Painted", 700, 1000)
        << "../Prices/A"
        << "" << false << "" << 0.0 << "" << QVariantMap() << kNoPrice << true;
    row("hostile product", "../outside", q, "Hardwood", "Painted", 700, 1000)
        << "A"
        << "" << false << "" << 0.0 << "" << QVariantMap() << kNoPrice << true;
}

void TestPriceTables::itemPrices()
{
    QFETCH(QString, product);
    QFETCH(QString, supplier);
    QFETCH(QString, range);
    QFETCH(QString, colour);
    QFETCH(int, width);
    QFETCH(int, drop);
    QFETCH(QString, bandOverride);
    QFETCH(QString, vatRate);
    QFETCH(bool, exVat);
    QFETCH(QString, log);
    QFETCH(double, price);
    QFETCH(QString, shown);
    QFETCH(QVariantMap, calcMap);
    QFETCH(QString, warning);
    QFETCH(bool, noPrice);

    // Has to be set before the item is priced, as the rate is read from the shared settings during
    // the calculation.
    if (!vatRate.isEmpty())
        Utils::iniSettings->setValue("vat_rate", vatRate);
    VeskOrderItem* it = item(product, supplier, range, colour, width, drop);
    QVERIFY(it);
    VeskOrder& order = m_app->order();
    it->set_bl_bandOverride(bandOverride);
    order.set_exVat(exVat);
    // Must come before the pricing call that logs. It also acts as a check, since Qt Test fails a
    // test whose expected message never arrives.
    if (!log.isEmpty())
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(log));

    order.processOrderItem(true);

    QVERIFY2(qFuzzyCompare(1 + it->item_price(), 1 + price),
             qPrintable(QString::number(it->item_price())));
    QCOMPARE(order.blindprice(), shown);
    if (!calcMap.isEmpty())
        QVERIFY2(sameMap(it->calcMap(), calcMap), qPrintable(describe(it->calcMap())));
    // Roller blinds leave the calculation map empty. The maps in their rows are empty too, which
    // the check above skips, so it is tested here.
    if (product == "Roller Blind")
        QVERIFY(it->calcMap().isEmpty());
    if (!warning.isEmpty())
        QVERIFY2(it->m_warnings.contains(warning), qPrintable(it->m_warnings.join('|')));
    // Checked in both directions, so rows that do get a price also prove that the warning is
    // absent.
    QCOMPARE(it->m_warnings.contains(kNoPrice), noPrice);
    // Rows with an empty vatRate rely on this value being back in place.
    Utils::iniSettings->setValue("vat_rate", 20);
}

void TestPriceTables::tables_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("drop");
    QTest::addColumn<bool>("exVat");
    QTest::addColumn<QString>("group");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("rate"); // -1: the rate place is left alone
    QTest::addColumn<QStringList>("warnings");

    const QStringList none;
    // Sizes between two steps go up to the next one: 700 reads the 800 column and 1200 the 1500
    // row, which gives 120.
    QTest::newRow("next width and drop up")
        << "grid" << 700 << 1200 << false << "" << 120.0 << -1.0 << none;
    QTest::newRow("first cell") << "grid" << 600 << 1000 << false << "" << 10.0 << -1.0 << none;
    // Table prices include tax, so leaving it out divides by 1.2: 120 becomes 100.
    QTest::newRow("without tax") << "grid" << 700 << 1200 << true << "" << 100.0 << -1.0 << none;
    QTest::newRow("wider than the grid")
        << "grid" << 1200 << 1000 << false << "" << 0.0 << -1.0
        << QStringList({"Width is greater than maximum in price band (1000mm)."});
    QTest::newRow("higher than the grid")
        << "grid" << 600 << 1600 << false << "" << 0.0 << -1.0
        << QStringList({"Drop is greater than maximum in price band (1500mm)."});
    // With several widths but only one row, the drop is not limited, so 9000 still reads the row
    // for 1000.
    QTest::newRow("single row prices every drop")
        << "single" << 700 << 9000 << false << "" << 20.0 << -1.0 << none;
    // 799.6 counts as 800, so a width of 800 still fits the first column and costs 5. Unrounded,
    // it would move on to the next column and cost 6.
    QTest::newRow("header cells are rounded")
        << "rounded" << 800 << 1000 << false << "" << 5.0 << -1.0 << none;
    // The 5000 stands in the label cell. If it counted as a width, 4000 would fit, and the warning
    // would not name 800 as the limit.
    QTest::newRow("numeric label is not a width")
        << "label" << 4000 << 1000 << false << "" << 0.0 << -1.0
        << QStringList({"Width is greater than maximum in price band (800mm)."});
    QTest::newRow("no width column")
        << "onecolumn" << 600 << 1000 << false << "" << 0.0 << -1.0 << none;
    // One square metre at a rate of 7 costs 7, and the rate is also written to the rate place,
    // which the grid rows leave at -1.
    QTest::newRow("one width, one row is a rate")
        << "twowidths" << 1000 << 1000 << false << "" << 7.0 << 7.0 << none;
    QTest::newRow("empty cell") << "cells" << 600 << 1000 << false << "" << 0.0 << -1.0 << none;
    QTest::newRow("nan cell") << "cells" << 800 << 1000 << false << "" << 0.0 << -1.0 << none;
    QTest::newRow("inf cell") << "cells" << 1000 << 1000 << false << "" << 0.0 << -1.0 << none;
    // Half a square metre at 50 comes to 25, so the minimum of 30 applies. The rate place still
    // receives the rate itself.
    QTest::newRow("rate under minimum")
        << "rate" << 1000 << 500 << false << "" << 30.0 << 50.0 << none;
    QTest::newRow("rate") << "rate" << 2000 << 1000 << false << "" << 100.0 << 50.0 << none;
    QTest::newRow("rate without tax")
        << "rate" << 2000 << 1000 << true << "" << 100.0 / 1.2 << 50.0 << none;
    // The minimum is charged in full even without tax: it stays at 30 and is not divided by 1.2.
    QTest::newRow("minimum without tax")
        << "rate" << 1000 << 500 << true << "" << 30.0 << 50.0 << none;
    QTest::newRow("rate of sizes past 32 bits")
        << "rate" << 50000 << 50000 << false << "" << 125000.0 << 50.0 << none;
    // The rate place becomes 0 here and not -1, so the table was still recognised as a rate.
    QTest::newRow("rate that is not a number")
        << "badrate" << 1000 << 1000 << false << "" << 0.0 << 0.0 << none;
    // The group Catch has its own section with a change of 20, but a rate takes the 10 from
    // all_bands: 100 * 1.1 = 110, not 120.
    QTest::newRow("rate always uses all_bands")
        << "Extras/Prices/rate" << 1000 << 1000 << false << "Catch" << 110.0 << 100.0 << none;
}

void TestPriceTables::tables()
{
    QFETCH(QString, table);
    QFETCH(int, width);
    QFETCH(int, drop);
    QFETCH(bool, exVat);
    QFETCH(QString, group);
    QFETCH(double, price);
    QFETCH(double, rate);
    QFETCH(QStringList, warnings);

    VeskOrderItem* it = item("Varlo Shutters", "Quillane", "Hardwood", "Painted", width, drop);
    QVERIFY(it);
    // Drops warnings the item may already carry, so that the list compared below holds only what
    // the table reader adds.
    it->m_warnings.clear();
    m_app->order().set_exVat(exVat);
    QMap<QString, QVariant> map;
    // The reader writes through this pointer only when the table is a rate, so a remaining -1
    // means that it was read as a grid.
    double ratePlace = -1;
    QString groupName = group;
    // The path is given without the csv ending. A table name with a slash already includes its
    // file name, the others get G.
    const QString path =
        Utils::dataFolder + "/tables/" + table + (table.contains('/') ? QString() : QString("/G"));
    const double result = PricingTestAccess::priceFromCsv(
        m_app->order(), path, width, drop, map, &ratePlace, group.isEmpty() ? nullptr : &groupName);
    QVERIFY2(qFuzzyCompare(1 + result, 1 + price), qPrintable(QString::number(result)));
    QCOMPARE(ratePlace, rate);
    QCOMPARE(it->m_warnings, warnings);
}

void TestPriceTables::markup_data()
{
    QTest::addColumn<QString>("folder"); // under the markup folder; "-" for one without settings
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("bandOverride");
    QTest::addColumn<QString>("vatRate");
    QTest::addColumn<QVariantMap>("before");
    QTest::addColumn<double>("price");
    QTest::addColumn<QVariantMap>("after");

    // A key that the markup does not deal with. It must come through unchanged, with or without a
    // settings file.
    const QVariantMap kept{{"custDiscPcnt", 5.0}};
    QTest::newRow("no settings file") << "-"
                                      << ""
                                      << "A"
                                      << ""
                                      << "20" << kept << 100.0 << kept;
    QTest::newRow("trade") << "trade"
                           << ""
                           << "A"
                           << ""
                           << "20" << kept << 216.0 << merged(trade(100, 20), kept);
    QTest::newRow("trade without tax") << "trade"
                                       << ""
                                       << "A"
                                       << ""
                                       << "0" << QVariantMap() << 180.0 << trade(100, 0);
    QTest::newRow("trade=no still reads as trade")
        << "tradeno"
        << ""
        << "A"
        << ""
        << "20" << QVariantMap() << 216.0 << trade(100, 20);
    // The map starts with a tradePrice left from an earlier trade calculation. The retail result
    // must not contain it any more.
    QTest::newRow("retail with band change")
        << "retail"
        << ""
        << "B"
        << ""
        << "20" << QVariantMap{{"tradePrice", 7.0}} << 104.5 << retail(100, 10, -5);
    QTest::newRow("override band's group") << "retail"
                                           << ""
                                           << "A"
                                           << "B"
                                           << "20" << QVariantMap() << 104.5 << retail(100, 10, -5);
    // Without a band there is no section to read a band change from, so the 3 already in the map
    // stays and is applied: 100 * 1.1 * 1.03 = 113.3.
    QTest::newRow("empty band keeps the old band change")
        << "retail"
        << ""
        << ""
        << ""
        << "20" << QVariantMap{{"bandChange", 3.0}} << 100 * 1.1 * 1.03 << retail(100, 10, 3);
    // Option prices start from 50 in this test, and the group's own section raises them by 20
    // percent to 60.
    QTest::newRow("option group section") << "Extras/Prices"
                                          << "Build Out"
                                          << "A"
                                          << ""
                                          << "20" << QVariantMap() << 60.0 << retail(50, 20, 0);
    // Without a group name no section applies, so allChange is 0 and the price stays as it was.
    QTest::newRow("option without group name") << "Extras/Prices"
                                               << ""
                                               << "A"
                                               << ""
                                               << "20" << QVariantMap() << 50.0 << retail(50, 0, 0);
    QTest::newRow("option group without section")
        << "Extras/Prices"
        << "Tilt Bar"
        << "A"
        << ""
        << "20" << QVariantMap() << 50.0 << retail(50, 0, 0);
    QTest::newRow("changes that are not numbers")
        << "inf"
        << ""
        << "B"
        << ""
        << "20" << QVariantMap() << 100.0 << retail(100, 0, 0);
}

void TestPriceTables::markup()
{
    QFETCH(QString, folder);
    QFETCH(QString, group);
    QFETCH(QString, band);
    QFETCH(QString, bandOverride);
    QFETCH(QString, vatRate);
    QFETCH(QVariantMap, before);
    QFETCH(double, price);
    QFETCH(QVariantMap, after);

    VeskOrderItem* it = item("Varlo Shutters", "Quillane", "Hardwood", "Painted", 700, 1200);
    QVERIFY(it);
    // Replaces the band that came with the item, so each row decides alone which band section is
    // looked up.
    it->set_bl_band(band);
    it->set_bl_bandOverride(bandOverride);
    Utils::iniSettings->setValue("vat_rate", vatRate);
    const double table = folder.startsWith("Extras") ? 50.0 : 100.0;
    // The folder none is never created, which gives the case without settings. X stands for a
    // table that is not there either: only the folder matters, as the table price is passed in
    // directly.
    const QString path = Utils::dataFolder + "/markup/" + (folder == "-" ? "none" : folder) + "/X";
    QString groupName = group;
    // A copy, because applyMarkup reads old values from the map and changes it in place.
    QMap<QString, QVariant> map = before;
    const double result = PricingTestAccess::applyMarkup(m_app->order(), table, path, map,
                                                         group.isEmpty() ? nullptr : &groupName);
    QVERIFY2(qFuzzyCompare(1 + result, 1 + price), qPrintable(QString::number(result)));
    QVERIFY2(sameMap(map, after), qPrintable(describe(map)));
    Utils::iniSettings->setValue("vat_rate", 20);
}

void TestPriceTables::typedPrice_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("price");
    QTest::newRow("sum") << "100+20" << true << 120.0;
    // Results are rounded to two decimals before they become the price: 3.333... gives 3.33 and,
    // in the next row, 0.666... gives 0.67.
    QTest::newRow("thirds round down") << "10/3" << true << 3.33;
    QTest::newRow("thirds round up") << "2/3" << true << 0.67;
    QTest::newRow("half a penny up") << "12.345" << true << 12.35;
    QTest::newRow("under half a penny") << "12.344" << true << 12.34;
    // Rounds to 0 and is still accepted, so the item counts as priced by hand with a price of 0.
    QTest::newRow("below a tenth of a penny") << "0.0004" << true << 0.0;
    // Rejected texts leave the table price of 253 in place.
    QTest::newRow("text") << "abc" << false << 253.0;
    QTest::newRow("division by zero") << "1/0" << false << 253.0;
    // Too large for a double, so there is no finite value to accept.
    QTest::newRow("out of range") << "1e400" << false << 253.0;
    QTest::newRow("negative") << "-5" << false << 253.0;
}

void TestPriceTables::typedPrice()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(double, price);

    // An accepted price is written to the order file, so each row starts from a fresh copy.
    PricingTest::copyOrder("240305-1FX-3");
    QVERIFY(m_app->load("240305-1FX-3"));
    VeskOrder& order = m_app->order();
    VeskOrderItem* it = m_app->item(0);
    order.setCurrentOrderItem(it);
    order.processOrderItem(true);
    QCOMPARE(order.blindprice(), QString("253.00"));
    // Taken after the first pricing, so that a later difference can only come from the typed
    // price.
    const QByteArray file = TestSupport::readFile(PricingTest::orderPath("240305-1FX-3"));

    QSignalSpy priceSpy(it, &VeskOrderItem::item_priceChanged);
    QSignalSpy manualSpy(it, &VeskOrderItem::manualPriceChanged);
    QSignalSpy overrideSpy(it, &VeskOrderItem::bl_bandOverrideChanged);
    QSignalSpy changedSpy(&order, &VeskOrder::changedChanged);
    order.manualBlindPrice(typed);

    QVERIFY2(qFuzzyCompare(1 + it->item_price(), 1 + price),
             qPrintable(QString::number(it->item_price())));
    // A rejected text must have no effect at all: no signal is sent and the file stays the same
    // byte for byte.
    if (!accepted) {
        QVERIFY(!it->manualPrice());
        QCOMPARE(priceSpy.count() + manualSpy.count() + overrideSpy.count() + changedSpy.count(),
                 0);
        QCOMPARE(TestSupport::readFile(PricingTest::orderPath("240305-1FX-3")), file);
        return;
    }
    QVERIFY(it->manualPrice());
    // A single space in the override marks a price typed by hand. The band found in the range
    // table stays on the item.
    QCOMPARE(it->bl_bandOverride(), QString(" "));
    QCOMPARE(it->bl_band(), QString("A"));
    // A price of 0 is shown as an empty field, not as 0.00.
    QCOMPARE(order.blindprice(), price > 0 ? QString::number(price, 'f', 2) : QString());
    // The order is saved as part of accepting the price, so nothing is left unsaved. The file is
    // read next to prove it.
    QVERIFY(!order.changed());
    const QJsonObject saved =
        QJsonDocument::fromJson(TestSupport::readFile(PricingTest::orderPath("240305-1FX-3")))
            .object()
            .value("items")
            .toArray()
            .at(0)
            .toObject();
    QCOMPARE(saved.value("item_price").toString(), QString::number(price, 'f', 2));
    QVERIFY(saved.value("man_price").toBool());

    // Clearing the field goes back to the table price.
    order.manualBlindPrice("");
    QVERIFY(!it->manualPrice());
    // The space has to go as well, or the override would still mark the price as typed by hand.
    QCOMPARE(it->bl_bandOverride(), QString());
    QCOMPARE(order.blindprice(), QString("253.00"));
}

void TestPriceTables::typedPriceKeepsShownValue_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("exVat");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("price");
    // The field shows 12.40 at this point. The text 12 is only the beginning of that and not the
    // same, so it counts as a new price.
    QTest::newRow("two-digit text is evaluated") << 0 << false << "12.4"
                                                 << "12" << 12.0;
    QTest::newRow("shown price keeps the value") << 0 << false << "12.4"
                                                 << "12.40" << 12.4;
    // The field shows 83.33 for a price of 83.333.... Typing exactly what is shown must keep the
    // full value, otherwise confirming the field without a change would lose the rest of the
    // decimals.
    QTest::newRow("shown ex-tax price keeps the value") << 2 << true << ""
                                                        << "83.33" << 100.0 / 1.2;
    QTest::newRow("other ex-tax price is evaluated") << 2 << true << ""
                                                     << "83" << 83.0;
}

void TestPriceTables::typedPriceKeepsShownValue()
{
    QFETCH(int, row);
    QFETCH(bool, exVat);
    QFETCH(QString, first);
    QFETCH(QString, typed);
    QFETCH(double, price);

    PricingTest::copyOrder("240305-1FX-3");
    QVERIFY(m_app->load("240305-1FX-3"));
    VeskOrder& order = m_app->order();
    // Set before pricing, because the tax is taken off while the table price is worked out.
    order.set_exVat(exVat);
    VeskOrderItem* it = m_app->item(row);
    order.setCurrentOrderItem(it);
    order.processOrderItem(true);
    // With an empty first text the price from the table stays, so the second text is compared with
    // that.
    if (!first.isEmpty())
        order.manualBlindPrice(first);
    order.manualBlindPrice(typed);
    QVERIFY(it->manualPrice());
    QVERIFY2(qFuzzyCompare(1 + it->item_price(), 1 + price),
             qPrintable(QString::number(it->item_price())));
}

// Pricing again after a typed price looks up the band but must leave the 99 alone, where the table
// would give 253.
void TestPriceTables::handPricedItemKeepsBand()
{
    PricingTest::copyOrder("240305-1FX-3");
    QVERIFY(m_app->load("240305-1FX-3"));
    VeskOrder& order = m_app->order();
    VeskOrderItem* it = m_app->item(0);
    order.setCurrentOrderItem(it);
    order.processOrderItem(true);
    order.manualBlindPrice("99");
    order.processOrderItem(true);
    QCOMPARE(it->bl_band(), QString("A"));
    QCOMPARE(it->item_price(), 99.0);
    QCOMPARE(order.blindprice(), QString("99.00"));
}

void TestPriceTables::fixPrices()
{
    PricingTest::copyOrder("240305-1FX-3");
    QVERIFY(m_app->load("240305-1FX-3"));
    // Turns the prices of all three items into prices held by hand, not just that of the current
    // item.
    m_app->order().fixPrices();
    for (int i = 0; i < 3; ++i)
        QVERIFY(m_app->item(i)->manualPrice());
}

QTEST_MAIN(TestPriceTables)
#include "tst_price_tables.moc"
