// Order totals and margins, the balance, re-pricing every item and the warning check.
#include "pricingtest.h"

#include "foundation/qqmlobjectlistmodel.h"
#include "order/optiongroup.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"
#include "tests/support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using PricingTest::App;

// Checks the figures an order works out from its items: the sum of item prices, the two margins,
// the balance, the warning flag, small typed sums and the re-pricing of a whole order. One
// application object is shared by the whole class, and its order is emptied before each test. Most
// tests build items by hand through addItem, so their prices are fixed numbers and no table is
// read. The last two load an order from disk instead, so that pricing, band lookup and saving run
// together.
class TestOrderTotals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void partsPrice();
    void margins();
    void balance_data();
    void balance();
    void hasWarnings();
    void evalStr_data();
    void evalStr();
    void recalcPrices();
    void recalcReadsAChangedRangeTable();

private:
    VeskOrderItem* addItem(double price, double extras, int multiple, bool excluded = false,
                           const QVariantMap& calcMap = {});
    std::unique_ptr<App> m_app;
};

void TestOrderTotals::initTestCase()
{
    m_app = std::make_unique<App>();
}

void TestOrderTotals::cleanupTestCase()
{
    m_app.reset();
}

void TestOrderTotals::init()
{
    // Items dropped by clear may still wait for deleteLater. No event loop runs between tests, so
    // the deletions are delivered here by hand and no item from one test lives on into the next.
    m_app->order().clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

VeskOrderItem* TestOrderTotals::addItem(double price, double extras, int multiple, bool excluded,
                                        const QVariantMap& calcMap)
{
    VeskOrder& order = m_app->order();
    // The order is the item's parent, so QObject ownership frees the item if nothing else does
    // first.
    auto* item = new VeskOrderItem(&order);
    item->set_bl_product("Varlo Shutters");
    item->set_item_price(price);
    item->store_extras_price(extras);
    item->set_bl_multiple(multiple);
    item->set_bl_exclude(excluded);
    item->set_calcMap(calcMap);
    order.orderItemsModel()->append(item);
    return item;
}

void TestOrderTotals::partsPrice()
{
    VeskOrder& order = m_app->order();
    // One piece costs 300 + 50 = 350, and two pieces make the 700 expected below.
    addItem(300, 50, 2);
    const QVariantMap trade{{"trade", true}, {"tradePrice", 50}, {"markup", 100}};
    VeskOrderItem* excluded = addItem(200, 0, 1, true, trade);
    // The value -1 cannot come from this trade data, so finding 50 afterwards proves that the sum
    // wrote the margin: 100 percent markup on a trade price of 50.
    excluded->m_itemMargin = -1;

    QSignalSpy parts(&order, &VeskOrder::partsPriceChanged);
    QCOMPARE(order.sumPartsPrice(), 700.0);
    QCOMPARE(order.partsPrice(), 700.0);
    // The excluded item adds nothing, yet its review still runs.
    QCOMPARE(excluded->m_itemMargin, 50.0);
    // The margin of 50 stays on the excluded item and is left out of the order's figure.
    QCOMPARE(order.itemsMargin(), 0.0);
    // Signalled only on a change.
    order.sumPartsPrice();
    QCOMPARE(parts.size(), 1);
}

void TestOrderTotals::margins()
{
    VeskOrder& order = m_app->order();
    VeskOrderItem* item =
        addItem(160, 30, 2, false, {{"trade", true}, {"tradePrice", 40}, {"markup", 100}});
    // The group carries trade data of its own, which must end up in optsMargin and not in
    // itemsMargin.
    auto* group = new OptionGroup(item);
    group->assign_optionGroup("Catch");
    group->set_description("Magnetic");
    group->set_optsCalcMap({{"trade", true}, {"tradePrice", 15}, {"markup", 100}});
    item->optionsModel()->append(group);

    QSignalSpy items(&order, &VeskOrder::itemsMarginChanged);
    QSignalSpy opts(&order, &VeskOrder::optsMarginChanged);
    // Extras are already inside the price, so the group adds nothing more: (160 + 30) * 2 = 380.
    // The margins also count both pieces: 40 * 2 = 80 for the item and 15 * 2 = 30 for the option.
    QCOMPARE(order.sumPartsPrice(), 380.0);
    QCOMPARE(order.itemsMargin(), 80.0);
    QCOMPARE(order.optsMargin(), 30.0);
    QCOMPARE(items.size(), 1);
    QCOMPARE(opts.size(), 1);
}

void TestOrderTotals::balance_data()
{
    QTest::addColumn<double>("parts");
    QTest::addColumn<double>("fitting");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("deposit");
    QTest::addColumn<double>("balance");
    // The discount is a percentage of parts and fitting together, and the deposit comes off
    // afterwards: (1000 + 100) * 0.9 = 990, less 200 gives 790. Discounting the parts alone would
    // give 800.
    QTest::newRow("discount on fitting too") << 1000.0 << 100.0 << 10.0 << 200.0 << 790.0;
    QTest::newRow("no discount, no deposit") << 1000.0 << 100.0 << 0.0 << 0.0 << 1100.0;
    // With parts at 0 the test adds no item, so only the fitting is discounted: 80 * 0.5 = 40.
    QTest::newRow("no items") << 0.0 << 80.0 << 50.0 << 0.0 << 40.0;
}

void TestOrderTotals::balance()
{
    QFETCH(double, parts);
    QFETCH(double, fitting);
    QFETCH(double, discount);
    QFETCH(double, deposit);
    QFETCH(double, balance);
    VeskOrder& order = m_app->order();
    if (parts > 0)
        addItem(parts, 0, 1);
    order.set_fittingCost(fitting);
    order.set_discount(discount);
    order.set_deposit(deposit);
    // The spy starts after the setters, so it counts only what calcBalance emits. The second call
    // finds the same balance and must stay silent.
    QSignalSpy changed(&order, &VeskOrder::balanceChanged);
    QCOMPARE(order.calcBalance(), balance);
    QCOMPARE(order.balance(), balance);
    QCOMPARE(changed.size(), 1);
    order.calcBalance();
    QCOMPARE(changed.size(), 1);
}

void TestOrderTotals::hasWarnings()
{
    VeskOrder& order = m_app->order();
    QVERIFY(!order.hasWarnings());
    VeskOrderItem* current = addItem(100, 0, 1);
    VeskOrderItem* other = addItem(100, 0, 1);
    order.setCurrentOrderItem(current);
    QVERIFY(!order.hasWarnings());
    // The warning goes on the item that is not current, so a check of the current item alone would
    // miss it.
    other->m_warnings.append("No width set");
    QVERIFY(order.hasWarnings());
    // Excluded items count as well.
    other->set_bl_exclude(true);
    QVERIFY(order.hasWarnings());
}

void TestOrderTotals::evalStr_data()
{
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QString>("result");
    QTest::newRow("product") << "2*3"
                             << "6.00";
    QTest::newRow("two decimals") << "10/3"
                                  << "3.33";
    QTest::newRow("text") << "abc"
                          << "abc";
    // A sum without a finite result comes back as the text that was typed, just like text that is
    // no sum at all.
    QTest::newRow("division by zero") << "1/0"
                                      << "1/0";
    QTest::newRow("empty") << ""
                           << "";
}

void TestOrderTotals::evalStr()
{
    QFETCH(QString, expr);
    QFETCH(QString, result);
    QCOMPARE(m_app->order().evalStr(expr), result);
}

void TestOrderTotals::recalcPrices()
{
    const QString path = PricingTest::copyOrder("240305-1FX-3");
    QVERIFY(m_app->load("240305-1FX-3"));
    VeskOrder& order = m_app->order();
    VeskOrderItem* kitchen = order.getVeskOrderItem();
    QCOMPARE(kitchen->room(), QString("Kitchen"));

    // The outlet's range table has no colour column.
    QTest::ignoreMessage(QtCriticalMsg, "selectWhere. No such column: colour");
    // Re-prices all items, not just the current one, and saves the order. The message expected
    // above has to be registered before this call, and the test fails if it does not arrive.
    order.recalcPrices();

    // Re-pricing goes through the other items too, but the current item must be the same one
    // afterwards.
    QCOMPARE(order.getVeskOrderItem(), kitchen);
    const QStringList expected{"253.00", "104.50", "100.00"};
    for (int row = 0; row < 3; ++row)
        QCOMPARE(QString::number(m_app->item(row)->item_price(), 'f', 2), expected.at(row));
    // 253 + 104.5 + 100 = 457.5.
    QCOMPARE(order.partsPrice(), 457.5);
    QCOMPARE(order.balance(), 457.5 + order.fittingCost());

    // Every item reached the file.
    const QJsonArray items =
        QJsonDocument::fromJson(TestSupport::readFile(path)).object().value("items").toArray();
    QCOMPARE(items.size(), 3);
    // Prices are stored in the file as text with two decimals, hence the comparison of strings.
    for (int row = 0; row < 3; ++row)
        QCOMPARE(items.at(row).toObject().value("item_price").toString(), expected.at(row));
    QVERIFY(!order.changed());
}

void TestOrderTotals::recalcReadsAChangedRangeTable()
{
    // Both items are built from the same object, so a difference in their bands can only come from
    // the table as it stood when each was priced.
    const QJsonObject shutter{
        {"room", "Hall"},      {"product", "Varlo Shutters"}, {"supplier", "Quillane"},
        {"range", "Hardwood"}, {"color", "Painted"},          {"width", 700},
        {"drop", 1200}};
    const QJsonObject json{{"orderID", "240305-1FX-8"}, {"items", QJsonArray{shutter, shutter}}};
    QVERIFY(TestSupport::writeFile(PricingTest::orderPath("240305-1FX-8"),
                                   QJsonDocument(json).toJson(QJsonDocument::Compact)));
    QVERIFY(m_app->load("240305-1FX-8"));
    VeskOrder& order = m_app->order();
    VeskOrderItem* first = m_app->item(0);
    order.setCurrentOrderItem(first);
    // Reads the table now, so a stale copy would be cached before re-pricing starts.
    order.processOrderItem(true);
    QCOMPARE(first->bl_band(), QString("A"));

    const QString path = PricingTest::productDir("Varlo Shutters") + "/Ranges/Quillane.csv";
    const QByteArray original = TestSupport::readFile(path);
    QByteArray bandB = original;
    bandB.replace("Hardwood,Painted,A", "Hardwood,Painted,B");
    QVERIFY(TestSupport::writeFile(path, bandB));
    // While the first item is re-priced, the table changes again: the second item must not be
    // priced from the copy read for the first.
    QByteArray bandC = original;
    // Swapping one band letter leaves the file length as it was. The added row makes this version
    // differ in size as well.
    bandC.replace("Hardwood,Painted,A", "Hardwood,Painted,C");
    bandC += "Extra,Row,A,1800,200,3000,300,0,EX,EX,,\n";
    // The handler runs directly inside the setter that changes the band, so the new table is on
    // disk before the second item's turn.
    connect(first, &VeskOrderItem::bl_bandChanged, this, [&](const QString& band) {
        if (band == "B")
            TestSupport::writeFile(path, bandC);
    });

    order.recalcPrices();
    // The table is put back before the comparisons, because a failing QCOMPARE leaves the function
    // at once and would skip it.
    TestSupport::writeFile(path, original);
    QCOMPARE(first->bl_band(), QString("B"));
    QCOMPARE(m_app->item(1)->bl_band(), QString("C"));
    QCOMPARE(order.getVeskOrderItem(), first);
}

QTEST_MAIN(TestOrderTotals)
#include "tst_order_totals.moc"
