// The selection cascade: product, supplier, range and colour lists and the fixed lists.
#include "pricingtest.h"

#include "foundation/comboboxmodel.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/optiongroup.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"
#include "tests/support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using PricingTest::App;

namespace {

const QString kAdd = QStringLiteral("add...");

// Reads the saved file and not the order in memory, so it shows what was really written. A missing
// file, bad JSON or an empty item list gives an empty object, and the comparison then fails
// without a crash.
QJsonObject firstItemInFile(const QString& orderID)
{
    const QJsonDocument doc =
        QJsonDocument::fromJson(TestSupport::readFile(PricingTest::orderPath(orderID)));
    return doc.object().value("items").toArray().at(0).toObject();
}

}

// One App serves all the tests, and the extra products and the hostile order are written once at
// the start. Tests that look at items load their order first, so they do not depend on what ran
// before; those that change or compare an order file take a fresh copy.
class TestCatalogueSelection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void productCascade();
    void measureTypes_data();
    void measureTypes();
    void switchingItems_data();
    void switchingItems();
    void lowerChoices();
    void negativeIndexKeepsItem_data();
    void negativeIndexKeepsItem();
    void colourPastEndLogs();
    void unusedOperations();

private:
    std::unique_ptr<App> m_app;
};

void TestCatalogueSelection::initTestCase()
{
    // Must come first: the constructor empties the data folder and would delete the files written
    // below.
    m_app = std::make_unique<App>();
    const QString data = Utils::dataFolder;
    // A decoy beside the products folder: hostile names from order files must never reach it.
    TestSupport::writeFile(data + "/outside/prod.ini", "[General]\nmeasures=Decoy Measure\n");
    // Named after the supplier of the hostile order's first item. With product "../outside", a
    // plain path join would lead from the products folder to this table. Its band Z leads on to
    // the price table Z.csv, and its second colour, Green, occurs in no expected list.
    TestSupport::writeFile(data + "/outside/Ranges/Quillane.csv",
                           "Range,Colour,Band\nDecoy,Red,Z\nDecoy,Green,Z\n");
    TestSupport::writeFile(data + "/outside/Prices/Z.csv", "Drop/Width,600\n1000,1\n");
    TestSupport::writeFile(data + "/outside/Extras/_info.csv",
                           "Group,Multiple,Required\nColour,No,Yes\n");
    TestSupport::writeFile(data + "/outside/Extras/Colour.csv", "Extra,Code\nDecoy Colour,DC\n");
    // The target for the option group "../../x": from a product's Extras folder, two steps up is
    // the products folder, where this file lies.
    TestSupport::writeFile(Utils::productFolder + "/x.csv", "Extra,Code\nDecoy,DC\n");
    // The first item has a hostile product, the second a hostile supplier and option group. The
    // second has no colour, which is why an empty colour list is expected for it.
    TestSupport::writeFile(
        PricingTest::orderPath("240305-1FX-9"),
        R"({"items":[)"
        R"({"color":"Red","options":[{"description":"Pure White","group":"Colour"}],)"
        R"("product":"../outside","range":"Decoy","room":"Hall","supplier":"Quillane"},)"
        R"({"options":[{"description":"Ivory","group":"../../x"}],"product":"Varlo Shutters",)"
        R"("range":"Hardwood","room":"Hall","supplier":".."}],"orderID":"240305-1FX-9"})");

    // Two products for measureTypes(): one switches the standard measures off, the other has a
    // prod.ini that lacks the measures key.
    TestSupport::writeFile(PricingTest::productDir("No Std") + "/prod.ini",
                           "[General]\nmeasures=Frame Size,Overlay\nincStdMeasures_b=false\n");
    TestSupport::writeFile(PricingTest::productDir("No Measures") + "/prod.ini",
                           "[notes]\nQuillane=Six weeks\n");
}

void TestCatalogueSelection::cleanupTestCase()
{
    m_app.reset();
}

void TestCatalogueSelection::productCascade()
{
    PricingTest::copyOrder("240305-1FX-1");
    QVERIFY(m_app->load("240305-1FX-1"));
    VeskOrder& order = m_app->order();
    VeskOrderItem* item = order.getVeskOrderItem();
    QVERIFY(item);
    // Taken before the selection, to show later that choosing a product writes the file.
    const QByteArray before = TestSupport::readFile(PricingTest::orderPath("240305-1FX-1"));

    // Choosing a product also chooses the first entry that is not empty at each level below:
    // Quillane, then its range Hardwood, then the colour Painted.
    order.productSelected(0);

    QCOMPARE(m_app->list("supplierCBModel"), QStringList({"", "Quillane", "Quillane Outlet"}));
    QCOMPARE(m_app->list("rangeCBModel"), QStringList({"", "Hardwood", "Vinyl", "Unfinished", ""}));
    QCOMPARE(m_app->list("colourCBModel"), QStringList({"", "Painted", "Stained"}));
    // The band and controls lists start with a single blank, unlike the supplier, range and colour
    // lists, which start with an empty string.
    QCOMPARE(m_app->list("bandCBModel"), QStringList({" ", "A", "B", "C"}));
    // The product's own measures come first, then the standard Recess and Exact.
    QCOMPARE(m_app->list("measureTypeCBModel"),
             QStringList({"Frame Size", "Overlay", "Recess", "Exact"}));
    QCOMPARE(m_app->list("controlsCBModel"),
             QStringList({" ", "Tilt Rod", "Hidden Tilt", "Split Tilt"}));
    QCOMPARE(m_app->list("roomNamesCBModel"), QStringList({"Hall", "Lounge", "Kitchen", kAdd}));
    QCOMPARE(m_app->list("productCBModel"), QStringList({"Varlo Shutters"}));
    QCOMPARE(m_app->list("fixtypeCBModel"), QStringList({"Top Fix", "Face Fix"}));

    QCOMPARE(item->bl_product(), QString("Varlo Shutters"));
    QCOMPARE(item->bl_supplier(), QString("Quillane"));
    QCOMPARE(item->bl_range(), QString("Hardwood"));
    QCOMPARE(item->bl_color(), QString("Painted"));

    // The selection is saved at once, without a separate save call, so the file differs and the
    // order no longer counts as changed.
    QVERIFY(TestSupport::readFile(PricingTest::orderPath("240305-1FX-1")) != before);
    const QJsonObject saved = firstItemInFile("240305-1FX-1");
    QCOMPARE(saved.value("product").toString(), QString("Varlo Shutters"));
    QCOMPARE(saved.value("range").toString(), QString("Hardwood"));
    QCOMPARE(saved.value("color").toString(), QString("Painted"));
    QVERIFY(!order.changed());
}

void TestCatalogueSelection::measureTypes_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QStringList>("expected");
    // A product's own measures come first and the standard pair follows unless prod.ini turns it
    // off. With no measures or no prod.ini at all, the standard pair stands alone.
    QTest::newRow("own then standard")
        << "Varlo Shutters" << QStringList({"Frame Size", "Overlay", "Recess", "Exact"});
    QTest::newRow("own alone") << "No Std" << QStringList({"Frame Size", "Overlay"});
    QTest::newRow("no measures key") << "No Measures" << QStringList({"Recess", "Exact"});
    QTest::newRow("no prod.ini") << "Snugra Shutter" << QStringList({"Recess", "Exact"});
    // One measure without a comma must still come out as a list of one.
    QTest::newRow("single entry") << "Roller Blind" << QStringList({"Recess Width"});
    // Handled like a product without prod.ini; "Decoy Measure" in the list would mean that the
    // path was followed.
    QTest::newRow("hostile product") << "../outside" << QStringList({"Recess", "Exact"});
}

void TestCatalogueSelection::measureTypes()
{
    QFETCH(QString, product);
    QFETCH(QStringList, expected);
    m_app->order().loadMeasureTypes(product);
    QCOMPARE(m_app->list("measureTypeCBModel"), expected);
}

void TestCatalogueSelection::switchingItems_data()
{
    QTest::addColumn<QString>("orderID");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("suppliers");
    QTest::addColumn<QStringList>("ranges");
    QTest::addColumn<QStringList>("colours");
    QTest::addColumn<QStringList>("bands");
    QTest::addColumn<bool>("rangeTable");

    const QStringList varloSuppliers{"", "Quillane", "Quillane Outlet"};
    const QStringList varloBands{" ", "A", "B", "C"};
    // Walnut is not in the table, as the list in productCascade() shows. It is added at the end so
    // that the item's own choice stays visible, and with no table rows for it the colour list
    // holds just one colour.
    QTest::newRow("range gone from the table")
        << "240305-1FX-2" << 0 << varloSuppliers
        << QStringList({"", "Hardwood", "Vinyl", "Unfinished", "Walnut"})
        << QStringList({"", "Painted"}) << varloBands << true;
    // With no colour column to read, the list still offers one colour beside the empty entry.
    QTest::newRow("table without colour column")
        << "240305-1FX-3" << 1 << varloSuppliers << QStringList({"", "Economy Vinyl"})
        << QStringList({"", "White"}) << varloBands << true;
    // Another product brings its own suppliers, ranges and bands, so nothing of the shutter lists
    // may be left over.
    QTest::newRow("roller blind") << "240305-1FX-3" << 2 << QStringList({"", "Quillane"})
                                  << QStringList({"", "Plain", "Linen", "Stripe", "Blackout"})
                                  << QStringList({"", "Grey", "White"}) << QStringList({" ", "C"})
                                  << true;
    // Decoy and Red are the item's own stored values, so they may appear. Green, or a loaded range
    // table, would show that the file outside had been read.
    QTest::newRow("hostile product")
        << "240305-1FX-9" << 0 << QStringList({""}) << QStringList({"", "Decoy"})
        << QStringList({"", "Red"}) << QStringList({" "}) << false;
    // The product is good, so its suppliers and bands load as usual; only the range table is
    // missing, and Hardwood comes from the item.
    QTest::newRow("hostile supplier")
        << "240305-1FX-9" << 1 << varloSuppliers << QStringList({"", "Hardwood"})
        << QStringList({""}) << varloBands << false;
}

void TestCatalogueSelection::switchingItems()
{
    QFETCH(QString, orderID);
    QFETCH(int, row);
    QFETCH(QStringList, suppliers);
    QFETCH(QStringList, ranges);
    QFETCH(QStringList, colours);
    QFETCH(QStringList, bands);
    QFETCH(bool, rangeTable);

    // The order ending in -9 was written by initTestCase() and is no fixture, so there is nothing
    // to copy.
    if (!orderID.endsWith("-9"))
        PricingTest::copyOrder(orderID);
    QVERIFY(m_app->load(orderID));
    VeskOrderItem* item = m_app->item(row);
    QVERIFY(item);
    // Kept from before the switch, for the comparison at the end.
    const QString product = item->bl_product();
    const QString range = item->bl_range();
    const QString colour = item->bl_color();

    m_app->switchTo(item);

    QCOMPARE(m_app->list("supplierCBModel"), suppliers);
    QCOMPARE(m_app->list("rangeCBModel"), ranges);
    QCOMPARE(m_app->list("colourCBModel"), colours);
    QCOMPARE(m_app->list("bandCBModel"), bands);
    // A hostile name must not lead to a table at all, so the parser is checked as well as the
    // visible lists.
    QCOMPARE(PricingTestAccess::hasRangeTable(m_app->order()), rangeTable);
    // Switching lists the item's values; it never changes them.
    QCOMPARE(item->bl_product(), product);
    QCOMPARE(item->bl_range(), range);
    QCOMPARE(item->bl_color(), colour);
    for (const QString& name : PricingTest::groupNames(*item)) {
        // Covers the option lists, where decoy text could come in through Extras/Colour.csv of the
        // outside folder or through x.csv.
        const QStringList choices = item->getOptionGroup(name)->descList();
        QVERIFY2(!choices.join(',').contains("Decoy"), qPrintable(name));
    }
}

void TestCatalogueSelection::lowerChoices()
{
    PricingTest::copyOrder("240305-1FX-1");
    QVERIFY(m_app->load("240305-1FX-1"));
    VeskOrder& order = m_app->order();
    VeskOrderItem* item = order.getVeskOrderItem();
    // Sets the known start for the steps below, each of which builds on the one before: Quillane,
    // Hardwood, Painted.
    order.productSelected(0);

    // A range whose colour cells are all empty leaves only the empty entry.
    order.rangeSelected(m_app->model("rangeCBModel")->index("Unfinished"));
    QCOMPARE(item->bl_range(), QString("Unfinished"));
    QCOMPARE(m_app->list("colourCBModel"), QStringList({""}));
    // The old colour does not exist in the new range, so it is cleared and Painted is not carried
    // over.
    QCOMPARE(item->bl_color(), QString());

    // A new supplier picks its first range again. This table has no colours to offer, so the
    // colour stays empty.
    order.supplierSelected(m_app->model("supplierCBModel")->index("Quillane Outlet"));
    QCOMPARE(item->bl_supplier(), QString("Quillane Outlet"));
    QCOMPARE(m_app->list("rangeCBModel"), QStringList({"", "Economy Vinyl", ""}));
    QCOMPARE(item->bl_range(), QString("Economy Vinyl"));
    QCOMPARE(item->bl_color(), QString());

    // Going back chooses Hardwood again and refills the colour list. Only then can Stained be
    // looked up, at index 2 after the empty entry and Painted.
    order.supplierSelected(m_app->model("supplierCBModel")->index("Quillane"));
    order.colourSelected(m_app->model("colourCBModel")->index("Stained"));
    QCOMPARE(item->bl_range(), QString("Hardwood"));
    QCOMPARE(item->bl_color(), QString("Stained"));
    // The last choice in the cascade is saved straight away too.
    QCOMPARE(firstItemInFile("240305-1FX-1").value("color").toString(), QString("Stained"));
}

void TestCatalogueSelection::negativeIndexKeepsItem_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("product") << "productSelected";
    QTest::newRow("supplier") << "supplierSelected";
    QTest::newRow("range") << "rangeSelected";
    // The plus sign marks the call with an index just past the end; the other rows pass -1.
    QTest::newRow("product past end") << "productSelected+";
}

void TestCatalogueSelection::negativeIndexKeepsItem()
{
    QFETCH(QString, operation);
    PricingTest::copyOrder("240305-1FX-2");
    QVERIFY(m_app->load("240305-1FX-2"));
    VeskOrder& order = m_app->order();
    VeskOrderItem* item = order.getVeskOrderItem();
    // Fills the lists before the snapshots are taken, so a later difference can come only from the
    // refused selection.
    m_app->switchTo(item);
    const QByteArray file = TestSupport::readFile(PricingTest::orderPath("240305-1FX-2"));
    const QStringList groups = PricingTest::groupNames(*item);
    const QVariantMap data = item->dataMap();
    const QStringList choice{item->bl_product(), item->bl_supplier(), item->bl_range(),
                             item->bl_color(), item->bl_band()};

    // With n entries the valid indexes run from 0 to n - 1, so the last branch passes n, the first
    // bad one.
    if (operation == "productSelected")
        order.productSelected(-1);
    else if (operation == "supplierSelected")
        order.supplierSelected(-1);
    else if (operation == "rangeSelected")
        order.rangeSelected(-1);
    else
        order.productSelected(m_app->model("productCBModel")->count());

    // A refused index must do nothing at all: the option groups, the item's data, its five
    // choices, the changed flag and the file all stay as they were.
    QCOMPARE(PricingTest::groupNames(*item), groups);
    QCOMPARE(item->dataMap(), data);
    QCOMPARE(QStringList({item->bl_product(), item->bl_supplier(), item->bl_range(),
                          item->bl_color(), item->bl_band()}),
             choice);
    QVERIFY(!order.changed());
    QCOMPARE(TestSupport::readFile(PricingTest::orderPath("240305-1FX-2")), file);
}

void TestCatalogueSelection::colourPastEndLogs()
{
    PricingTest::copyOrder("240305-1FX-3");
    QVERIFY(m_app->load("240305-1FX-3"));
    VeskOrder& order = m_app->order();
    VeskOrderItem* item = m_app->item(0);
    m_app->switchTo(item);
    // Used as the index: valid positions end at count - 1.
    const int count = m_app->model("colourCBModel")->count();
    // Must be announced before the call, and the test fails if the message never comes. The count
    // appears twice because the index passed equals it: three colours give "index 3 3".
    QTest::ignoreMessage(
        QtCriticalMsg,
        qPrintable(QString("m_colourCBModel.count() < index %1 %2").arg(count).arg(count)));
    order.colourSelected(count);
    // The bad index is logged and otherwise ignored, so the item keeps its colour.
    QCOMPARE(item->bl_color(), QString("Painted"));
    QVERIFY(!order.changed());
}

void TestCatalogueSelection::unusedOperations()
{
    PricingTest::copyOrder("240305-1FX-3");
    QVERIFY(m_app->load("240305-1FX-3"));
    VeskOrder& order = m_app->order();
    // supplierNotes() answers for the current item, so each check needs its own switch; the second
    // item has no notes and gives an empty text.
    m_app->switchTo(m_app->item(0));
    QCOMPARE(order.supplierNotes(), QString("Made to order in six weeks"));
    m_app->switchTo(m_app->item(1));
    QCOMPARE(order.supplierNotes(), QString());

    // Kept to show that addProductDbItem() neither extends the list nor marks the order as
    // changed.
    const QStringList suppliers = m_app->list("supplierCBModel");
    order.addProductDbItem("Another", "supplier");
    QCOMPARE(m_app->list("supplierCBModel"), suppliers);
    QVERIFY(!order.changed());

    // Prices show two decimals. An amount that would read 0.00, such as 0.0004, and a negative one
    // give an empty text instead.
    QCOMPARE(VeskOrder::priceText(12.5), QString("12.50"));
    QCOMPARE(VeskOrder::priceText(0.0004), QString());
    QCOMPARE(VeskOrder::priceText(-3), QString());
}

// App casts the application to QGuiApplication for createModels(); under the guiless main of the
// upload tests that cast would give null.
QTEST_MAIN(TestCatalogueSelection)
#include "tst_catalogue_selection.moc"
