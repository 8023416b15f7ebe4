// Option prices by pricing method, rear covers, option totals and the screen-only groups.
#include "pricingtest.h"

#include "foundation/appsettings.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/optiongroup.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using PricingTest::App;

// Prices single options on real order items and checks three results: the text price on the
// OptionGroup, the item's extras_price() and, in several tests, the order's blindpriceex(). One
// App lives for the whole run, initTestCase() adds extra option tables to its catalogue, and
// init() clears the two settings before every data row. Each test gets its item from item() or
// hardwood(), sets data, tax mode or quantities, and then chooses the option, since the choice
// triggers the pricing. Expected sums build on a bare 800 by 1500 hardwood shutter at 253.00.
class TestExtrasPricing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void optionPrices_data();
    void optionPrices();
    void invalidCosts_data();
    void invalidCosts();
    void twoPartOption();
    void buildOutQuantity_data();
    void buildOutQuantity();
    void percentOfTypedPrice_data();
    void percentOfTypedPrice();
    void incWidth_data();
    void incWidth();
    void quantityThroughSelection_data();
    void quantityThroughSelection();
    void screenOnlyGroups();
    void manualOptionPrice();

private:
    // The blank fixture order's item, configured and processed as the capture screen leaves it.
    VeskOrderItem* item(const QString& product, const QString& range, const QString& colour,
                        int width, int drop);
    // The default size matters to the expected figures: 800 by 1500 gives a base price of 253.00,
    // a perimeter of 4.6 m and an area of 1.2 square metres.
    VeskOrderItem* hardwood(int width = 800, int drop = 1500)
    {
        return item("Varlo Shutters", "Hardwood", "Painted", width, drop);
    }
    // Shared by all tests, so catalogue files written by one test stay visible to the next until
    // they are removed.
    std::unique_ptr<App> m_app;
};

void TestExtrasPricing::initTestCase()
{
    m_app = std::make_unique<App>();
    const QString varlo = PricingTest::productDir("Varlo Shutters");
    // Screen-only groups: one required without a default, one whose default has a price.
    QFile::remove(varlo + "/Extras/_info.csv");
    // Read from the fixture directory, not from the App's own catalogue, where the file has just
    // been removed. The replacement turns the third cell to Yes, which is what makes the group
    // required in screenOnlyGroups().
    QByteArray info = TestSupport::readFile(
        TestSupport::fixture("catalogue/V3VeskData/Products/Varlo Shutters/Extras/_info.csv"));
    info.replace("Frame Style Cafe-,No,No,", "Frame Style Cafe-,No,Yes,");
    TestSupport::writeFile(varlo + "/Extras/_info.csv", info);
    // The single row becomes the group's default and costs 25, so a price leaking out of a
    // screen-only group would show up as non-zero extras.
    TestSupport::writeFile(varlo + "/Extras/Frame Application Cafe-.csv",
                           "Extra,Code,Pricing A,Cost A\nInside Recess,+FAI,Fixed,25\n");
    // Abc, Nan and Escape serve invalidCosts(), where the cost cell is bad. Unknown and Half serve
    // optionPrices(), where the pricing cell is unusable although the cost of 5 is a valid number.
    TestSupport::writeFile(varlo + "/Extras/Odd.csv",
                           "Extra,Code,Pricing A,Cost A,Pricing B,Cost B\n"
                           "Abc,OA,Fixed,abc\n"
                           "Nan,ON,Width,nan\n"
                           "Escape,OE,Price Table,../x\n"
                           "Unknown,OU,Per Unit,5\n"
                           "Half,OH,,5\n");
    // A decoy table that an escaping cost cell would reach.
    TestSupport::writeFile(varlo + "/Extras/x.csv", "Drop/Width,1000\n1500,999\n");
}

void TestExtrasPricing::cleanupTestCase()
{
    m_app.reset();
}

// QtTest runs this before each data row, not just once per test, so a tax rate or incExtras_b
// value set by one row cannot change the prices of the next.
void TestExtrasPricing::init()
{
    Utils::localSettings->remove("incExtras_b");
    Utils::localSettings->remove("vr_d");
}

// Loads the options before processing, so that the groups exist when the item is first priced. A
// null is handed back rather than checked here because QVERIFY returns without a value and works
// only in void functions; callers verify the pointer.
VeskOrderItem* TestExtrasPricing::item(const QString& product, const QString& range,
                                       const QString& colour, int width, int drop)
{
    VeskOrderItem* it = m_app->fixtureItem(product, "Quillane", range, colour, width, drop);
    if (!it)
        return nullptr;
    VeskOrder& order = m_app->order();
    order.loadOptions();
    order.processOrderItem(true);
    return it;
}

void TestExtrasPricing::optionPrices_data()
{
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("buildOut"); // description of Build Out, empty to keep the default
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QString>("inlineTable"); // Extras/Prices/catches.csv for this row
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("price");
    QTest::addColumn<double>("extras");

    const QVariantMap none;
    const QVariantMap sides{{"CustomBuildout", "L:25mm R:25mm T:  B: "}};
    // The figures of the first four rows fit a rate times the size: 60.00 is 40 per metre over the
    // 1.5 m drop, 32.00 is 40 per metre over the 0.8 m width, and 120.00 is 100 per square metre
    // over 1.2.
    QTest::newRow("height") << "Painted"
                            << "" << none << ""
                            << "Astragal"
                            << "Flat"
                            << "60.00" << 60.0;
    QTest::newRow("drop") << "Painted"
                          << "" << none << ""
                          << "Astragal"
                          << "T-Astragal"
                          << "60.00" << 60.0;
    QTest::newRow("width") << "Painted"
                           << "" << none << ""
                           << "Tilt Bar"
                           << "Hidden"
                           << "32.00" << 32.0;
    QTest::newRow("area") << "Painted"
                          << "" << none << ""
                          << "Colour"
                          << "Custom Match"
                          << "120.00" << 120.0;
    // 46.00 fits 10 per metre round the whole 4.6 m perimeter.
    QTest::newRow("rear covers, no build-out") << "Painted"
                                               << "" << none << ""
                                               << "RearCovers"
                                               << "RearCovers"
                                               << "46.00" << 46.0;
    // With all sides built out the covers have no price of their own. The extras come from Build
    // Out: 12 times 4.6 m is 55.2, times 1.2 is 66.24.
    QTest::newRow("rear covers, all sides built out") << "Painted"
                                                      << "All Sides 25mm" << none << ""
                                                      << "RearCovers"
                                                      << "RearCovers"
                                                      << "" << 55.2 * 1.2;
    // Only top and bottom are left to cover, 2 times 0.8 m at 10 per metre, hence 16.00. The other
    // 120 is Build Out at 60 for each of the two sides with a size.
    QTest::newRow("rear covers, custom left and right") << "Painted"
                                                        << "Custom" << sides << ""
                                                        << "RearCovers"
                                                        << "RearCovers"
                                                        << "16.00" << 16.0 + 120;
    // Repeated entries count separately for Build Out, 4 times 60, yet must not push the cover
    // price below what remains: 8.00 is a single 0.8 m side.
    QTest::newRow("rear covers, a side named twice")
        << "Painted"
        << "Custom" << QVariantMap{{"CustomBuildout", "L:1mm L:2mm L:3mm T:4mm"}} << ""
        << "RearCovers"
        << "RearCovers"
        << "8.00" << 8.0 + 60 * 4;
    QTest::newRow("price table by band") << "Painted"
                                         << "" << none << ""
                                         << "Catch"
                                         << "Magnetic"
                                         << "12.00" << 12.0;
    QTest::newRow("price table, band B") << "Stained"
                                         << "" << none << ""
                                         << "Catch"
                                         << "Magnetic"
                                         << "10.80" << 10.8;
    // The 800 width falls under the 1000 column and the 1500 drop on the 1500 row, giving 20; the
    // expected 24.00 is that cell times 1.2.
    QTest::newRow("price table without band")
        << "Painted"
        << "" << none << "Drop/Width,1000,2400\n1000,5,6\n1500,20,21\n"
        << "Catch"
        << "Magnetic"
        << "24.00" << 24.0;
    QTest::newRow("unknown method word") << "Painted"
                                         << "" << none << ""
                                         << "Hinge Colour"
                                         << "Antique Brass"
                                         << "" << 0.0;
    QTest::newRow("no pricing cell") << "Painted"
                                     << "" << none << ""
                                     << "Odd"
                                     << "Half"
                                     << "" << 0.0;
    QTest::newRow("method word not in the table") << "Painted"
                                                  << "" << none << ""
                                                  << "Odd"
                                                  << "Unknown"
                                                  << "" << 0.0;
    // A description with no row in the table is still kept on the group; it merely ends up with an
    // empty price and adds nothing.
    QTest::newRow("description not in the table") << "Painted"
                                                  << "" << none << ""
                                                  << "Catch"
                                                  << "Gold"
                                                  << "" << 0.0;
}

void TestExtrasPricing::optionPrices()
{
    QFETCH(QString, colour);
    QFETCH(QString, buildOut);
    QFETCH(QVariantMap, data);
    QFETCH(QString, inlineTable);
    QFETCH(QString, group);
    QFETCH(QString, description);
    QFETCH(QString, price);
    QFETCH(double, extras);

    const QString catches =
        PricingTest::productDir("Varlo Shutters") + "/Extras/Prices/catches.csv";
    // Has to be on disk before the item is created and its options are priced.
    if (!inlineTable.isEmpty())
        QVERIFY(TestSupport::writeFile(catches, inlineTable.toUtf8()));
    VeskOrderItem* it = item("Varlo Shutters", "Hardwood", colour, 800, 1500);
    QVERIFY(it);
    VeskOrder& order = m_app->order();
    it->set_dataMap(data);
    // Build Out goes first because the price of RearCovers depends on which sides are built out.
    if (!buildOut.isEmpty())
        order.optionSelected("Build Out", buildOut, -1);
    order.optionSelected(group, description, -1);
    // Removed ahead of the comparisons, since a failing QCOMPARE leaves the function at once and
    // the table would then change the Catch price in later rows.
    QFile::remove(catches);

    const OptionGroup* og = it->getOptionGroup(group);
    QVERIFY(og);
    QCOMPARE(og->price(), price);
    QCOMPARE(og->description(), description);
    // qFuzzyCompare uses a relative tolerance, which shrinks to nothing at 0.0, the expected
    // extras of several rows. Adding 1 to both sides keeps the comparison usable there.
    QVERIFY2(qFuzzyCompare(1 + it->extras_price(), 1 + extras),
             qPrintable(QString::number(it->extras_price())));
}

void TestExtrasPricing::invalidCosts_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("warning");
    QTest::newRow("fixed abc") << "Abc"
                               << "Extras: has invalid price: abc";
    QTest::newRow("width nan") << "Nan"
                               << "Extras: has invalid price: nan";
    // Seen from Extras/Prices, the cell ../x leads to the decoy in Extras, whose 1000 by 1500 cell
    // holds 999. An empty price proves it was not used, and no warning is expected.
    QTest::newRow("price table outside") << "Escape"
                                         << "";
}

// A bad cost must leave the price empty and the extras at zero, so blindpriceex() stays at the
// bare 253.00. Each ignoreMessage() call covers one message and fails the test if that message
// never arrives, so the pair also checks that the warning comes at least twice.
void TestExtrasPricing::invalidCosts()
{
    QFETCH(QString, description);
    QFETCH(QString, warning);
    VeskOrderItem* it = hardwood();
    QVERIFY(it);
    // Once when chosen, once more when the item is processed.
    if (!warning.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    }
    m_app->order().optionSelected("Odd", description, -1);
    QCOMPARE(it->getOptionGroup("Odd")->price(), QString());
    QCOMPARE(it->extras_price(), 0.0);
    QCOMPARE(m_app->order().blindpriceex(), QString("253.00"));
}

// The choice adds its 56.80 to the base of 253.00, giving 309.80. The calculation map must hold
// the trade flag alone, so a further key would fail the comparison.
void TestExtrasPricing::twoPartOption()
{
    VeskOrderItem* it = hardwood();
    QVERIFY(it);
    m_app->order().optionSelected("Frame Style", "Zidi Multi L", -1);
    const OptionGroup* og = it->getOptionGroup("Frame Style");
    QCOMPARE(og->price(), QString("56.80"));
    QCOMPARE(og->optsCalcMap(), (QVariantMap{{"trade", false}}));
    QCOMPARE(m_app->order().blindpriceex(), QString("309.80"));
}

// The price is per side and the quantity counts the sides: 2 times 60.00 is 120. Without tax at 20
// percent, 60 / 1.2 gives 50.00 a side and 100 in total.
void TestExtrasPricing::buildOutQuantity_data()
{
    QTest::addColumn<bool>("exVat");
    QTest::addColumn<QString>("price");
    QTest::addColumn<double>("extras");
    QTest::newRow("with tax") << false << "60.00" << 120.0;
    QTest::newRow("ex tax") << true << "50.00" << 100.0;
}

void TestExtrasPricing::buildOutQuantity()
{
    QFETCH(bool, exVat);
    QFETCH(QString, price);
    QFETCH(double, extras);
    Utils::localSettings->setValue("vr_d", 20);
    VeskOrderItem* it = hardwood();
    QVERIFY(it);
    // Set before the choice because the quantity is counted from this text. Only L and R carry a
    // size, so the empty T and B entries do not count and multiple() becomes 2.
    it->set_dataMap({{"CustomBuildout", "L:25mm R:25mm T:  B: "}});
    m_app->order().set_exVat(exVat);
    m_app->order().optionSelected("Build Out", "Custom", -1);
    const OptionGroup* og = it->getOptionGroup("Build Out");
    QCOMPARE(og->price(), price);
    QCOMPARE(og->multiple(), 2);
    QVERIFY(qFuzzyCompare(it->extras_price(), extras));
}

void TestExtrasPricing::percentOfTypedPrice_data()
{
    QTest::addColumn<bool>("exVat");
    QTest::newRow("with tax") << false;
    QTest::newRow("ex tax") << true;
}

// The percentage is taken from the typed price, 10 percent of 250 being 25.00. Both tax modes
// expect the same figures, so neither the typed price nor the option may be converted.
void TestExtrasPricing::percentOfTypedPrice()
{
    QFETCH(bool, exVat);
    VeskOrderItem* it = hardwood();
    QVERIFY(it);
    VeskOrder& order = m_app->order();
    order.set_exVat(exVat);
    // Typed before the option is chosen, so that the percentage already has 250 to work from.
    order.manualBlindPrice("250");
    order.optionSelected("TierPremium", "10pcnt", -1);
    const OptionGroup* og = it->getOptionGroup("TierPremium");
    QCOMPARE(og->price(), QString("25.00"));
    QCOMPARE(og->optsCalcMap(), it->calcMap());
    QCOMPARE(order.blindpriceex(), QString("275.00"));
}

void TestExtrasPricing::incWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("drop");
    QTest::addColumn<bool>("exVat");
    QTest::addColumn<QString>("price");
    QTest::newRow("1000x1000") << 1000 << 1000 << false << "10.50";
    QTest::newRow("under the minimum charge") << 400 << 500 << false << "";
    // 10.50 / 1.2 is 8.75, using the rate of 20 set in the test.
    QTest::newRow("ex tax") << 1000 << 1000 << true << "8.75";
}

void TestExtrasPricing::incWidth()
{
    QFETCH(int, width);
    QFETCH(int, drop);
    QFETCH(bool, exVat);
    QFETCH(QString, price);
    Utils::localSettings->setValue("vr_d", 20);
    VeskOrderItem* it = item("Roller Blind", "Plain", "Grey", width, drop);
    QVERIFY(it);
    VeskOrder& order = m_app->order();
    order.set_exVat(exVat);
    order.optionSelected("Overlap", "50mm each side", -1);
    QCOMPARE(it->getOptionGroup("Overlap")->price(), price);
    // Guards the small blind, whose option price is empty: the extra width must not turn into a
    // negative amount.
    QVERIFY(it->extras_price() >= 0);
}

void TestExtrasPricing::quantityThroughSelection_data()
{
    QTest::addColumn<bool>("incExtras");
    QTest::addColumn<QVariant>("discount");
    QTest::newRow("extras included") << true << QVariant();
    // The quantity and extras are the same in both rows; leaving extras out of the retail price
    // shows only as a custDiscPcnt of 100. In the first row the key is absent, which value()
    // reports as an invalid QVariant.
    QTest::newRow("extras left out of the retail price") << false << QVariant(100);
}

// The group's price passes through two values during one selection: first the total for the
// quantity, 3 times 12.50, then the unit price that stays. extras_price() keeps the total, so
// multiplying the final price by the quantity must happen once only.
void TestExtrasPricing::quantityThroughSelection()
{
    QFETCH(bool, incExtras);
    QFETCH(QVariant, discount);
    Utils::localSettings->setValue("incExtras_b", incExtras);
    VeskOrderItem* it = hardwood();
    QVERIFY(it);
    OptionGroup* posts = it->getOptionGroup("TPosts");
    posts->set_multiple(3);
    // Created after the quantity is set and before the choice, so that the first recorded signal
    // is the 37.50 of the selection itself.
    QSignalSpy prices(posts, &OptionGroup::priceChanged);
    m_app->order().optionSelected("TPosts", "TPosts", -1);
    QVERIFY(prices.size() >= 2);
    QCOMPARE(prices.first().at(0).toString(), QString("37.50"));
    QCOMPARE(posts->price(), QString("12.50"));
    QCOMPARE(it->extras_price(), 37.5);
    QCOMPARE(posts->optsCalcMap().value("custDiscPcnt"), discount);
}

// Groups ending in "Cafe-" load like others, including the required flag and the default choice,
// but stay out of processing: the empty required group raises no warning, and the default costing
// 25 gets no price and adds no extras.
void TestExtrasPricing::screenOnlyGroups()
{
    VeskOrderItem* it = hardwood();
    QVERIFY(it);
    const OptionGroup* style = it->getOptionGroup("Frame Style Cafe-");
    QVERIFY(style && style->isReqd() && style->description().isEmpty());
    const OptionGroup* application = it->getOptionGroup("Frame Application Cafe-");
    QVERIFY(application && application->description() == "Inside Recess");
    for (const QString& w : it->m_warnings)
        QVERIFY2(!w.contains("Cafe-"), qPrintable(w));
    QCOMPARE(application->price(), QString());
    QCOMPARE(it->extras_price(), 0.0);
}

// A typed unit price replaces the calculated one but is still multiplied by the quantity: 2 times
// 7.25 is 14.5, and 253.00 plus 14.50 is 267.50.
void TestExtrasPricing::manualOptionPrice()
{
    VeskOrderItem* it = hardwood();
    QVERIFY(it);
    OptionGroup* posts = it->getOptionGroup("TPosts");
    m_app->order().optionSelected("TPosts", "TPosts", -1);
    posts->set_multiple(2);
    // Set after the selection has priced the group and before optionPriceEdited(), so that the
    // recalculation keeps 7.25 instead of the list price.
    posts->set_manualPrice(true);
    posts->set_price("7.25");
    m_app->order().optionPriceEdited("TPosts");
    QCOMPARE(posts->price(), QString("7.25"));
    QCOMPARE(it->extras_price(), 14.5);
    QCOMPARE(m_app->order().blindpriceex(), QString("267.50"));
}

QTEST_MAIN(TestExtrasPricing)
#include "tst_extras_pricing.moc"
