// Option groups built from the option tables, and choosing an option.
#include "pricingtest.h"

#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/optiongroup.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"
#include "tests/support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QtTest>

using PricingTest::App;

namespace {

// Runs a pricing application on product folders holding CSV tables and checks which option groups
// result, how a choice changes them and what lands in the order's JSON file. One App, built in
// initTestCase together with some extra tables, serves all tests. Most tests begin with freshItem,
// which restores an order file, loads it and selects product 0, then inspect the item's
// OptionGroup objects in memory. Several also reread the file through savedOptions, which looks at
// the first order item only and gives an empty array when a key is missing or the JSON does not
// parse.
QJsonArray savedOptions(const QString& orderID)
{
    const QJsonDocument doc =
        QJsonDocument::fromJson(TestSupport::readFile(PricingTest::orderPath(orderID)));
    return doc.object().value("items").toArray().at(0).toObject().value("options").toArray();
}

}

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the
// table of rows for the slot of the same name, which then runs once per row.
class TestOptionTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void groupOrder();
    void groups_data();
    void groups();
    void savedFile();
    void loadedOrderKeepsChoices();
    void tableVariants_data();
    void tableVariants();
    void optionSelected_data();
    void optionSelected();
    void choiceOfAnotherCaseIsSaved();
    void droppedGroupsAreFreed();
    void addOption();

private:
    VeskOrderItem* freshItem();
    std::unique_ptr<App> m_app;
};

void TestOptionTables::initTestCase()
{
    m_app = std::make_unique<App>();
    const QString dir = PricingTest::productDir("Variants") + "/Extras/";
    TestSupport::writeFile(PricingTest::productDir("Upper Info") + "/Extras/_INFO.csv",
                           "Group,Multiple,Required\nColour,Yes,Yes\n");
    TestSupport::writeFile(PricingTest::productDir("Upper Info") + "/Extras/Colour.csv",
                           "Extra,Code\nWhite,W\n");
    // The first row mixes "yes" and "Y", and both must read as true. "Header Only" and
    // "Duplicates" also claim Yes flags here, so tableVariants can show when those flags are not
    // taken over.
    TestSupport::writeFile(dir + "_info.csv",
                           "\xEF\xBB\xBFGroup,Multiple,Required,Notes\r\nCrlf,yes,Y,Two lines\r\n"
                           "Header Only,Yes,Yes,\r\nDuplicates,No,Yes,\r\n");
    // The byte-order mark stands in its own literal because E is a hex digit: joined up, the last
    // escape would read as \xBFE. Before "Group" no split is needed, as G ends the escape.
    TestSupport::writeFile(dir + "Crlf.csv",
                           "\xEF\xBB\xBF"
                           "Extra,Code\r\nOne,1\r\nTwo,2\r\n");
    TestSupport::writeFile(dir + "Header Only.csv", "Extra,Code\n");
    // Duplicate cells misalign the two lists; the default index still counts in the codes.
    TestSupport::writeFile(dir + "Duplicates.csv", "Extra,Code\nA,X\nA,Y\nB,+Z\nC,W\n");
}

void TestOptionTables::cleanupTestCase()
{
    m_app.reset();
}

// Copying the order file first undoes what an earlier test saved, so tests do not depend on each
// other's choices. Returns null when the load fails, hence the QVERIFY(item) in the callers.
VeskOrderItem* TestOptionTables::freshItem()
{
    PricingTest::copyOrder("240305-1FX-1");
    if (!m_app->load("240305-1FX-1"))
        return nullptr;
    m_app->order().productSelected(0);
    return m_app->order().getVeskOrderItem();
}

void TestOptionTables::groupOrder()
{
    VeskOrderItem* item = freshItem();
    QVERIFY(item);
    // The four required groups lead and the rest follow in case-sensitive order, so "CPanels"
    // comes before "Catch" and "135deg" before "90deg". "Rail Size" sorts with the optional ones
    // because its default takes away the required flag.
    const QStringList expected{"Colour",
                               "Frame Style",
                               "Louvre Size",
                               "Shutter Style",
                               "Astragal",
                               "Bay Posts 135deg",
                               "Bay Posts 90deg",
                               "Build Out",
                               "CPanels",
                               "Catch",
                               "FlexiBayJoint",
                               "Frame Application",
                               "Frame Application Cafe-",
                               "Frame Application Zidi-",
                               "Frame Style Cafe-",
                               "Frame Style Tier-",
                               "Hinge Colour",
                               "Rail Size",
                               "RearCovers",
                               "TPosts",
                               "TierPremium",
                               "Tilt Bar"};
    QCOMPARE(PricingTest::groupNames(*item), expected);
    QVERIFY(m_app->order().getOptionsModel() != nullptr);

    // Loading the same product again only re-sorts: same objects, same order.
    OptionGroup* first = item->optionsModel()->at(0);
    m_app->order().loadOptions();
    QCOMPARE(PricingTest::groupNames(*item), expected);
    QCOMPARE(item->optionsModel()->at(0), first);
}

void TestOptionTables::groups_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("required");
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QStringList>("codes");

    // Without a default the choices start with a blank entry that has no code. The lists are then
    // shifted by one: "63mm" is choice 1 but its code L63 is at 0.
    QTest::newRow("required, no default")
        << "Louvre Size" << QStringList({"", "63mm", "76mm", "89mm", "114mm"}) << "" << true
        << false << "Blade width" << QStringList({"L63", "L76", "L89", "L114"});
    // A leading plus in the code marks the default. It stays in the stored code, the blank entry
    // is dropped, and the group no longer counts as required since it already has a value.
    QTest::newRow("default overrides required")
        << "Rail Size" << QStringList({"50mm", "100mm"}) << "50mm" << false << false << ""
        << QStringList({"+R50", "R100"});
    QTest::newRow("default of an optional group")
        << "Frame Application" << QStringList({"Inside Recess", "Outside Recess", "Face Fix"})
        << "Inside Recess" << false << false << "" << QStringList({"+FAI", "FAO", "FAF"});
    // A table that the group list does not mention still becomes a group, with both flags false
    // and no notes.
    QTest::newRow("no row in the group list")
        << "Hinge Colour" << QStringList({"", "White", "Brass", "Antique Brass"}) << "" << false
        << false << "" << QStringList({"HW", "HB", "HAB"});
    QTest::newRow("multiple") << "Build Out"
                              << QStringList({"None", "All Sides 25mm", "All Sides 50mm", "Custom"})
                              << "None" << false << true << ""
                              << QStringList({"+BO0", "BOA25", "BOA50", "BOC"});
    // A sole option is not chosen automatically; the blank entry stays in front and the
    // description stays empty.
    QTest::newRow("multiple, single option") << "TPosts" << QStringList({"", "TPosts"}) << ""
                                             << false << true << "" << QStringList({"TP"});
    // Groups whose name ends in a hyphen are built like the others; savedFile checks that they
    // stay out of the order file.
    QTest::newRow("auxiliary") << "Frame Style Cafe-" << QStringList({"", "Classic", "Zidi L"})
                               << "" << false << false << "" << QStringList({"FCL", "FZL"});
}

void TestOptionTables::groups()
{
    QFETCH(QString, group);
    QFETCH(QStringList, choices);
    QFETCH(QString, description);
    QFETCH(bool, required);
    QFETCH(bool, multi);
    QFETCH(QString, notes);
    QFETCH(QStringList, codes);

    VeskOrderItem* item = freshItem();
    QVERIFY(item);
    const OptionGroup* g = item->getOptionGroup(group);
    QVERIFY(g);
    QCOMPARE(g->descList(), choices);
    QCOMPARE(g->description(), description);
    QCOMPARE(g->isReqd(), required);
    QCOMPARE(g->isMulti(), multi);
    QCOMPARE(g->notes(), notes);
    QCOMPARE(g->m_codes, codes);
    // The item is the QObject parent, so deleting the item deletes its groups too.
    QCOMPARE(g->parent(), item);
}

void TestOptionTables::savedFile()
{
    // No saveOrder call follows, so the file is read just as freshItem leaves it.
    QVERIFY(freshItem());
    QMap<QString, QString> codes;
    for (const QJsonValue& v : savedOptions("240305-1FX-1")) {
        const QJsonObject o = v.toObject();
        QVERIFY2(!o.value("group").toString().endsWith('-'),
                 qPrintable(o.value("group").toString()));
        codes.insert(o.value("group").toString(), o.value("code").toString());
    }
    // The plus that marks a default is written out with the code.
    QCOMPARE(codes.value("Rail Size"), QString("+R50"));
    QCOMPARE(codes.value("Frame Application"), QString("+FAI"));
    QCOMPARE(codes.value("Build Out"), QString("+BO0"));
    // This group has no default and nothing was chosen, so it must be absent. value() would return
    // an empty string in that case as well, so contains() is what tells the two apart.
    QVERIFY(!codes.contains("Louvre Size"));
}

void TestOptionTables::loadedOrderKeepsChoices()
{
    PricingTest::copyOrder("240305-1FX-2");
    QVERIFY(m_app->load("240305-1FX-2"));
    VeskOrderItem* item = m_app->order().getVeskOrderItem();
    QVERIFY(item);
    // The catalogue ends at 114mm. The size 47mm kept from the order is appended after the
    // catalogue's choices, not sorted in, and remains the selected one.
    QCOMPARE(item->getOptionGroup("Louvre Size")->descList(),
             QStringList({"", "63mm", "76mm", "89mm", "114mm", "47mm"}));
    QCOMPARE(item->getOptionGroup("Louvre Size")->description(), QString("47mm"));
    QCOMPARE(item->getOptionGroup("Colour")->description(), QString("Pure White"));
    // This group is not among those the catalogue yields in groupOrder. It survives with a blank
    // entry and its one stored choice.
    QCOMPARE(item->getOptionGroup("Old Group")->descList(), QStringList({"", "Ivory"}));
    // The catalogue's groups join the stored ones; required ones lead.
    const QStringList names = PricingTest::groupNames(*item);
    QCOMPARE(names.mid(0, 4),
             QStringList({"Colour", "Frame Style", "Louvre Size", "Shutter Style"}));
    QVERIFY(names.contains("Old Group"));
}

void TestOptionTables::tableVariants_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("required");
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QString>("notes");

    // The table in _INFO.csv says Yes for both flags, yet false is expected for both, and no group
    // named after that file may appear.
    QTest::newRow("upper-case group list is neither a group nor read")
        << "Upper Info" << QStringList({"Colour"}) << "Colour" << QStringList({"", "White"}) << ""
        << false << false << "";
    // The required "Crlf" leads and the other two follow by name, although the group list has
    // "Header Only" before "Duplicates".
    const QStringList variants{"Crlf", "Duplicates", "Header Only"};
    QTest::newRow("byte-order mark and CRLF")
        << "Variants" << variants << "Crlf" << QStringList({"", "One", "Two"}) << "" << true << true
        << "Two lines";
    // With no data rows there is not even a blank choice, and the Yes flags from the group list do
    // not apply.
    QTest::newRow("header only") << "Variants" << variants << "Header Only" << QStringList() << ""
                                 << false << false << "";
    // The codes are X, Y, +Z, W, so the default is at index 2. The repeated A is dropped from the
    // choices, leaving A, B, C, where index 2 is C although the plus stood beside B. Having a
    // default also clears the required flag.
    QTest::newRow("duplicate cells") << "Variants" << variants << "Duplicates"
                                     << QStringList({"A", "B", "C"}) << "C" << false << false << "";
    // A product name that climbs out with ".." must yield no groups. The empty group name ends the
    // test after that check.
    QTest::newRow("hostile product") << "../Products/Varlo Shutters" << QStringList() << ""
                                     << QStringList() << "" << false << false << "";
}

void TestOptionTables::tableVariants()
{
    QFETCH(QString, product);
    QFETCH(QStringList, groups);
    QFETCH(QString, group);
    QFETCH(QStringList, choices);
    QFETCH(QString, description);
    QFETCH(bool, required);
    QFETCH(bool, multi);
    QFETCH(QString, notes);

    VeskOrderItem* item = freshItem();
    QVERIFY(item);
    // Groups left from the product that freshItem selected would spoil the exact comparison of
    // names below. The new product has to be set before loadOptions, which takes no argument and
    // works from the order's current state.
    item->clear(VeskOrderItem::ClearProduct);
    item->set_bl_product(product);
    // All three tables load whichever group the row examines, so each "Variants" row logs this
    // error. Qt Test fails a test when an announced message never arrives, so other products must
    // not announce it.
    if (product == "Variants")
        QTest::ignoreMessage(
            QtCriticalMsg, QRegularExpression("^format error in csv file: .*/Header Only\\.csv$"));
    m_app->order().loadOptions();
    QCOMPARE(PricingTest::groupNames(*item), groups);
    if (group.isEmpty())
        return;
    const OptionGroup* g = item->getOptionGroup(group);
    QCOMPARE(g->descList(), choices);
    QCOMPARE(g->description(), description);
    QCOMPARE(g->isReqd(), required);
    QCOMPARE(g->isMulti(), multi);
    QCOMPARE(g->notes(), notes);
}

void TestOptionTables::optionSelected_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("multiple");
    QTest::addColumn<bool>("written");

    // The index is the row of the group in the model, not of the choice. Row 99 does not exist, so
    // the call logs an error and 76mm stays.
    QTest::newRow("bad row") << "Louvre Size"
                             << "63mm" << 99 << "optionSelected invalid index 99"
                             << "76mm" << 4 << false;
    // An index of -1 asks for a lookup by group name. When that finds nothing, the -1 itself is
    // reported as invalid.
    QTest::newRow("unknown name") << "No Such"
                                  << "63mm" << -1 << "optionSelected invalid index -1"
                                  << "76mm" << 4 << false;
    QTest::newRow("by name") << "Louvre Size"
                             << "63mm" << -1 << ""
                             << "63mm" << 4 << true;
    // "Louvre Size" is at row 2, after "Colour" and "Frame Style". The choice still comes from the
    // text: entry 2 of its own list would be 76mm.
    QTest::newRow("by row") << "Louvre Size"
                            << "63mm" << 2 << ""
                            << "63mm" << 4 << true;
    QTest::newRow("cleared") << "Louvre Size"
                             << "" << -1 << ""
                             << "" << 4 << true;
    // A group with no quantity gets 1 when chosen, while the rows above keep their 4.
    QTest::newRow("multiple 0 becomes 1") << "Colour"
                                          << "Cream" << -1 << ""
                                          << "Cream" << 1 << true;
}

void TestOptionTables::optionSelected()
{
    QFETCH(QString, group);
    QFETCH(QString, choice);
    QFETCH(int, index);
    QFETCH(QString, log);
    QFETCH(QString, description);
    QFETCH(int, multiple);
    QFETCH(bool, written);

    VeskOrderItem* item = freshItem();
    QVERIFY(item);
    VeskOrder& order = m_app->order();
    OptionGroup* louvre = item->getOptionGroup("Louvre Size");
    // These values give "Louvre Size" a known state even in rows that address another group, so
    // the test can see that it is left alone.
    louvre->set_description("76mm");
    louvre->set_price("9.99");
    louvre->set_multiple(4);
    OptionGroup* target = item->getOptionGroup(group);
    if (target) {
        // Leftover calculation data and a manual price are planted so that their reset by an
        // accepted choice can be seen.
        target->set_optsCalcMap({{"rrp", 5.0}});
        target->set_manualPrice(true);
    }
    // The prepared state is saved before the snapshot is taken, so a later difference in the file
    // can only come from optionSelected.
    order.set_changed(true);
    QVERIFY(order.saveOrder(0));
    const QByteArray file = TestSupport::readFile(PricingTest::orderPath("240305-1FX-1"));

    if (!log.isEmpty())
        QTest::ignoreMessage(QtCriticalMsg, qPrintable(log));
    order.optionSelected(group, choice, index);

    QCOMPARE(louvre->description(), group == "Louvre Size" ? description : QString("76mm"));
    if (target) {
        QCOMPARE(target->description(), description);
        QCOMPARE(target->multiple(), multiple);
        if (log.isEmpty()) {
            QCOMPARE(target->optsCalcMap(), QVariantMap());
            QVERIFY(!target->manualPrice());
            // The unit cost of these options is 0, so the price text is empty.
            QCOMPARE(target->price(), QString());
        }
    }
    QCOMPARE(TestSupport::readFile(PricingTest::orderPath("240305-1FX-1")) != file, written);
    // Holds for both outcomes: an accepted choice has already been saved, and a rejected one
    // leaves nothing pending.
    QVERIFY(!order.changed());
}

void TestOptionTables::choiceOfAnotherCaseIsSaved()
{
    VeskOrderItem* item = freshItem();
    QVERIFY(item);
    VeskOrder& order = m_app->order();
    QVERIFY(!order.changed());
    order.optionSelected("build out", "All Sides 25mm", -1);
    QCOMPARE(item->getOptionGroup("Build Out")->description(), QString("All Sides 25mm"));
    // Here the choice leaves the order marked as changed, unlike the rows of optionSelected, so
    // saveOrder must run before the file is read.
    QVERIFY(order.changed());
    QVERIFY(order.saveOrder(0));
    bool found = false;
    for (const QJsonValue& v : savedOptions("240305-1FX-1")) {
        // The file must carry the table's spelling "Build Out", not the lower-case name passed in.
        if (v.toObject().value("group").toString() == "Build Out")
            found = v.toObject().value("description").toString() == "All Sides 25mm";
    }
    QVERIFY(found);
}

void TestOptionTables::droppedGroupsAreFreed()
{
    VeskOrderItem* item = freshItem();
    QVERIFY(item);
    // A QPointer turns null when its object is destroyed, so it can be tested after the deletion
    // where a plain pointer would dangle.
    QList<QPointer<OptionGroup>> first;
    for (int i = 0; i < item->optionsModel()->count(); ++i)
        first.append(item->optionsModel()->at(i));
    // Unlike loadOptions for the same product, which keeps the objects, each selection replaces
    // the groups. Fifty runs make leftovers pile up visibly in the counts below.
    for (int run = 0; run < 50; ++run)
        m_app->order().productSelected(0);
    // Control does not return to the event loop inside a test, so objects released with
    // deleteLater would still exist without this call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    for (const QPointer<OptionGroup>& g : qAsConst(first))
        QVERIFY(g.isNull());
    // findChildren searches recursively, so this also finds dropped groups that ended up under the
    // application or the order instead of the item. Only those in the current model may remain.
    const QList<OptionGroup*> alive =
        qApp->findChildren<OptionGroup*>() + m_app->order().findChildren<OptionGroup*>();
    QCOMPARE(alive.size(), item->optionsModel()->count());
    QCOMPARE(item->findChildren<OptionGroup*>().size(), item->optionsModel()->count());
}

void TestOptionTables::addOption()
{
    VeskOrderItem* item = freshItem();
    QVERIFY(item);
    m_app->order().addOption("Extra Handles", "Brass pair", true);
    const OptionGroup* g = item->getOptionGroup("Extra Handles");
    QVERIFY(g);
    QVERIFY(g->isAdded());
    QVERIFY(g->isMulti());
    QCOMPARE(g->descList(), QStringList({"", "Brass pair"}));
    // By name it would fall between "Catch" and "FlexiBayJoint", but an added group goes to the
    // end.
    QCOMPARE(PricingTest::groupNames(*item).last(), QString("Extra Handles"));
    // addOption has saved the order by itself, so the file can be read without a saveOrder call.
    QVERIFY(!m_app->order().changed());
    bool saved = false;
    for (const QJsonValue& v : savedOptions("240305-1FX-1"))
        saved = saved || v.toObject().value("group").toString() == "Extra Handles";
    QVERIFY(saved);
}

// The class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it has to be
// included at the end, after the class definition.
QTEST_MAIN(TestOptionTables)
#include "tst_option_tables.moc"
