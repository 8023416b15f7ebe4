// Order items: construction, the clear levels, group lookups and the calculators' summary line.
#include "foundation/appsettings.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/optiongroup.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"
#include "tests/support/testsupport.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

// The new group is a QObject child of the item, so it lives no longer than the item, and the
// caller may ignore the returned pointer. Appending it to the options model is a separate step:
// the parent settles who frees the group, while the model is what the item's lookups are expected
// to search.
OptionGroup* addGroup(VeskOrderItem& item, const QString& name, const QString& description,
                      const QStringList& descList = {})
{
    auto* group = new OptionGroup(&item);
    group->assign_optionGroup(name);
    group->set_description(description);
    group->assign_descList(descList);
    item.optionsModel()->append(group);
    return group;
}

// One spy per notify signal of an object, for "nothing was announced" checks.
QList<std::shared_ptr<QSignalSpy>> spyAll(QObject* target)
{
    // QSignalSpy is a QObject and cannot be copied, so the list holds shared pointers. The spies
    // disconnect and go away with the returned list, which the caller must keep until its checks
    // are done.
    QList<std::shared_ptr<QSignalSpy>> spies;
    const QMetaObject* mo = target->metaObject();
    // Starting at propertyOffset() limits the spies to properties declared by the object's own
    // class. Inherited ones, such as objectName, are not watched.
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        if (mo->property(i).hasNotifySignal()) {
            // The leading "2" is the mark that Qt's SIGNAL() macro puts before a signature. The
            // text form of the QSignalSpy constructor needs it to accept the name as a signal.
            const QByteArray sig = "2" + mo->property(i).notifySignal().methodSignature();
            spies << std::make_shared<QSignalSpy>(target, sig.constData());
        }
    }
    return spies;
}

}

// Qt Test finds the private slots by name and runs them in declaration order. A slot ending in
// _data fills the table for the test it is named after, and that test then runs once per row with
// a fresh order and item, so nothing but the application settings carries over from row to row.
class TestOrderItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initApplicationFolders(); }
    void newItem_data();
    void newItem();
    void clearLevels_data();
    void clearLevels();
    void lookups();
    void itemInfo_data();
    void itemInfo();
};

void TestOrderItem::newItem_data()
{
    QTest::addColumn<bool>("jimp");
    QTest::newRow("mm") << false;
    QTest::newRow("inches") << true;
}

void TestOrderItem::newItem()
{
    QFETCH(bool, jimp);
    // The setting has to be written before the item is built, because a new item is expected to
    // start with both unit flags equal to it. Running the test with false and true shows that the
    // flags follow the setting and are not fixed.
    Utils::settings->setValue(QStringLiteral("jimp_b"), jimp);
    VeskOrder order;
    // The item is declared after the order that is its parent, so it is destroyed first and takes
    // itself off the order's child list. In the reverse order, the order would try to delete an
    // object that lives on the stack.
    VeskOrderItem item(&order);
    QCOMPARE(item.parent(), &order);
    QCOMPARE(item.bl_multiple(), 1);
    QCOMPARE(item.optionsModel()->count(), 0);
    QCOMPARE(item.optionsModel()->parent(), &item);
    QCOMPARE(item.bl_inches(), jimp);
    QCOMPARE(item.bl_inchesJob(), jimp);
    QCOMPARE(item.getOptionGroup(QStringLiteral("Louvre Size")), nullptr);
}

void TestOrderItem::clearLevels_data()
{
    // A row gives a level and the names that must be empty afterwards; a name looked up in the
    // test but missing from the row must keep its value. "groups" is not a property but stands for
    // the item's option groups.
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("cleared");
    const QStringList common = {"bl_band",      "bl_bandOverride", "bl_warning", "item_price",
                                "extras_price", "manualPrice",     "calcMap",    "dataMap"};
    QTest::newRow("colour") << 0 << QStringList{"bl_color"} + common;
    QTest::newRow("range") << 1 << QStringList{"bl_range", "bl_color"} + common;
    // Levels 0 to 2 build on one another: colour, then range and colour, then supplier, range and
    // colour. The option groups survive all three and go only at level 3, together with the
    // product.
    QTest::newRow("supplier") << 2 << QStringList{"bl_supplier", "bl_range", "bl_color"} + common;
    QTest::newRow("product") << 3
                             << QStringList{"bl_product", "bl_supplier", "bl_range", "bl_color",
                                            "groups"}
            + common;
    // Numbers outside 0 to 3 still clear the common fields but leave the product, supplier, range,
    // colour and groups alone.
    QTest::newRow("7") << 7 << common;
    QTest::newRow("-1") << -1 << common;
}

void TestOrderItem::clearLevels()
{
    QFETCH(int, level);
    QFETCH(QStringList, cleared);
    VeskOrder order;
    VeskOrderItem item(&order);
    const QVariantMap map = {{QStringLiteral("PanelConfig"), QStringLiteral("LR")}};
    // Every property that has a setter gets a value, plus the silent fields.
    item.set_room(QStringLiteral("Hall"));
    item.set_bl_width(800);
    item.set_bl_drop(1200);
    item.set_bl_fixheight(5);
    item.set_bl_inches(true);
    item.set_bl_controls(QStringLiteral("Tilt"));
    item.set_bl_fixType(QStringLiteral("Inside"));
    item.set_bl_measureType(QStringLiteral("Exact"));
    item.set_bl_notes(QStringLiteral("note"));
    item.set_bl_notesInc(true);
    item.set_bl_multiple(2);
    item.set_bl_exclude(true);
    item.set_bl_product(QStringLiteral("Varlo Shutters"));
    item.set_bl_supplier(QStringLiteral("S1"));
    item.set_bl_range(QStringLiteral("Oak"));
    item.set_bl_color(QStringLiteral("White"));
    item.set_bl_band(QStringLiteral("B"));
    item.set_bl_bandOverride(QStringLiteral("C"));
    item.set_bl_warning(QStringLiteral("w"));
    item.set_item_price(99);
    item.store_extras_price(12);
    item.set_manualPrice(true);
    item.set_calcMap(map);
    item.set_dataMap(map);
    item.assign_panelsDesc(QStringLiteral("2 panels"));
    item.m_warnings = QStringList{QStringLiteral("Too wide")};
    item.m_turn = true;
    item.btypeCode = QStringLiteral("T");
    item.fabricCode = QStringLiteral("F");
    addGroup(item, QStringLiteral("Louvre Size"), QStringLiteral("64mm"));

    // The spies are created after the setters and the added group, so signals from the preparation
    // are not counted and whatever they record comes from clear() alone.
    const auto spies = spyAll(&item);
    // The plain int is cast to the enum so that a row can also pass a number such as 7 or -1.
    item.clear(VeskOrderItem::clearType(level));

    // Clearing is silent even when it empties several properties. Code that shows these values
    // cannot count on a change signal from clear().
    for (const auto& spy : qAsConst(spies))
        QCOMPARE(spy->count(), 0);

    // Comparing two booleans catches errors in both directions. At level 1, bl_range must be empty
    // (true against true) and bl_supplier must still hold "S1" (false against false), so a field
    // cleared too eagerly fails just as one left behind does.
    const auto isCleared = [&](const char* name) { return cleared.contains(QLatin1String(name)); };
    QCOMPARE(item.bl_product().isEmpty(), isCleared("bl_product"));
    QCOMPARE(item.bl_supplier().isEmpty(), isCleared("bl_supplier"));
    QCOMPARE(item.bl_range().isEmpty(), isCleared("bl_range"));
    QCOMPARE(item.bl_color().isEmpty(), isCleared("bl_color"));
    QCOMPARE(item.optionsModel()->count() == 0, isCleared("groups"));
    // The lookup is checked as well as the model's count, since a group found by name after the
    // model was emptied would be a stale pointer.
    QCOMPARE(item.getOptionGroup(QStringLiteral("Louvre Size")) == nullptr, isCleared("groups"));
    // The common fields go at every level.
    QCOMPARE(item.bl_band(), QString());
    QCOMPARE(item.bl_bandOverride(), QString());
    QCOMPARE(item.bl_warning(), QString());
    QCOMPARE(item.item_price(), 0.0);
    QCOMPARE(item.extras_price(), 0.0);
    QVERIFY(!item.manualPrice());
    QVERIFY(item.calcMap().isEmpty());
    QVERIFY(item.dataMap().isEmpty());
    // These two codes are plain members without a setter call, and they are emptied at every level
    // tested, like the common properties.
    QVERIFY(item.btypeCode.isEmpty());
    QVERIFY(item.fabricCode.isEmpty());
    // What clearing never touches.
    QCOMPARE(item.room(), QStringLiteral("Hall"));
    QCOMPARE(item.bl_width(), 800);
    QCOMPARE(item.bl_drop(), 1200);
    QCOMPARE(item.bl_fixheight(), 5);
    QVERIFY(item.bl_inches());
    QCOMPARE(item.bl_controls(), QStringLiteral("Tilt"));
    QCOMPARE(item.bl_fixType(), QStringLiteral("Inside"));
    QCOMPARE(item.bl_measureType(), QStringLiteral("Exact"));
    QCOMPARE(item.bl_notes(), QStringLiteral("note"));
    QVERIFY(item.bl_notesInc());
    QCOMPARE(item.bl_multiple(), 2);
    QVERIFY(item.bl_exclude());
    QCOMPARE(item.panelsDesc(), QStringLiteral("2 panels"));
    QCOMPARE(item.m_warnings, QStringList{QStringLiteral("Too wide")});
    QVERIFY(item.m_turn);
}

void TestOrderItem::lookups()
{
    VeskOrder order;
    VeskOrderItem item(&order);
    // Two groups share one name here so that the lookups have to choose. The first one added must
    // win, and the differing descriptions and lists show which one answered.
    OptionGroup* first = addGroup(item, QStringLiteral("Louvre Size"), QStringLiteral("64mm"),
                                  {QString(), QStringLiteral("64mm"), QStringLiteral("89mm")});
    first->m_code = QStringLiteral("L64");
    addGroup(item, QStringLiteral("Louvre Size"), QStringLiteral("89mm"), {QStringLiteral("x")});

    QCOMPARE(item.getOptionGroup(QStringLiteral("Louvre Size")), first);
    QCOMPARE(item.getOptionGroup(QStringLiteral("louvre size")), nullptr);
    // getDescList() ignores case while getOptionGroup() does not: "louvre size" finds the first
    // group's three entries here but gave null one line earlier. Changing either comparison
    // changes what callers find.
    QStringList list = item.getDescList(QStringLiteral("louvre size"));
    QCOMPARE(list, first->descList());
    list.append(QStringLiteral("changed"));
    QCOMPARE(first->descList().size(), 3); // a copy, not the group's own list
    QCOMPARE(item.getDescList(QStringLiteral("Frame Style")), QStringList());
    QCOMPARE(item.getGroupDescription(QStringLiteral("Louvre Size")), QStringLiteral("64mm"));
    // The description and code lookups match the exact name, and a miss yields an empty string, so
    // callers get no null pointer to test for.
    QCOMPARE(item.getGroupDescription(QStringLiteral("louvre size")), QString());
    QCOMPARE(item.getGroupCode(QStringLiteral("Louvre Size")), QStringLiteral("L64"));
    QCOMPARE(item.getGroupCode(QStringLiteral("Frame Style")), QString());
}

void TestOrderItem::itemInfo_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("drop");
    QTest::addColumn<bool>("inches");
    QTest::addColumn<double>("price");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    // An index of -1 is used in the rows that expect a price. The expected texts are compared
    // whole, so the spaces and tags in them count too.
    QTest::newRow("mm") << 1200 << 1500 << false << 0.0 << false << -1
                        << "<br>Width: 1200mm Height: 1500mm";
    // 822 / 25.4 is about 32.36 and is printed as 32 3/8 (32.375). 813 / 25.4 is about 32.01 and
    // is printed as 32 with no fraction.
    QTest::newRow("inches") << 822 << 813 << true << 0.0 << false << -1
                            << "<br>Width: 32 3/8in Height: 32in";
    // A zero width is still printed when there is a drop, whereas a zero drop removes the height
    // part, as the next row shows.
    QTest::newRow("width 0, drop")
        << 0 << 1500 << false << 0.0 << false << -1 << "<br>Width: 0mm Height: 1500mm";
    QTest::newRow("drop 0") << 1200 << 0 << false << 0.0 << false << -1 << "<br>Width: 1200mm";
    // 10000mm is about 393.7 inches, for which the number is left blank and just the unit remains.
    // The height is unaffected: 25 / 25.4 is about 0.98 and is printed as 1in.
    QTest::newRow("too wide for inches")
        << 10000 << 25 << true << 0.0 << false << -1 << "<br>Width: in Height: 1in";
    QTest::newRow("price") << 1200 << 1500 << false << 250.5 << false << -1
                           << "<br>Width: 1200mm Height: 1500mm <br>Current Price: <b>250.50</b>";
    // With no sizes the line starts directly with the price, without the space that separates it
    // from the sizes in the row above. The manual flag adds the blue font tag.
    QTest::newRow("manual price") << 0 << 0 << false << 99.0 << true << -1
                                  << "<br>Current Price: <b><font color='blue'>99.00</b>";
    // The price is 250.5 as in the "price" row, yet an index of 2 keeps it out of the text.
    QTest::newRow("option index") << 1200 << 0 << false << 250.5 << false << 2
                                  << "<br>Width: 1200mm";
    QTest::newRow("all zero") << 0 << 0 << false << 0.0 << false << -1 << "";
}

void TestOrderItem::itemInfo()
{
    QFETCH(int, width);
    QFETCH(int, drop);
    QFETCH(bool, inches);
    QFETCH(double, price);
    QFETCH(bool, manual);
    QFETCH(int, index);
    QFETCH(QString, expected);
    VeskOrder order;
    VeskOrderItem item(&order);
    item.set_bl_width(width);
    item.set_bl_drop(drop);
    // The units are set for each row because a new item takes them from the jimp_b setting, which
    // newItem() has changed by then.
    item.set_bl_inches(inches);
    item.set_item_price(price);
    item.set_manualPrice(manual);
    QCOMPARE(item.itemInfo(index), expected);
}

// The test class is declared in a .cpp file, so the moc output has to be included at the end of
// it; without that, the meta-object code for Q_OBJECT would be missing.
QTEST_MAIN(TestOrderItem)
#include "tst_orderitem.moc"
