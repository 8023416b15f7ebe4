// Panel widths and fold kinds of a main-line shutter.
#include "pricingtest.h"

#include "foundation/qqmlobjectlistmodel.h"
#include "order/optiongroup.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"
#include "pricing/panelinfo.h"

#include <QtTest>

using PricingTest::App;

// Checks how a shutter's width is shared out among its panels, and how each panel folds. The
// panels test prepares the current item with a frame, a width and post positions, runs the
// calculation on a configuration string and reads the result from the global panelList. The fold
// test calls panelFold directly and needs no order. One loaded order serves all rows, so panels
// must clear the item before it sets up its own case.
class TestPanelWidths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void panels_data();
    void panels();
    void fold_data();
    void fold();

private:
    std::unique_ptr<App> m_app;
};

void TestPanelWidths::initTestCase()
{
    // The order file has to be copied into place before load can find it. A failure here makes Qt
    // Test skip the test functions.
    m_app = std::make_unique<App>();
    PricingTest::copyOrder("240305-1FX-1");
    QVERIFY(m_app->load("240305-1FX-1"));
}

void TestPanelWidths::cleanupTestCase()
{
    m_app.reset();
}

void TestPanelWidths::panels_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("frame"); // "-" for no Frame Style group
    QTest::addColumn<QVariantMap>("positions");
    QTest::addColumn<QString>("expected"); // letter width fold, "; " between panels

    // The widths in these rows fit fixed allowances: for Classic 47 at each outer end, and 10 on
    // each side of a T post. Here each half is 600 - 47 - 10 = 543.
    QTest::newRow("LTR") << 1200 << "LTR"
                         << "Classic" << QVariantMap{{"TPost1", 600}} << "L 543 0; R 543 0";
    QTest::newRow("LLRR") << 1600 << "LLRR"
                          << "Zidi Micro L" << QVariantMap()
                          << "L 392 1; L 392 1; R 392 1; R 392 1";
    // The C splits the section before the post at 500, with 2 taken on each side: 500 - 47 - 2 =
    // 451 and 700 - 2 - 10 = 688. The last section has 800 - 10 - 47 = 743, less 3 where L meets
    // R, halved to 370.
    QTest::newRow("LCRTLR") << 2000 << "LCRTLR"
                            << "Classic" << QVariantMap{{"CPanel1", 500}, {"TPost1", 1200}}
                            << "L 451 0; R 688 0; L 370 0; R 370 0";
    // 1500 - 94 = 1406, less 2 between the two L panels and 3 between L and R, leaves 1401, or 467
    // for each of three.
    QTest::newRow("LLR") << 1500 << "LLR"
                         << "Classic" << QVariantMap() << "L 467 1; L 467 1; R 467 0";
    // Nothing stands between the two posts, so that stretch yields no panel.
    QTest::newRow("LTTR") << 1800 << "LTTR"
                          << "Classic" << QVariantMap{{"TPost1", 600}, {"TPost2", 1200}}
                          << "L 543 0; R 543 0";
    // The R section has no width, so its panel is left out while the panels on either side stay.
    QTest::newRow("posts at one place")
        << 1800 << "LTRTL"
        << "Classic" << QVariantMap{{"TPost1", 600}, {"TPost2", 600}} << "L 543 0; L 1143 0";
    // The part left of the post has no panel, so only 900 is shared: 900 - 10 - 47 - 3 = 840,
    // halved to 420.
    QTest::newRow("leading post") << 1200 << "TLR"
                                  << "Classic" << QVariantMap{{"TPost1", 300}}
                                  << "L 420 0; R 420 0";
    // 837 - 94 - 2 = 741, and half of that is 370.5, which becomes 371.
    QTest::newRow("halves go up") << 837 << "LL"
                                  << "Classic" << QVariantMap() << "L 371 1; L 371 1";
    QTest::newRow("text positions")
        << 1200 << "LTR"
        << "Classic" << QVariantMap{{"TPost1", "600"}} << "L 543 0; R 543 0";
    // A post without a usable position gives no panels at all, not a partial list.
    QTest::newRow("missing position") << 1200 << "LTR"
                                      << "Classic" << QVariantMap() << "";
    QTest::newRow("position not a whole number")
        << 1200 << "LTR"
        << "Classic" << QVariantMap{{"TPost1", "600.5"}} << "";
    QTest::newRow("no frame style group") << 1200 << "LR"
                                          << "-" << QVariantMap() << "";
    // One panel in 1000 shows the frame allowance alone: 94 for Classic, 36 for Classic Plus and
    // for other names, 24 for Micro and Mini.
    QTest::newRow("frame Classic") << 1000 << "L"
                                   << "Classic" << QVariantMap() << "L 906 0";
    QTest::newRow("frame Classic Plus") << 1000 << "L"
                                        << "Classic Plus" << QVariantMap() << "L 964 0";
    QTest::newRow("frame Micro") << 1000 << "L"
                                 << "Zidi Micro L" << QVariantMap() << "L 976 0";
    QTest::newRow("frame Mini") << 1000 << "L"
                                << "Zidi Mini L" << QVariantMap() << "L 976 0";
    QTest::newRow("frame other") << 1000 << "L"
                                 << "Zidi L" << QVariantMap() << "L 964 0";
}

void TestPanelWidths::panels()
{
    QFETCH(int, width);
    QFETCH(QString, config);
    QFETCH(QString, frame);
    QFETCH(QVariantMap, positions);
    QFETCH(QString, expected);

    VeskOrder& order = m_app->order();
    VeskOrderItem* item = order.getVeskOrderItem();
    QVERIFY(item);
    // Removes the frame group left by the row before. Without this, the row that expects no panels
    // for want of a frame would still find one.
    item->clear(VeskOrderItem::ClearProduct);
    if (frame != "-") {
        auto* group = new OptionGroup(item);
        group->assign_optionGroup("Frame Style");
        group->set_description(frame);
        item->optionsModel()->append(group);
    }
    item->set_bl_width(width);
    item->set_dataMap(positions);
    panelList.append({QChar('X'), 1, false, 0}); // a stale list is always replaced

    // The result arrives in panelList, not as a return value. Rows that expect an empty text also
    // prove that the stale entry goes when no widths can be worked out.
    PricingTestAccess::calcPanelWidths(order, config);

    QStringList panels;
    for (const PanelInfo& p : qAsConst(panelList)) {
        QVERIFY(!p.flag);
        panels.append(QString("%1 %2 %3").arg(p.letter).arg(p.width).arg(p.fold));
    }
    QCOMPARE(panels.join("; "), expected);
}

void TestPanelWidths::fold_data()
{
    // One digit for each panel, in order: 0 for a panel on its own, 1 for a panel in a pair, 2 for
    // one in a run of three.
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("folds");
    QTest::newRow("pairs") << "LLRR"
                           << "1111";
    QTest::newRow("runs of three") << "LLLRRR"
                                   << "222222";
    QTest::newRow("pair and single") << "LLR"
                                     << "110";
    // Equal letters count as a run only when they are neighbours, so two L panels with an R
    // between them stay single.
    QTest::newRow("alternating") << "LRLR"
                                 << "0000";
    QTest::newRow("single") << "L"
                            << "0";
}

void TestPanelWidths::fold()
{
    QFETCH(QString, section);
    QFETCH(QString, folds);
    QString result;
    // The whole section is passed with an index, because a panel's fold depends on the letters
    // beside it.
    for (int k = 0; k < section.size(); ++k)
        result += QString::number(panelFold(section, k));
    QCOMPARE(result, folds);
}

QTEST_MAIN(TestPanelWidths)
#include "tst_panel_widths.moc"
