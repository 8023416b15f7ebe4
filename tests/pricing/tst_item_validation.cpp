// Item processing: warnings of the shutter and handle rules, gates, and a whole item end to end.
#include "pricingtest.h"

#include "foundation/appsettings.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/optiongroup.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"
#include "tests/support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <climits>

using PricingTest::App;

namespace {

// Follows the last panel line in panelsDesc(). Expected texts put a space before it after a plain
// width, but none after a "Too wide" or "Too narrow" tag.
const QString kPanelsTail = QStringLiteral(
    "<br><br><font size='2'>Widths after accounting for:<br>Frame width, T-Post widths<br>"
    "Hinges & LR door gaps");

// "Group=Description" pairs, applied in order; an empty description clears the choice.
using Choices = QStringList;

}

// Runs whole items through processOrderItem() and compares the warnings, their order and the panel
// description, then the prices, signals and saved file. The helpers shutter() and snugra() build a
// complete list of choices and pass it to configure(), which fills the fixture item and processes
// it once. Tests then either check that result or change the item and process it again. The App is
// shared by all tests, while init() restores the one setting that a test changes.
class TestItemValidation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void mainLine_data();
    void mainLine();
    void panelWidthCheckOff();
    void handles_data();
    void handles();
    void buildOutQuantity_data();
    void buildOutQuantity();
    void zeroSize();
    void hostileSizes_data();
    void hostileSizes();
    void noCurrentItem();
    void unforcedCallOnUnchangedOrder();
    void forcedCallSaves();
    void handPricedItemKeepsBand();
    void endToEnd();

private:
    // The blank fixture order's item, configured as the end-to-end shutter unless a row says
    // otherwise, then processed once.
    VeskOrderItem* shutter(int width = 1200, int drop = 1500,
                           const QVariantMap& data = {{"PanelConfig", "LTR"}, {"TPost1", 600}},
                           const Choices& choices = {});
    VeskOrderItem* snugra(const QString& handleType, const QVariantMap& data,
                          const Choices& choices);
    VeskOrderItem* configure(const QString& product, const QString& range, const QString& colour,
                             int width, int drop, const QVariantMap& data, const Choices& choices);
    // Created once in initTestCase(); configure() asks it for the fixture item again for each
    // test.
    std::unique_ptr<App> m_app;
};

void TestItemValidation::initTestCase()
{
    m_app = std::make_unique<App>();
}

void TestItemValidation::cleanupTestCase()
{
    m_app.reset();
}

// Runs before every test and data row, so the switched-off check of panelWidthCheckOff() does not
// hide panel warnings elsewhere.
void TestItemValidation::init()
{
    Utils::localSettings->remove("panelWidthChk_b");
}

// Writes descriptions straight to the groups instead of going through optionSelected(), so the
// item is processed with all choices in place. The options are loaded first because the groups
// must exist before they can be looked up.
VeskOrderItem* TestItemValidation::configure(const QString& product, const QString& range,
                                             const QString& colour, int width, int drop,
                                             const QVariantMap& data, const Choices& choices)
{
    VeskOrderItem* it = m_app->fixtureItem(product, "Quillane", range, colour, width, drop);
    if (!it)
        return nullptr;
    VeskOrder& order = m_app->order();
    it->set_dataMap(data);
    order.loadOptions();
    for (const QString& choice : choices) {
        // Splits at the first equals sign. "Louvre Size=" therefore gives an empty description,
        // which clears the group.
        const int eq = int(choice.indexOf('='));
        OptionGroup* group = it->getOptionGroup(choice.left(eq));
        // A misspelt group name in a row stops the run and prints the entry; a null pointer would
        // otherwise be used on the next line.
        if (!group)
            qFatal("no group %s", qPrintable(choice));
        group->set_description(choice.mid(eq + 1));
        // A choice with a quantity of 0 would add nothing to the extras, so it is raised to 1. A
        // quantity already present is kept.
        if (group->multiple() == 0)
            group->set_multiple(1);
    }
    order.processOrderItem(true);
    return it;
}

// The base choices give an item without warnings at the default size. Extra choices are appended
// and applied later, so "Louvre Size=63mm" from a row overrides the 76mm here.
VeskOrderItem* TestItemValidation::shutter(int width, int drop, const QVariantMap& data,
                                           const Choices& choices)
{
    Choices all{"Colour=Pure White", "Frame Style=Classic", "Louvre Size=76mm",
                "Shutter Style=Full Height", "TPosts=TPosts"};
    all += choices;
    return configure("Varlo Shutters", "Hardwood", "Painted", width, drop, data, all);
}

// The size is fixed at 500 by 1000, so only the handle rules vary. An empty handleType produces
// "Handle Type=", which clears that group.
VeskOrderItem* TestItemValidation::snugra(const QString& handleType, const QVariantMap& data,
                                          const Choices& choices)
{
    Choices all{"Colour=White", "Panel Configuration=Single", "Handle Type=" + handleType};
    all += choices;
    return configure("Snugra Shutter", "Glass Door", "White", 500, 1000, data, all);
}

void TestItemValidation::mainLine_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("drop");
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<Choices>("choices");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QString>("panels"); // "keep": the earlier description stays

    const QString tooNarrow = "Panel 1 is 149mm wide. Minimum panel width is 150mm";
    // The post stands at 600, halfway, and each panel comes out at 600 less 57, which is 543.
    QTest::newRow("clean") << 1200 << 1500 << QVariantMap{{"PanelConfig", "LTR"}, {"TPost1", 600}}
                           << Choices() << QStringList()
                           << "1. L 543mm <br>2. R 543mm " + kPanelsTail;
    // Any earlier warning stops the panel description from being rewritten, so the text set before
    // processing must survive.
    QTest::newRow("earlier warning keeps the panels")
        << 1200 << 1500 << QVariantMap{{"PanelConfig", "LTR"}, {"TPost1", 600}}
        << Choices{"Louvre Size="} << QStringList{"Louvre Size: You must make a selection"}
        << "keep";
    // A single panel loses 94 to frame and gaps: 243 leaves 149, one below the minimum, while 244
    // in the next row leaves exactly 150 and passes.
    QTest::newRow("149mm panel") << 243 << 1500 << QVariantMap{{"PanelConfig", "L"}} << Choices()
                                 << QStringList{tooNarrow}
                                 << "1. L 149mm  <font color='red'> Too narrow</font>"
            + kPanelsTail;
    QTest::newRow("150mm panel") << 244 << 1500 << QVariantMap{{"PanelConfig", "L"}} << Choices()
                                 << QStringList() << "1. L 150mm " + kPanelsTail;
    // Both panels hang on the left, so the bi-fold limit applies. A width of 1697 gives 801 each
    // and a warning per panel; 1695 gives 800 each, which is still allowed.
    QTest::newRow("bi-fold 801 with 63mm")
        << 1697 << 1500 << QVariantMap{{"PanelConfig", "LL"}} << Choices{"Louvre Size=63mm"}
        << QStringList{"Panel 1: Bi Fold Panels with 63mm Louvres cannot exceed 800mm.",
                       "Panel 2: Bi Fold Panels with 63mm Louvres cannot exceed 800mm."}
        << "1. L 801mm  <font color='red'> Too wide</font><br>"
           "2. L 801mm  <font color='red'> Too wide</font>"
            + kPanelsTail;
    QTest::newRow("bi-fold 800 with 63mm")
        << 1695 << 1500 << QVariantMap{{"PanelConfig", "LL"}} << Choices{"Louvre Size=63mm"}
        << QStringList() << "1. L 800mm <br>2. L 800mm " + kPanelsTail;
    // One millimetre under the limit brings a warning for each of the three panels and one more
    // for the item. Height problems do not hold back the panel widths, which are still described.
    QTest::newRow("too short for the rails")
        << 1500 << 299 << QVariantMap{{"PanelConfig", "LLR"}} << Choices{"Rail Size=100mm"}
        << QStringList{"Panel 1: Minimum height for 76mm Louvre size with 100mm Rails is 300mm",
                       "Panel 2: Minimum height for 76mm Louvre size with 100mm Rails is 300mm",
                       "Panel 3: Minimum height for 76mm Louvre size with 100mm Rails is 300mm",
                       "Height is less than the minimum of 300mm."}
        << "1. L 467mm <br>2. L 467mm <br>3. R 467mm " + kPanelsTail;
    QTest::newRow("no configuration") << 1200 << 1500 << QVariantMap() << Choices()
                                      << QStringList{"No Panel Configuration"} << "keep";
    // Lower-case letters are accepted and shown as capitals. The stretch between the posts at 600
    // and 1200 has no panel letter, so two panels of 543 are listed, not three.
    QTest::newRow("lower-case configuration")
        << 1800 << 1500 << QVariantMap{{"PanelConfig", "lttr"}, {"TPost1", 600}, {"TPost2", 1200}}
        << Choices() << QStringList() << "1. L 543mm <br>2. R 543mm " + kPanelsTail;
    QTest::newRow("post without measurement")
        << 1800 << 1500 << QVariantMap{{"PanelConfig", "LRTLR"}} << Choices()
        << QStringList{"No measurement for TPost1"} << "keep";
    // Six T letters exceed the limit of five. TPost6 has a value, which does not make up for the
    // five missing ones, and the limit is reported before the measurements.
    QTest::newRow("six posts") << 1800 << 1500
                               << QVariantMap{{"PanelConfig", "LTLTLTLTLTLTL"}, {"TPost6", 5}}
                               << Choices()
                               << QStringList{"You can only have a maximum of 5 T Posts",
                                              "No measurement for TPost1",
                                              "No measurement for TPost2",
                                              "No measurement for TPost3",
                                              "No measurement for TPost4",
                                              "No measurement for TPost5"}
                               << "keep";
    // The text "x" counts as no measurement for panel 4. CPanel6 is absent too but gets no warning
    // of its own; the message about the maximum covers it.
    QTest::newRow("six custom panels")
        << 1800 << 1500
        << QVariantMap{{"PanelConfig", "LCLCLCLCLCLCL"},
                       {"CPanel1", 1},
                       {"CPanel2", 2},
                       {"CPanel3", 3},
                       {"CPanel4", "x"},
                       {"CPanel5", 5}}
        << Choices()
        << QStringList{"You can only have a maximum of 5 custom width panels.",
                       "No measurement for Custom Panel 4"}
        << "keep";
    QTest::newRow("ends with T") << 1800 << 1500
                                 << QVariantMap{{"PanelConfig", "LRT"}, {"TPost1", 900}}
                                 << Choices()
                                 << QStringList{"Panel Configuration cannot end with a T"}
                                 << "keep";
    // A trailing C is still counted as custom panel 1, so the missing measurement is reported
    // before the bad ending.
    QTest::newRow("ends with C") << 1800 << 1500 << QVariantMap{{"PanelConfig", "LRC"}} << Choices()
                                 << QStringList{"No measurement for Custom Panel 1",
                                                "Panel Configuration cannot end with a C"}
                                 << "keep";
    // Full height is allowed up to and including 2200; this row and the next sit on either side of
    // that limit.
    QTest::newRow("tall full height")
        << 1200 << 2201 << QVariantMap{{"PanelConfig", "LTR"}, {"TPost1", 600}} << Choices()
        << QStringList{"For a height over 2200mm you must select Divider Rails or Tier on Tier "
                       "shutter Style"}
        << "1. L 543mm <br>2. R 543mm " + kPanelsTail;
    QTest::newRow("2200 is not tall")
        << 1200 << 2200 << QVariantMap{{"PanelConfig", "LTR"}, {"TPost1", 600}} << Choices()
        << QStringList() << "1. L 543mm <br>2. R 543mm " + kPanelsTail;
    // A transom at 200 leaves 2500 - 200 = 2300 for the other tier, over the limit of 2200. At
    // 1000 the tiers are 1000 and 1500, and both fit.
    QTest::newRow("transom 200 in 2500")
        << 1200 << 2500
        << QVariantMap{{"PanelConfig", "LTR"}, {"TPost1", 600}, {"TransomHeight", 200}}
        << Choices{"Shutter Style=Tier on Tier with Transom"}
        << QStringList{"Each tier height must not exceed 2200mm"}
        << "1. L 543mm <br>2. R 543mm " + kPanelsTail;
    QTest::newRow("transom 1000 in 2500")
        << 1200 << 2500
        << QVariantMap{{"PanelConfig", "LTR"}, {"TPost1", 600}, {"TransomHeight", 1000}}
        << Choices{"Shutter Style=Tier on Tier with Transom"} << QStringList()
        << "1. L 543mm <br>2. R 543mm " + kPanelsTail;
    // A transom equal to the drop already counts as too high, because it would leave no second
    // tier.
    QTest::newRow("transom at the drop")
        << 1200 << 1500
        << QVariantMap{{"PanelConfig", "LTR"}, {"TPost1", 600}, {"TransomHeight", 1500}}
        << Choices{"Shutter Style=Tier on Tier with Transom"}
        << QStringList{"Transom height exceeds Shutter height"}
        << "1. L 543mm <br>2. R 543mm " + kPanelsTail;
    QTest::newRow("no split height")
        << 1200 << 1500 << QVariantMap{{"PanelConfig", "LTR"}, {"TPost1", 600}}
        << Choices{"Shutter Style=Tier on Tier no Transom"}
        << QStringList{"No measurement for Split height"}
        << "1. L 543mm <br>2. R 543mm " + kPanelsTail;
    // The rails are positions, not section heights: 100 and 2400 in 3000 make sections of 100,
    // 2300 and 600, and the middle one is too tall. Rails at 800 and 1600 make 800, 800 and 1400.
    QTest::newRow("rails 100 and 2400 in 3000")
        << 1200 << 3000
        << QVariantMap{{"PanelConfig", "LTR"},
                       {"TPost1", 600},
                       {"DividerRail1", 100},
                       {"DividerRail2", 2400}}
        << Choices{"Shutter Style=Divider Rail x 2"}
        << QStringList{"Each divider rail section height must not exceed 2200mm"}
        << "1. L 543mm <br>2. R 543mm " + kPanelsTail;
    QTest::newRow("rails 800 and 1600 in 3000")
        << 1200 << 3000
        << QVariantMap{{"PanelConfig", "LTR"},
                       {"TPost1", 600},
                       {"DividerRail1", 800},
                       {"DividerRail2", 1600}}
        << Choices{"Shutter Style=Divider Rail x 2"} << QStringList()
        << "1. L 543mm <br>2. R 543mm " + kPanelsTail;
    QTest::newRow("second rail missing")
        << 1200 << 1500
        << QVariantMap{{"PanelConfig", "LTR"}, {"TPost1", 600}, {"DividerRail1", 700}}
        << Choices{"Shutter Style=Divider Rail x 2"}
        << QStringList{"No measurement for Divider Rail 2"}
        << "1. L 543mm <br>2. R 543mm " + kPanelsTail;
    // With a single rail no section limit is expected to apply, although 2499 remains on one side,
    // and any positive position will do as a measurement.
    QTest::newRow("single rail of 1 in 2500")
        << 1200 << 2500 << QVariantMap{{"PanelConfig", "LTR"}, {"TPost1", 600}, {"DividerRail1", 1}}
        << Choices{"Shutter Style=Divider Rail"} << QStringList()
        << "1. L 543mm <br>2. R 543mm " + kPanelsTail;
    // 1250 less 57 gives panels of 1193, over the 850 limit for single hung ones. The width of
    // 2500 also exceeds two separate maximums, the range at 1800 and the price band at 2400, and
    // each is reported.
    QTest::newRow("wider than the price band")
        << 2500 << 1500 << QVariantMap{{"PanelConfig", "LTR"}, {"TPost1", 1250}}
        << Choices{"Catch=Magnetic"}
        << QStringList{"Panel 1: Single Hung Panels with 76mm Louvres cannot exceed 850mm.",
                       "Panel 2: Single Hung Panels with 76mm Louvres cannot exceed 850mm.",
                       "Width is greater than the range maximum of 1800mm.",
                       "Width is greater than maximum in price band (2400mm)."}
        << "1. L 1193mm  <font color='red'> Too wide</font><br>"
           "2. R 1193mm  <font color='red'> Too wide</font>"
            + kPanelsTail;
}

// Starts from an item already processed without warnings, then applies the row and processes it
// again. This shows that the second run replaces the earlier results instead of adding to them.
void TestItemValidation::mainLine()
{
    QFETCH(int, width);
    QFETCH(int, drop);
    QFETCH(QVariantMap, data);
    QFETCH(Choices, choices);
    QFETCH(QStringList, warnings);
    QFETCH(QString, panels);

    VeskOrder& order = m_app->order();
    VeskOrderItem* it = shutter(1200, 1500, {{"PanelConfig", "LTR"}, {"TPost1", 600}});
    QVERIFY(it);
    // A marker the processing would never produce, so "keep" rows can tell an untouched
    // description from one written again with the same text.
    it->assign_panelsDesc("earlier");
    it->set_bl_width(width);
    it->set_bl_drop(drop);
    it->set_dataMap(data);
    for (const QString& choice : choices) {
        const int eq = int(choice.indexOf('='));
        it->getOptionGroup(choice.left(eq))->set_description(choice.mid(eq + 1));
    }
    order.processOrderItem(true);

    QCOMPARE(it->m_warnings, warnings);
    // The order repeats the item's warnings as one text joined by line breaks, with a matching
    // count; list, text and count must agree after each run.
    QCOMPARE(order.warning(), warnings.join('\n'));
    QCOMPARE(order.numWarns(), int(warnings.size()));
    QCOMPARE(it->panelsDesc(), panels == "keep" ? QString("earlier") : panels);
}

// The same 243 width warns about a 149mm panel in mainLine(). With the setting off, both the
// warning and the panel description disappear.
void TestItemValidation::panelWidthCheckOff()
{
    // Must come before shutter(), which already processes the item.
    Utils::localSettings->setValue("panelWidthChk_b", false);
    VeskOrderItem* it = shutter(243, 1500, {{"PanelConfig", "L"}});
    QVERIFY(it);
    QCOMPARE(it->m_warnings, QStringList());
    QCOMPARE(it->panelsDesc(), QString());
}

// Missing selections are reported before missing measurements. Window handles ask for a colour, a
// packer and a rebate position; door handles ask for their own colour group and an H-rail position
// instead. No handle, or no type at all, asks for nothing.
void TestItemValidation::handles_data()
{
    QTest::addColumn<QString>("handleType");
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<Choices>("choices");
    QTest::addColumn<QStringList>("warnings");

    const QString location = "Handle Location: You must make a selection";
    const Choices chosen{"Handle Colour=Black", "Handle Packer=None"};
    QTest::newRow("window, centre rebate")
        << "Window Handle" << QVariantMap{{"Handle_Rebate_Position", "Centre"}} << chosen
        << QStringList{location};
    // Unlike the panel configuration, the word Centre is case-sensitive here, so the lower-case
    // form counts as no value.
    QTest::newRow("window, lower-case centre")
        << "Window Handle" << QVariantMap{{"Handle_Rebate_Position", "centre"}} << chosen
        << QStringList{location, "No value for handle rebate position"};
    // Numbers read from JSON arrive as doubles, so 40.0 has to be accepted just like the text "40"
    // and the integer 12 in other rows.
    QTest::newRow("window, rebate 40 from a file")
        << "Window Handle" << QVariantMap{{"Handle_Rebate_Position", 40.0}} << chosen
        << QStringList{location};
    QTest::newRow("window, nothing chosen")
        << "Window Handle" << QVariantMap{{"Handle_Rebate_Position", "40"}} << Choices()
        << QStringList{location, "Handle Colour: You must make a selection",
                       "Handle Packer: You must make a selection"};
    QTest::newRow("window, all chosen")
        << "Window Handle" << QVariantMap{{"Handle_Rebate_Position", 12}}
        << Choices{"Handle Colour=Black", "Handle Packer=None", "Handle Location=Left"}
        << QStringList();
    QTest::newRow("door without H-rail")
        << "Door Handle" << QVariantMap() << Choices{"Handle Location=Left"}
        << QStringList{"Door Handle Colour: You must make a selection",
                       "No value for handle H-Rail position"};
    QTest::newRow("door with H-rail")
        << "Door Handle" << QVariantMap{{"HRailPosition", "900"}}
        << Choices{"Handle Location=Left", "Door Handle Colour=Black 150mm"} << QStringList();
    QTest::newRow("no handle") << "No Handle" << QVariantMap() << Choices() << QStringList();
    QTest::newRow("no handle type") << "" << QVariantMap() << Choices() << QStringList();
}

void TestItemValidation::handles()
{
    QFETCH(QString, handleType);
    QFETCH(QVariantMap, data);
    QFETCH(Choices, choices);
    QFETCH(QStringList, warnings);
    VeskOrderItem* it = snugra(handleType, data, choices);
    QVERIFY(it);
    QCOMPARE(it->m_warnings, warnings);
    QCOMPARE(m_app->order().numWarns(), int(warnings.size()));
}

// The 12.5 in each row is the T-post chosen by shutter(). Custom build-out costs 60 for each side
// with a size, so two sides add 120 and none adds nothing but a warning.
void TestItemValidation::buildOutQuantity_data()
{
    QTest::addColumn<QString>("buildOut");
    QTest::addColumn<QString>("sides");
    QTest::addColumn<int>("multiple");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<double>("extras");
    QTest::newRow("custom, two sides")
        << "Custom"
        << "L:25mm R:25mm T:  B: " << 2 << QStringList() << 12.5 + 120;
    QTest::newRow("custom, no sizes")
        << "Custom"
        << "L: R: T: B:" << 0 << QStringList{"No values for Custom Buildouts"} << 12.5;
    // All sides are charged as a single quantity by length: 12 times the 5.4 m perimeter of 1200
    // by 1500, times 1.2, is 77.76. With the T-post the extras are 90.26.
    QTest::newRow("all sides") << "All Sides 25mm"
                               << "L:25mm R:25mm T:25mm B:25mm" << 1 << QStringList()
                               << 12.5 + 12 * 2 * 2.7 * 1.2;
}

// Processing must correct a stale quantity by itself, signal that once, and leave it alone when
// nothing has changed since.
void TestItemValidation::buildOutQuantity()
{
    QFETCH(QString, buildOut);
    QFETCH(QString, sides);
    QFETCH(int, multiple);
    QFETCH(QStringList, warnings);
    QFETCH(double, extras);
    VeskOrderItem* it = shutter();
    QVERIFY(it);
    OptionGroup* group = it->getOptionGroup("Build Out");
    // 5 differs from each expected quantity, 2, 0 and 1, so every row has to produce exactly one
    // change.
    group->set_multiple(5);
    // Extends the existing map; replacing it would drop PanelConfig and TPost1 and add warnings of
    // its own.
    QVariantMap data = it->dataMap();
    data.insert("CustomBuildout", sides);
    it->set_dataMap(data);
    group->set_description(buildOut);
    QSignalSpy changed(group, &OptionGroup::multipleChanged);
    m_app->order().processOrderItem(true);
    QCOMPARE(group->multiple(), multiple);
    QCOMPARE(changed.size(), 1);
    // The second run finds the quantity already right, so the signal count stays at 1.
    m_app->order().processOrderItem(true);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(it->m_warnings, warnings);
    QVERIFY2(qFuzzyCompare(it->extras_price(), extras),
             qPrintable(QString::number(it->extras_price())));
}

// A size of zero is reported as missing, height before width. Further warnings may follow, so only
// the first two are compared by text.
void TestItemValidation::zeroSize()
{
    VeskOrderItem* it = shutter(0, 0);
    QVERIFY(it);
    QVERIFY(it->m_warnings.size() >= 2);
    QCOMPARE(it->m_warnings.mid(0, 2), (QStringList{"No height set", "No width set"}));
    QCOMPARE(m_app->order().numWarns(), int(it->m_warnings.size()));
}

// Twice INT_MAX does not fit in an int, so lengths or areas summed in that type would overflow.
// The other rows stretch the panel letters to 1000, first all panels, then posts and custom panels
// without any measurements.
void TestItemValidation::hostileSizes_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("drop");
    QTest::addColumn<QVariantMap>("data");
    QTest::newRow("widest") << INT_MAX << INT_MAX
                            << QVariantMap{{"PanelConfig", "LTR"}, {"TPost1", INT_MAX}};
    QTest::newRow("long configuration")
        << 1200 << 1500 << QVariantMap{{"PanelConfig", QString(1000, 'L')}};
    QTest::newRow("long configuration of posts")
        << 1200 << 1500 << QVariantMap{{"PanelConfig", QString(500, 'T') + QString(500, 'C')}};
}

void TestItemValidation::hostileSizes()
{
    QFETCH(int, width);
    QFETCH(int, drop);
    QFETCH(QVariantMap, data);
    // The two extra choices bring price table lookup and perimeter pricing into play, beyond the
    // price of the shutter itself.
    VeskOrderItem* it = shutter(width, drop, data, {"Catch=Magnetic", "RearCovers=RearCovers"});
    QVERIFY(it);
    // No exact amounts or warnings are checked. A price may be 0, but infinity, NaN or a negative
    // amount would carry on into the order total.
    QVERIFY(std::isfinite(it->item_price()) && it->item_price() >= 0);
    QVERIFY(std::isfinite(it->extras_price()) && it->extras_price() >= 0);
    QVERIFY(std::isfinite(m_app->order().partsPrice()) && m_app->order().partsPrice() >= 0);
}

// After clear() there is no current item, and even a forced call must log its critical message and
// return without touching the order's warning.
void TestItemValidation::noCurrentItem()
{
    VeskOrder& order = m_app->order();
    order.clear();
    QSignalSpy warning(&order, &VeskOrder::warningChanged);
    QTest::ignoreMessage(QtCriticalMsg, "processOrderItem null _currentOrderItem");
    order.processOrderItem(true);
    QCOMPARE(warning.size(), 0);
}

// Without force, an unchanged order is skipped completely: no signal, no new warnings and no write
// to the file.
void TestItemValidation::unforcedCallOnUnchangedOrder()
{
    VeskOrderItem* it = shutter(243, 1500, {{"PanelConfig", "L"}});
    QVERIFY(it);
    VeskOrder& order = m_app->order();
    QVERIFY(!order.changed());
    const QString path = PricingTest::orderPath("240305-1FX-1");
    const QByteArray before = TestSupport::readFile(path);
    // Emptying the list and widening the blind leave the results out of date on purpose. At 243
    // there was a warning and at 244 there is none, so a run that did process the item would
    // change the warning text and be caught by the spies.
    it->m_warnings.clear();
    it->set_bl_width(244);

    QSignalSpy warning(&order, &VeskOrder::warningChanged);
    QSignalSpy numWarns(&order, &VeskOrder::numWarnsChanged);
    QSignalSpy balance(&order, &VeskOrder::balanceChanged);
    QSignalSpy price(it, &VeskOrderItem::item_priceChanged);
    order.processOrderItem();
    QCOMPARE(warning.size() + numWarns.size() + balance.size() + price.size(), 0);
    QCOMPARE(it->m_warnings, QStringList());
    QCOMPARE(TestSupport::readFile(path), before);
}

// Force also applies to saving: the order has no unsaved changes, yet the file is written again
// and changedChanged arrives once, carrying false.
void TestItemValidation::forcedCallSaves()
{
    VeskOrderItem* it = shutter();
    QVERIFY(it);
    VeskOrder& order = m_app->order();
    const QString path = PricingTest::orderPath("240305-1FX-1");
    // shutter() has already processed the item once, so the file is deleted to prove that the next
    // call writes it.
    QFile::remove(path);
    QSignalSpy changed(&order, &VeskOrder::changedChanged);
    order.processOrderItem(true);
    QVERIFY(QFile::exists(path));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toBool(), false);
    QVERIFY(!order.changed());
}

// Options priced by band still need one when the item price is typed in. Processing must look up
// band A, keep Magnetic at 12.00 and leave the typed 99.00 alone.
void TestItemValidation::handPricedItemKeepsBand()
{
    VeskOrderItem* it = shutter(800, 1500, {{"PanelConfig", "LR"}}, {"Catch=Magnetic"});
    QVERIFY(it);
    VeskOrder& order = m_app->order();
    order.manualBlindPrice("99");
    order.processOrderItem(true);
    QCOMPARE(it->bl_band(), QString("A"));
    QCOMPARE(it->getOptionGroup("Catch")->price(), QString("12.00"));
    QCOMPARE(order.blindprice(), QString("99.00"));
}

// Follows one clean shutter through pricing, saving, review lines and reloading. 341.00 for the
// shutter and 12.50 for the T-post make 353.50, and that sum has to come out the same at each
// stage.
void TestItemValidation::endToEnd()
{
    VeskOrder& order = m_app->order();
    // With no fitting cost the balance equals the parts price, so both can be checked against
    // 353.5.
    order.set_fittingCost(0);
    VeskOrderItem* it = shutter();
    QVERIFY(it);
    QCOMPARE(it->m_warnings, QStringList());
    QCOMPARE(order.numWarns(), 0);
    QCOMPARE(order.warning(), QString());
    QCOMPARE(it->panelsDesc(), "1. L 543mm <br>2. R 543mm " + kPanelsTail);
    QCOMPARE(order.blindprice(), QString("341.00"));
    QCOMPARE(it->extras_price(), 12.5);
    QCOMPARE(order.blindpriceex(), QString("353.50"));
    QCOMPARE(order.partsPrice(), 353.5);
    QCOMPARE(order.balance(), 353.5);
    QVERIFY(!order.hasWarnings());

    const QString path = PricingTest::orderPath("240305-1FX-1");
    // A missing or malformed file gives an empty object here, so the comparisons below fail
    // instead of crashing. Prices are stored as text with two decimals.
    const QJsonObject file = QJsonDocument::fromJson(TestSupport::readFile(path)).object();
    const QJsonObject item = file.value("items").toArray().at(0).toObject();
    QCOMPARE(item.value("item_price").toString(), QString("341.00"));
    QCOMPARE(item.value("extras_price").toString(), QString("12.50"));
    QCOMPARE(item.value("band").toString(), QString("A"));
    QCOMPARE(item.value("btypeCode").toString(), QString("HWD"));
    QCOMPARE(item.value("fabricCode").toString(), QString("HWD-P"));
    // An item without warnings leaves the key out entirely rather than storing an empty list.
    QVERIFY(!item.contains("warnings"));

    // Fields are separated by bars, with the price in the second and the total in the last. A line
    // without a price keeps its bars, as the Pre-assembled line shows.
    const QStringList lines = order.reviewData(0);
    QVERIFY(lines.contains("Width: 1200mm Height: 1500mm|341.00|||341.00"));
    QVERIFY(lines.contains("TPosts : x 1|12.50|||12.50"));
    QCOMPARE(lines.last(), QString("Pre-assembled: true|||"));

    QVERIFY(m_app->load("240305-1FX-1"));
    // Set again because the order has just been loaded anew; calcBalance() then has to reach the
    // earlier total from the saved values alone.
    order.set_fittingCost(0);
    QCOMPARE(order.calcBalance(), 353.5);
    QCOMPARE(order.partsPrice(), 353.5);
    QCOMPARE(m_app->item(0)->extras_price(), 12.5);
}

QTEST_MAIN(TestItemValidation)
#include "tst_item_validation.moc"
