// Review lines of one item: cells, margins, suppression and escaping.
#include "foundation/qqmlobjectlistmodel.h"
#include "order/optiongroup.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"
#include "tests/pricing/pricingtest.h"

#include <QGuiApplication>
#include <QtTest>

#include <memory>

namespace {

// Checks the lines that reviewData(row) returns for one item of an order: a heading, a size line
// with prices, one line for each option group that is shown, and the item's data. Cells within a
// line are separated by bars. The call also stores margins in the item and its groups, so the
// tests set these to an impossible value first and read them afterwards. init() puts a current
// item in row 0 and the tests add theirs behind it, mostly as row 1. A GroupRow holds the values
// from which addGroup() builds one option group.
struct GroupRow
{
    QString name;
    QString description;
    bool isMulti = false;
    int multiple = 1;
    QString price;
    QVariantMap map;
};

}

// Lets a GroupRow be a column of a test table. The macro specialises a template of Qt and so must
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(GroupRow)

class TestReviewLines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void sizeLine_data();
    void sizeLine();
    void optionLine_data();
    void optionLine();
    void wholeItem_data();
    void wholeItem();
    void badRows_data();
    void badRows();
    void optionsMargin();

private:
    // Appends an item to the order's list; the first item stays current, so every test
    // reviews an item that is not the current one.
    VeskOrderItem* addItem(const QString& product, int width, int drop, int multiple,
                           const QVariantMap& calcMap = {});
    OptionGroup* addGroup(VeskOrderItem* item, const GroupRow& row);

    // Reset in cleanupTestCase, so the orders and items are gone before the test object and the
    // QGuiApplication are destroyed.
    std::unique_ptr<PricingTest::App> m_app;
};

void TestReviewLines::initTestCase()
{
    m_app = std::make_unique<PricingTest::App>();
}

void TestReviewLines::init()
{
    m_app->order().clear();
    // Objects given to deleteLater are freed only when such events are delivered. Doing it here
    // keeps items of an earlier row from lasting into the next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Takes row 0 and has a size of its own, so a review that used the current item instead of the
    // requested row would show 10mm.
    VeskOrderItem* current = addItem(QStringLiteral("Varlo Shutters"), 10, 10, 1);
    m_app->order().setCurrentOrderItem(current);
}

void TestReviewLines::cleanupTestCase()
{
    m_app.reset();
}

VeskOrderItem* TestReviewLines::addItem(const QString& product, int width, int drop, int multiple,
                                        const QVariantMap& calcMap)
{
    VeskOrder& order = m_app->order();
    // The order becomes the QObject parent of the item. The pointer returned is for use within the
    // test, and the caller must not delete it.
    auto* item = new VeskOrderItem(&order);
    item->set_bl_product(product);
    item->set_bl_width(width);
    item->set_bl_drop(drop);
    item->set_bl_multiple(multiple);
    item->set_calcMap(calcMap);
    order.orderItemsModel()->append(item);
    return item;
}

OptionGroup* TestReviewLines::addGroup(VeskOrderItem* item, const GroupRow& row)
{
    // Parented to the item, so the group does not outlive it.
    auto* group = new OptionGroup(item);
    group->assign_optionGroup(row.name);
    group->set_description(row.description);
    group->assign_isMulti(row.isMulti);
    group->set_multiple(row.multiple);
    group->set_price(row.price);
    group->set_optsCalcMap(row.map);
    item->optionsModel()->append(group);
    return group;
}

void TestReviewLines::sizeLine_data()
{
    // The cells of the expected line are the text, the price, the customer's discount in percent,
    // the margin and the price after discount. Cells without a value stay empty, but their bars
    // remain. itemMargin is the margin for a single piece.
    QTest::addColumn<QVariantMap>("calcMap");
    QTest::addColumn<int>("multiple");
    QTest::addColumn<QString>("line");
    QTest::addColumn<double>("itemMargin");

    const QVariantMap retail{
        {"rrp", 100}, {"allChange", 10}, {"bandChange", 0}, {"custDiscPcnt", 5}};
    const QVariantMap trade{{"trade", true},     {"tradePrice", 100}, {"tradeDisc", 20},
                            {"markup", 50},      {"applyVat", true},  {"vatRate", 20},
                            {"custDiscPcnt", 10}};
    QTest::newRow("empty map") << QVariantMap() << 1 << "Width: 1200mm Height: 1500mm||||" << 0.0;
    // 100 with a change of 10 gives 110, times 2 is 220.00, and 5 percent off leaves 209.00. A
    // retail price shows no margin.
    QTest::newRow("retail") << retail << 2 << "Width: 1200mm Height: 1500mm|220.00|5.00||209.00"
                            << 0.0;
    // 100 less 20 percent is a cost of 80; a markup of 50 percent makes it 120 and VAT 144, times
    // 3 is 432.00, less 10 percent 388.80. The margin leaves VAT out: 120 less 10 percent is 108,
    // minus 80 is 28 a piece, or 84.00 for three.
    QTest::newRow("trade") << trade << 3 << "Width: 1200mm Height: 1500mm|432.00|10.00|84.00|388.80"
                           << 28.0;
    // The rate alone has no effect; VAT is added when applyVat is set. The price is therefore 200
    // and the margin 100.
    QTest::newRow("trade without vat")
        << QVariantMap{{"trade", true}, {"tradePrice", 100}, {"markup", 100}, {"vatRate", 20}} << 1
        << "Width: 1200mm Height: 1500mm|200.00||100.00|200.00" << 100.0;
    QTest::newRow("multiple 0 counts as 1")
        << QVariantMap{{"rrp", 100}} << 0 << "Width: 1200mm Height: 1500mm|100.00|||100.00" << 0.0;
    QTest::newRow("multiple -1 counts as 1")
        << QVariantMap{{"rrp", 100}} << -1 << "Width: 1200mm Height: 1500mm|100.00|||100.00" << 0.0;
    // Numbers may arrive as text. "nan" and "inf" do convert to a double, so they have to be
    // turned away separately or they would spread through every cell.
    QTest::newRow("text numbers, nan ignored")
        << QVariantMap{{"rrp", "100"}, {"allChange", "nan"}, {"custDiscPcnt", "inf"}} << 1
        << "Width: 1200mm Height: 1500mm|100.00|||100.00" << 0.0;
}

void TestReviewLines::sizeLine()
{
    QFETCH(QVariantMap, calcMap);
    QFETCH(int, multiple);
    QFETCH(QString, line);
    QFETCH(double, itemMargin);

    VeskOrderItem* item = addItem(QStringLiteral("Varlo Shutters"), 1200, 1500, multiple, calcMap);
    // No row expects -1, so a margin that was not written shows up.
    item->m_itemMargin = -1;
    const QStringList lines = m_app->order().reviewData(1);
    // Guards the two at() calls below, which would abort the run on a shorter list.
    QVERIFY(lines.size() >= 2);
    // The heading drops the final s of the product name.
    QCOMPARE(lines.at(0), QStringLiteral("<b>Varlo Shutter</b>"));
    QCOMPARE(lines.at(1), line);
    QCOMPARE(item->m_itemMargin, itemMargin);
}

void TestReviewLines::optionLine_data()
{
    QTest::addColumn<GroupRow>("group");
    QTest::addColumn<int>("itemMultiple");
    QTest::addColumn<QString>("line"); // empty: the group gets no line
    QTest::addColumn<double>("margin");

    // With no discount a piece costs 10 and sells at 20, which is a margin of 10.
    const QVariantMap trade{{"trade", true}, {"tradePrice", 10}, {"markup", 100}};
    QTest::newRow("name and description") << GroupRow{"Louvre Size", "63mm", false, 1, "", {}} << 1
                                          << "Louvre Size : 63mm||||" << 0.0;
    // The count of the group and that of the item multiply: 5 × 2 × 3 = 30.00.
    QTest::newRow("multi") << GroupRow{"Louvre Size", "63mm", true, 2, "", {{"rrp", 5}}} << 3
                           << "Louvre Size : 63mm : x 2|30.00|||30.00" << 0.0;
    // A description that only repeats the name is left out, but the count is still added.
    QTest::newRow("description equals name") << GroupRow{"TPosts", "TPosts", true, 1, "12.50", {}}
                                             << 1 << "TPosts : x 1|12.50|||12.50" << 0.0;
    QTest::newRow("true shows as Yes")
        << GroupRow{"Flatpack", "true", false, 1, "", {}} << 1 << "Flatpack : Yes||||" << 0.0;
    // With an empty price map the group's price text is used, times the item's multiple: 12.50 × 2
    // = 25.00.
    QTest::newRow("price text fallback") << GroupRow{"TPosts", "TPosts", false, 1, "12.50", {}} << 2
                                         << "TPosts|25.00|||25.00" << 0.0;
    // 0.001 would print as 0.00, so the price cells stay empty.
    QTest::newRow("no fallback for a tiny price")
        << GroupRow{"TPosts", "TPosts", false, 1, "0.001", {}} << 1 << "TPosts||||" << 0.0;
    // n is 2 × 2 = 4, which gives 80.00 and a margin of 40.00 in the line, while the group stores
    // the margin for one piece, 10.
    QTest::newRow("trade margin times n")
        << GroupRow{"Build Out", "Custom", true, 2, "", trade} << 2
        << "Build Out : Custom : x 2|80.00||40.00|80.00" << 10.0;
    // Without a description there is no line at all, even though the group has a price.
    QTest::newRow("empty description")
        << GroupRow{"Catch", "", false, 1, "5.00", {}} << 1 << "" << 0.0;
    // The hyphen at the end of the name hides the group in the same way.
    QTest::newRow("screen-only group")
        << GroupRow{"Frame Style Cafe-", "Classic", false, 1, "5.00", {}} << 1 << "" << 0.0;
    // A bar within the text would add a cell, so it is shown as a slash.
    QTest::newRow("bar in description")
        << GroupRow{"Control Side", "Left|Right", false, 1, "", {{"rrp", 10}}} << 1
        << "Control Side : Left/Right|10.00|||10.00" << 0.0;
    QTest::newRow("markup in name and description")
        << GroupRow{"<b>Odd</b>", "a & b", false, 1, "", {}} << 1
        << "&lt;b&gt;Odd&lt;/b&gt; : a &amp; b||||" << 0.0;
}

void TestReviewLines::optionLine()
{
    QFETCH(GroupRow, group);
    QFETCH(int, itemMultiple);
    QFETCH(QString, line);
    QFETCH(double, margin);

    VeskOrderItem* item = addItem(QStringLiteral("Varlo Shutters"), 800, 1500, itemMultiple);
    // Gives the item one known data line to end on. With a Flatpack entry present no
    // "Pre-assembled" line is added, which the line count below relies on.
    item->set_dataMap({{"Flatpack", "no"}});
    OptionGroup* og = addGroup(item, group);
    og->m_margin = -1;
    const QStringList lines = m_app->order().reviewData(1);
    // Heading, size line, the group's line when it has one, the data line.
    QCOMPARE(lines.size(), line.isEmpty() ? 3 : 4);
    QCOMPARE(lines.last(), QStringLiteral("Flatpack: no|||"));
    if (line.isEmpty()) {
        // A group that gets no line is passed over completely, so its margin keeps the value set
        // above.
        QCOMPARE(og->m_margin, -1.0);
        return;
    }
    QCOMPARE(lines.at(2), line);
    // Four bars make five cells, whatever the name and the description contain.
    QCOMPARE(lines.at(2).count('|'), 4);
    QCOMPARE(og->m_margin, margin);
}

void TestReviewLines::wholeItem_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("controls");
    QTest::addColumn<QString>("handleType");
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QStringList>("lines");

    // One key that belongs to the handle and is dropped with it, and one that merely starts with
    // the word and stays. Underscores in keys appear as blanks.
    const QVariantMap handleData{{"Handle_Rebate_Position", "Centre"}, {"handle_note", "x"}};
    // For this product a handle type of "No" hides both handle groups and the rebate position.
    QTest::newRow("second line, no handle")
        << "Snugra Shutter"
        << ""
        << "No" << handleData
        << QStringList{"<b>Snugra Shutter</b>", "Width: 800mm Height: 1000mm||||",
                       "Colour : White||||", "handle note: x|||"};
    QTest::newRow("second line, no handle in lower case")
        << "Snugra Shutter"
        << ""
        << "no handle" << handleData
        << QStringList{"<b>Snugra Shutter</b>", "Width: 800mm Height: 1000mm||||",
                       "Colour : White||||", "handle note: x|||"};
    QTest::newRow("second line, window handle")
        << "Snugra Shutter"
        << ""
        << "Window" << handleData
        << QStringList{"<b>Snugra Shutter</b>",     "Width: 800mm Height: 1000mm||||",
                       "Colour : White||||",        "Handle Type : Window||||",
                       "handle Colour : Black||||", "Handle Rebate Position: Centre|||",
                       "handle note: x|||"};
    // This product keeps its handle lines even with the type "No". The key Flatpack_b does not
    // count as Flatpack, so the "Pre-assembled" line is added.
    QTest::newRow("main line: handles kept, pre-assembled")
        << "Varlo Shutters"
        << "Chain Left"
        << "No" << QVariantMap{{"Flatpack_b", "true"}}
        << QStringList{"<b>Varlo Shutter</b>", "Width: 800mm Height: 1000mm||||",
                       "Control: Chain Left",  "Colour : White||||",
                       "Handle Type : No||||", "handle Colour : Black||||",
                       "Flatpack b: true|||",  "Pre-assembled: true|||"};
    // The placeholder text for the controls gives no Control line, and the empty handle type drops
    // its own line but not the handle colour.
    QTest::newRow("main line with Flatpack")
        << "Varlo Shutters"
        << "Please Select In Capture"
        << "" << QVariantMap{{"Flatpack", "true"}}
        << QStringList{"<b>Varlo Shutter</b>", "Width: 800mm Height: 1000mm||||",
                       "Colour : White||||", "handle Colour : Black||||", "Flatpack: true|||"};
    // Bars become slashes in keys, values and controls alike. The data lines come in the sorted
    // key order of the map, not in the order written here.
    QTest::newRow("escaped data and controls")
        << "Varlo Shutters"
        << "<i>Wand</i>|2"
        << "" << QVariantMap{{"Flatpack", 0}, {"Note", "<i>x</i>"}, {"A|B", "1|2"}}
        << QStringList{"<b>Varlo Shutter</b>",
                       "Width: 800mm Height: 1000mm||||",
                       "Control: &lt;i&gt;Wand&lt;/i&gt;/2",
                       "Colour : White||||",
                       "handle Colour : Black||||",
                       "A/B: 1/2|||",
                       "Flatpack: 0|||",
                       "Note: &lt;i&gt;x&lt;/i&gt;|||"};
}

void TestReviewLines::wholeItem()
{
    QFETCH(QString, product);
    QFETCH(QString, controls);
    QFETCH(QString, handleType);
    QFETCH(QVariantMap, data);
    QFETCH(QStringList, lines);

    VeskOrderItem* item = addItem(product, 800, 1000, 1);
    item->set_bl_controls(controls);
    item->set_dataMap(data);
    // The same three groups serve every row; the product and the handle type decide which of them
    // are shown.
    addGroup(item, {"Colour", "White", false, 1, "", {}});
    addGroup(item, {"Handle Type", handleType, false, 1, "", {}});
    addGroup(item, {"handle Colour", "Black", false, 1, "", {}});
    QCOMPARE(m_app->order().reviewData(1), lines);
}

void TestReviewLines::badRows_data()
{
    QTest::addColumn<int>("row");
    QTest::newRow("negative") << -1;
    // The list holds two items, the one from init() and the one added by the test, so 2 is the
    // first row past the end.
    QTest::newRow("at the end") << 2;
    QTest::newRow("far past the end") << 1000000;
}

void TestReviewLines::badRows()
{
    QFETCH(int, row);
    VeskOrderItem* item = addItem(QStringLiteral("Varlo Shutters"), 800, 1000, 1, {{"rrp", 1}});
    // Arbitrary values that must still be there afterwards: a row outside the list returns no
    // lines and touches no item.
    item->m_itemMargin = 7;
    item->m_optsMargin = 7;
    QCOMPARE(m_app->order().reviewData(row), QStringList());
    QCOMPARE(item->m_itemMargin, 7.0);
    QCOMPARE(item->m_optsMargin, 7.0);
}

void TestReviewLines::optionsMargin()
{
    // The multiple of 2 applies to every group below. A piece costs 10 and sells at 15, so the
    // margins are 5 × 3 × 2 = 30 and 5 × 1 × 2 = 10, together 40.
    VeskOrderItem* item = addItem(QStringLiteral("Varlo Shutters"), 800, 1000, 2);
    const QVariantMap trade{{"trade", true}, {"tradePrice", 10}, {"markup", 50}};
    addGroup(item, {"TPosts", "TPosts", true, 3, "", trade}); // margin 5 × 6
    addGroup(item, {"Catch", "Magnetic", false, 1, "", trade}); // margin 5 × 2
    addGroup(item, {"Astragal", "", false, 1, "", trade}); // no line, no margin
    item->m_optsMargin = -1;
    m_app->order().reviewData(1);
    QCOMPARE(item->m_optsMargin, 40.0);

    // Without a group line the options margin is 0.
    VeskOrderItem* bare = addItem(QStringLiteral("Varlo Shutters"), 800, 1000, 2);
    // The review must set this to 0 rather than leave it alone, or a total from earlier groups
    // would remain. This item is the third in the list, hence row 2.
    bare->m_optsMargin = -1;
    m_app->order().reviewData(2);
    QCOMPARE(bare->m_optsMargin, 0.0);
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    TestReviewLines test;
    // The number of failed tests becomes the exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_review_lines.moc"
