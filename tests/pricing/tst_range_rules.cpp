// Range limits and fabric rules: band, codes, turn flag and warnings from the range row.
#include "pricingtest.h"

#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"
#include "tests/support/testsupport.h"

#include <QtTest>

using PricingTest::App;

// Each row of rules_data() becomes one pass of processRangeProperties over a single fixture item,
// judged by its warnings, band, two codes and turn flag. cachedTable() uses the same entry point
// to show when a range table is read again. The App is shared by all rows, so anything a pass
// reads or writes has to be reset before the next one.
class TestRangeRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void rules_data();
    void rules();
    void cachedTable();

private:
    VeskOrderItem* item(const QString& product, const QString& supplier, const QString& range,
                        const QString& colour, int width, int drop);
    // Holds the order that every pass works on; made once in initTestCase() and used by all rows.
    std::unique_ptr<App> m_app;
};

void TestRangeRules::initTestCase()
{
    m_app = std::make_unique<App>();
    // This table has neither a Colour column nor size limits, so the roof row can only take its
    // band and type code from it.
    TestSupport::writeFile(PricingTest::productDir("Roof Blind") + "/Ranges/Quillane.csv",
                           "Range,Band,Type Code\nSky,R,RF\n");
    // The copied folder differs from its source only in the capital L. Two rows then use the same
    // table and sizes, so a difference in their warnings comes from the product name alone.
    TestSupport::copyFixture("catalogue/V3VeskData/Products/Spare louvres only",
                             PricingTest::productDir("Spare Louvres only"));
    // The limits in "Odd" are infinities and NaNs. Those in "Decimal" are a decimal, a hex number,
    // an exponent, an empty cell and 1e400, which is too large for a double.
    TestSupport::writeFile(PricingTest::productDir("Varlo Shutters") + "/Ranges/Odd.csv",
                           "Range,Colour,Band,Max Width,Min Width,Max Drop,Min Drop,Max Area\n"
                           "Odd,,A,inf,nan,INF,-nan,inf\n"
                           "Decimal,,A,1800.0,0x10,1e3,,1e400\n");
    // Without a Range column no row can be matched by range name.
    TestSupport::writeFile(PricingTest::productDir("Varlo Shutters") + "/Ranges/No Range.csv",
                           "Colour,Band\nRed,A\n");
}

void TestRangeRules::cleanupTestCase()
{
    m_app.reset();
}

// Gets an item from the shared App and puts it into a known state before a pass. A null from
// fixtureItem is handed on, so callers check the result before using it.
VeskOrderItem* TestRangeRules::item(const QString& product, const QString& supplier,
                                    const QString& range, const QString& colour, int width,
                                    int drop)
{
    VeskOrderItem* item = m_app->fixtureItem(product, supplier, range, colour, width, drop);
    if (!item)
        return nullptr;
    // A single space stands for no band yet. Rows that expect " " afterwards show that the pass
    // found no band to set.
    item->set_bl_band(" ");
    // Warnings left from building the item would otherwise be compared with those of the pass.
    item->m_warnings.clear();
    return item;
}

// Values are streamed by position, so the columns must keep the order and types used below. The
// row helper fills the first six and each row streams the remaining nine.
void TestRangeRules::rules_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("supplier");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("drop");
    // Goes into the setting swarn_b; when true, the drop warnings use a shorter text without
    // figures.
    QTest::addColumn<bool>("swarn");
    // Millimetres taken off the fabric size before the drop is compared: a 2000mm width less 300
    // leaves 1700 for a turned drop.
    QTest::addColumn<double>("allowance");
    QTest::addColumn<bool>("manual");
    // Critical messages the pass has to log, as opposed to the warnings stored on the item.
    QTest::addColumn<QStringList>("logs");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("typeCode");
    QTest::addColumn<QString>("fabricCode");
    QTest::addColumn<bool>("turn");

    const QString varlo = "Varlo Shutters";
    const QString roller = "Roller Blind";
    const QString q = "Quillane";
    const QStringList none;
    // Returns the row by reference so that the expected values can be streamed onto the same row.
    auto row = [&](const char* name, const QString& product, const QString& supplier,
                   const QString& range, const QString& colour, int w, int d) -> QTestData& {
        return QTest::newRow(name) << product << supplier << range << colour << w << d;
    };

    // A zero size counts as not set and gives a warning, height first, while band and codes are
    // still filled in.
    row("no sizes", varlo, q, "Hardwood", "Painted", 0, 0)
        << false << 300.0 << false << none << QStringList({"No height set", "No width set"}) << "A"
        << "HWD"
        << "HWD-P" << false;
    // The same zero sizes give no warning for this product.
    row("roof product without sizes", "Roof Blind", q, "Sky", "", 0, 0)
        << false << 300.0 << false << none << none << "R"
        << "RF"
        << "" << false;
    // Limits are inclusive: 1800 passes here and 1801 warns in the next row.
    row("width at maximum", varlo, q, "Hardwood", "Painted", 1800, 1000)
        << false << 300.0 << false << none << none << "A"
        << "HWD"
        << "HWD-P" << false;
    row("width over maximum", varlo, q, "Hardwood", "Painted", 1801, 1000)
        << false << 300.0 << false << none
        << QStringList({"Width is greater than the range maximum of 1800mm."}) << "A"
        << "HWD"
        << "HWD-P" << false;
    // One millimetre under each minimum, 200 and 300. Both warnings are kept, width before height.
    row("under both minimums", varlo, q, "Hardwood", "Stained", 199, 299)
        << false << 300.0 << false << none
        << QStringList({"Width is less than the range minimum of 200mm.",
                        "Height is less than the minimum of 300mm."})
        << "B"
        << "HWD"
        << "HWD-S" << false;
    // The area is 1000 x 2500, or 2.5sqm, which is under the 4sqm limit, so only the height warns.
    row("height over maximum", varlo, q, "Vinyl", "White", 1000, 2500)
        << false << 300.0 << false << none << QStringList({"Height exceeds maximum of 2400mm."})
        << "B"
        << "VNL"
        << "VNL-W" << false;
    // An unknown colour is not an error: the result equals that of the Painted rows, band A and
    // HWD-P.
    row("colour not listed", varlo, q, "Hardwood", "Cream", 700, 1200)
        << false << 300.0 << false << none << none << "A"
        << "HWD"
        << "HWD-P" << false;
    // 2000 x 2000mm is exactly 4sqm and passes; the next row has 4.2sqm and warns, though its
    // width is still under 2400.
    row("area at maximum", varlo, q, "Vinyl", "White", 2000, 2000)
        << false << 300.0 << false << none << none << "B"
        << "VNL"
        << "VNL-W" << false;
    row("area over maximum", varlo, q, "Vinyl", "White", 2100, 2000)
        << false << 300.0 << false << none << QStringList({"Area exceeds maximum of 4sqm"}) << "B"
        << "VNL"
        << "VNL-W" << false;
    // 50000 x 50000 is 2,500,000,000, more than a signed 32-bit int can hold. Multiplied as int,
    // the area could turn negative and its warning would be lost.
    row("huge sizes", varlo, q, "Vinyl", "White", 50000, 50000)
        << false << 300.0 << false << none
        << QStringList({"Width is greater than the range maximum of 2400mm.",
                        "Height exceeds maximum of 2400mm.", "Area exceeds maximum of 4sqm"})
        << "B"
        << "VNL"
        << "VNL-W" << false;
    // Only the area is checked for this product: 1sqm is over 0.5sqm, but the 500mm width and
    // height limits give no warning. The next row shows that the name match is case-sensitive.
    row("parts only", "Spare louvres only", q, "Louvres", "", 1000, 1000)
        << false << 300.0 << false << none << QStringList({"Area exceeds maximum of 0.5sqm"}) << "B"
        << ""
        << "" << false;
    row("capitalised parts name is not parts only", "Spare Louvres only", q, "Louvres", "", 1000,
        1000)
        << false << 300.0 << false << none
        << QStringList({"Width is greater than the range maximum of 500mm.",
                        "Height exceeds maximum of 500mm.", "Area exceeds maximum of 0.5sqm"})
        << "B"
        << ""
        << "" << false;
    // A width of 3100 needs turning on 3000mm fabric, and the 2000 drop fits within 3000 - 300 =
    // 2700. The one warning is about the range not being marked turnable, and the flag is set all
    // the same.
    row("fabric by its turnable cell", "Panel Blinds", q, "Panel Track", "", 3100, 2000)
        << false << 300.0 << false << none
        << QStringList({"Fabric must be turned but range is not marked turnable. (Width exceeds "
                        "fabric width of 3000mm.)"})
        << "P"
        << ""
        << "" << true;
    // Width 2100 is over the 2000mm fabric, so it turns; drop 1600 is within 2000 - 300 = 1700.
    // The warning only informs.
    row("turned, drop fits", roller, q, "Plain", "Grey", 2100, 1600)
        << false << 300.0 << false << none
        << QStringList({"Fabric will be turned as range indicates turnable and width exceeds "
                        "fabric width of 2000mm."})
        << "C"
        << "RB"
        << "PL-GRY" << true;
    // Drop 1800 is over the 1700 left after the allowance, and the flag stays set although the
    // fabric does not fit.
    row("turned, drop too long", roller, q, "Plain", "Grey", 2100, 1800)
        << false << 300.0 << false << none
        << QStringList(
               {"Fabric must be turned but drop exceeds fabric width of 2000mm less 300mm."})
        << "C"
        << "RB"
        << "PL-GRY" << true;
    row("turned, drop too long, short text", roller, q, "Plain", "Grey", 2100, 1800)
        << true << 300.0 << false << none
        << QStringList({"Drop exceeds maximim. Please select another fabric."}) << "C"
        << "RB"
        << "PL-GRY" << true;
    // Two problems share one warning with a line break inside it, so the list holds one entry, not
    // two.
    row("not turnable, drop too long", roller, q, "Blackout", "Charcoal", 2100, 1800)
        << false << 300.0 << false << none
        << QStringList({"Fabric must be turned but drop exceeds fabric width of 2000mm less "
                        "300mm. \nAlso range is not marked turnable."})
        << "C"
        << "RB"
        << "BO-CHR" << true;
    row("vertical pattern turned", roller, q, "Linen", "Natural", 2100, 1600)
        << false << 300.0 << false << none
        << QStringList({"Vertical fabric will be turned as range indicates turnable and width "
                        "exceeds fabric width of 2000mm."})
        << "C"
        << "RB"
        << "LN-NAT" << true;
    // Width 1500 would fit the 2000mm fabric unturned, yet the flag is set: this pattern turns
    // whatever the width, and without a warning while the drop is within 1700.
    row("horizontal pattern always turned", roller, q, "Stripe", "Red", 1500, 1600)
        << false << 300.0 << false << none << none << "C"
        << "RB"
        << "ST-RED" << true;
    row("horizontal pattern, drop too long", roller, q, "Stripe", "Red", 1500, 1800)
        << false << 300.0 << false << none
        << QStringList({"Drop exceeds horizontal fabric width of 2000mm less 300mm."}) << "C"
        << "RB"
        << "ST-RED" << true;
    row("horizontal pattern, short text", roller, q, "Stripe", "Red", 1500, 1800)
        << true << 300.0 << false << none
        << QStringList({"Drop exceeds maximum. Please select another fabric"}) << "C"
        << "RB"
        << "ST-RED" << true;
    // Unturned fabric is measured against its own maximum drop: 3000 - 300 = 2700 passes and 2701
    // warns.
    row("not turned, drop at limit", roller, q, "Plain", "Grey", 1500, 2700)
        << false << 300.0 << false << none << none << "C"
        << "RB"
        << "PL-GRY" << false;
    row("not turned, drop over limit", roller, q, "Plain", "Grey", 1500, 2701)
        << false << 300.0 << false << none
        << QStringList({"Drop exceeds maximum fabric drop of 3000mm less 300mm."}) << "C"
        << "RB"
        << "PL-GRY" << false;
    // The limit is 3000 - 12.5 = 2987.5, so 2990 is over it. The fraction has to survive both in
    // the sum and in the text.
    row("not turned, allowance 12.5", roller, q, "Plain", "Grey", 1500, 2990)
        << false << 12.5 << false << none
        << QStringList({"Drop exceeds maximum fabric drop of 3000mm less 12.5mm."}) << "C"
        << "RB"
        << "PL-GRY" << false;
    row("fabric under minimum drop", roller, q, "Plain", "Grey", 1500, 400)
        << false << 300.0 << false << none
        << QStringList({"Drop is less than the minimum of 500mm."}) << "C"
        << "RB"
        << "PL-GRY" << false;
    // With no matching row the failure is only logged: the band keeps the space set by item(),
    // both codes are empty and the user gets no warning.
    row("range gone from the table", varlo, q, "Walnut", "Painted", 900, 1400)
        << false << 300.0 << false << QStringList({"selectWhere failed Walnut Painted"}) << none
        << " "
        << ""
        << "" << false;
    // A missing colour column is logged, but the range alone still finds band B and the type code;
    // only the fabric code stays empty.
    row("table without colour column", varlo, "Quillane Outlet", "Economy Vinyl", "White", 600,
        1000)
        << false << 300.0 << false << QStringList({"selectWhere. No such column: colour"}) << none
        << "B"
        << "ECV"
        << "" << false;
    // Two messages are expected here: one for the missing column and one for the lookup that then
    // fails.
    row("table without range column", varlo, "No Range", "Red", "", 600, 1000)
        << false << 300.0 << false
        << QStringList({"selectWhere. No such column: range", "selectWhere failed Red"}) << none
        << " "
        << ""
        << "" << false;
    // At 5000 x 5000, or 25sqm, an ordinary limit would warn; infinities and NaNs count as no
    // limit.
    row("limits that are not numbers", varlo, "Odd", "Odd", "", 5000, 5000)
        << false << 300.0 << false << none << none << "A"
        << ""
        << "" << false;
    // 5000 is above both 1800.0 and 1e3, so the absence of warnings shows that such cells do not
    // act as limits.
    row("limits that are not whole numbers", varlo, "Odd", "Decimal", "", 5000, 5000)
        << false << 300.0 << false << none << none << "A"
        << ""
        << "" << false;
    // Stained would normally give band B, as in the row under both minimums. The band A set
    // beforehand stays, while the codes are still taken from the table.
    row("hand-priced item keeps its band", varlo, q, "Hardwood", "Stained", 700, 1200)
        << false << 300.0 << true << none << none << "A"
        << "HWD"
        << "HWD-S" << false;
    // A product or supplier name that steps up a folder yields nothing from a table: blank band,
    // empty codes and no warning.
    row("hostile product", "../outside", q, "Decoy", "", 700, 1200)
        << false << 300.0 << false << none << none << " "
        << ""
        << "" << false;
    row("hostile supplier", varlo, "..", "Hardwood", "", 700, 1200)
        << false << 300.0 << false << none << none << " "
        << ""
        << "" << false;
}

void TestRangeRules::rules()
{
    QFETCH(QString, product);
    QFETCH(QString, supplier);
    QFETCH(QString, range);
    QFETCH(QString, colour);
    QFETCH(int, width);
    QFETCH(int, drop);
    QFETCH(bool, swarn);
    QFETCH(double, allowance);
    QFETCH(bool, manual);
    QFETCH(QStringList, logs);
    QFETCH(QStringList, warnings);
    QFETCH(QString, band);
    QFETCH(QString, typeCode);
    QFETCH(QString, fabricCode);
    QFETCH(bool, turn);

    // Both settings are written for every row, so a value left by a row that stopped at a failed
    // check cannot reach the next one.
    Utils::localSettings->setValue("swarn_b", swarn);
    Utils::localSettings->setValue("rw_d", allowance);
    VeskOrderItem* it = item(product, supplier, range, colour, width, drop);
    QVERIFY(it);
    // Confirms that the order sees this row's allowance before results that depend on it are
    // compared.
    QCOMPARE(m_app->order().turnAllowance(), allowance);
    // Has to follow item(), which sets the band back to a space.
    if (manual) {
        it->set_manualPrice(true);
        it->set_bl_band("A");
    }
    // Starting from the opposite value means the row passes only if the pass really writes the
    // flag, whether to true or to false.
    it->m_turn = !turn;
    // A pass can answer from a table already in memory, as cachedTable() shows, so the previous
    // row's table must go first.
    PricingTestAccess::dropRangeTable(m_app->order());
    // An announced message that never arrives fails the row, so this checks the logging as well as
    // silencing it.
    for (const QString& log : logs)
        QTest::ignoreMessage(QtCriticalMsg, qPrintable(log));

    PricingTestAccess::processRangeProperties(m_app->order());

    // Compares the whole list, so the number, order and exact wording of the warnings all count.
    QCOMPARE(it->m_warnings, warnings);
    QCOMPARE(it->bl_band(), band);
    QCOMPARE(it->btypeCode, typeCode);
    QCOMPARE(it->fabricCode, fabricCode);
    QCOMPARE(it->m_turn, turn);
    Utils::localSettings->remove("swarn_b");
    Utils::localSettings->remove("rw_d");
}

// Runs three passes around a change to the file: A from the first load, still A after the edit,
// and Q once the ranges are loaded again.
void TestRangeRules::cachedTable()
{
    VeskOrder& order = m_app->order();
    VeskOrderItem* it = item("Varlo Shutters", "Quillane", "Hardwood", "Painted", 700, 1200);
    QVERIFY(it);
    // Makes the first pass start without a table left over from an earlier row.
    PricingTestAccess::dropRangeTable(order);
    PricingTestAccess::processRangeProperties(order);
    QCOMPARE(it->bl_band(), QString("A"));

    const QString table = PricingTest::productDir("Varlo Shutters") + "/Ranges/Quillane.csv";
    const QByteArray original = TestSupport::readFile(table);
    // Works on a copy because replace() changes the array in place and the original bytes are
    // written back at the end. The trailing comma ties the match to the whole band cell.
    TestSupport::writeFile(
        table, QByteArray(original).replace("Hardwood,Painted,A,", "Hardwood,Painted,Q,"));
    PricingTestAccess::processRangeProperties(order);
    QCOMPARE(it->bl_band(), QString("A"));

    // An explicit load replaces the table in memory; the second pass has shown that a changed file
    // alone does not.
    order.loadRanges(it->bl_supplier());
    PricingTestAccess::processRangeProperties(order);
    QCOMPARE(it->bl_band(), QString("Q"));
    TestSupport::writeFile(table, original);
}

QTEST_MAIN(TestRangeRules)
#include "tst_range_rules.moc"
