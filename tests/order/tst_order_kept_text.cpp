// Autosaves write unchanged items from the text kept since their last change, and totals keep
// unchanged items' margins. After each kind of edit, of one item and then another, or of an
// order-level setting followed by re-pricing, the saved file must be the text another order
// writes for the same content from scratch, and the totals those its review lines give.
// Re-pricing keeps the catalogue files it read, and reads one again once it changes.
#include "foundation/appsettings.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/optiongroup.h"
#include "order/orderjsonwriter.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"
#include "tests/pricing/pricingtest.h"
#include "tests/support/testsupport.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QtTest>

#include <memory>

namespace {

const QString kOrderID = QStringLiteral("240305-1FX-7");

enum Edit {
    Width,
    Notes,
    Room,
    ItemPrice,
    ManualPrice,
    CalcMap,
    DataMap,
    Multiple,
    Exclude,
    TypeCode,
    Turn,
    Warnings,
    GroupChoice,
    GroupStoredChoice,
    GroupCodes,
    GroupPrice,
    GroupCalcNull,
    GroupCalcValue,
    GroupDropped,
    GroupAdded,
    GroupMargin,
    Processed,
    Markup,
    TaxRate,
};

QJsonObject orderJson()
{
    QJsonArray items;
    for (int i = 0; i < 3; ++i) {
        const auto option = [](const char* group, const char* description) {
            return QJsonObject{{"group", group}, {"description", description}};
        };
        const QJsonArray options{option("Colour", "Pure White"), option("Frame Style", "Zidi L"),
                                 option("Louvre Size", "76mm"), option("Catch", "Magnetic")};
        items.append(QJsonObject{{"room", QStringLiteral("Room %1").arg(i)},
                                 {"product", "Varlo Shutters"},
                                 {"supplier", "Quillane"},
                                 {"range", "Hardwood"},
                                 {"color", "Painted"},
                                 {"width", 1200 + i},
                                 {"drop", 1500},
                                 {"item_price", "150.00"},
                                 {"calc", QJsonObject{{"rrp", 150}, {"custDiscPcnt", 5}}},
                                 {"data", QJsonObject{{"PanelConfig", "LTR"}}},
                                 {"options", options}});
    }
    return QJsonObject{{"orderID", kOrderID}, {"custName", "Ann Lee"}, {"items", items}};
}

OptionGroup* group(VeskOrderItem* item, int index)
{
    return item->optionsModel()->at(index);
}

// One edit of the item at `row`; `step` varies the values, so a replay gives the same content.
void apply(VeskOrder& order, int edit, int row, int step)
{
    VeskOrderItem* item = order.orderItemsModel()->at(row);
    const QString n = QString::number(step);
    switch (edit) {
    case Width:
        item->set_bl_width(item->bl_width() + 7);
        break;
    case Notes:
        item->set_bl_notes(QStringLiteral("say \"%1\"\n\\ caf\u00e9").arg(n));
        break;
    case Room:
        item->set_room(QStringLiteral("Landing ") + n);
        break;
    case ItemPrice:
        item->set_item_price(151.25 + step);
        break;
    case ManualPrice:
        item->set_manualPrice(!item->manualPrice());
        break;
    case CalcMap: {
        QVariantMap calc = item->calcMap();
        calc.insert(QStringLiteral("custDiscPcnt"), 7.5 + step);
        item->set_calcMap(calc);
        break;
    }
    case DataMap: {
        QVariantMap data = item->dataMap();
        data.insert(QStringLiteral("TPost") + n, 600 + step);
        item->set_dataMap(data);
        break;
    }
    case Multiple:
        item->set_bl_multiple(item->bl_multiple() + 1);
        break;
    case Exclude:
        item->set_bl_exclude(!item->bl_exclude());
        break;
    case TypeCode:
        item->btypeCode = QStringLiteral("T") + n;
        item->fabricCode = QStringLiteral("F") + n;
        break;
    case Turn:
        item->m_turn = !item->m_turn;
        break;
    case Warnings:
        item->m_warnings.append(QStringLiteral("Check the drop ") + n);
        break;
    case GroupChoice:
        group(item, 1)->set_description(QStringLiteral("Zidi Z ") + n);
        break;
    case GroupStoredChoice:
        group(item, 2)->store_description(QStringLiteral("89mm"));
        break;
    case GroupCodes: {
        // Saved with one code of the chosen option, then only the code changes.
        OptionGroup* g = group(item, 2);
        g->assign_descList({QString(), QStringLiteral("76mm"), QStringLiteral("89mm")});
        g->m_codes = QStringList{QStringLiteral("L76"), QStringLiteral("L89")};
        order.set_changed(true);
        order.saveOrder(0);
        g->m_codes = QStringList{QStringLiteral("L76-") + n, QStringLiteral("L89")};
        break;
    }
    case GroupPrice:
        group(item, 3)->set_price(QStringLiteral("12.5") + n);
        break;
    case GroupCalcNull: {
        // Writing drops the null entry; the kept text must not hold it either.
        QVariantMap calc{{QStringLiteral("rrp"), 20 + step}, {QStringLiteral("gone"), QVariant()}};
        group(item, 3)->set_optsCalcMap(calc);
        break;
    }
    case GroupCalcValue: {
        QVariantMap calc = group(item, 0)->optsCalcMap();
        calc.insert(QStringLiteral("rrp"), 30.5 + step);
        group(item, 0)->set_optsCalcMap(calc);
        break;
    }
    case GroupDropped:
        item->dropOptionGroup(QStringLiteral("Catch"));
        break;
    case GroupAdded: {
        auto* added = new OptionGroup(item);
        added->assign_optionGroup(QStringLiteral("Hinge ") + n);
        added->set_description(QStringLiteral("Stainless"));
        added->assign_isAdded(true);
        item->optionsModel()->append(added);
        break;
    }
    case GroupMargin:
        // Margins are the review's: a stray value must not survive the next totals.
        group(item, 0)->m_margin = 99;
        item->m_itemMargin = 99;
        break;
    case Processed:
        // As switching to the item and changing its width do.
        order.setCurrentOrderItem(item);
        order.loadMeasureTypes(item->bl_product());
        order.loadSuppliers(item->bl_product());
        order.loadRanges(item->bl_supplier());
        order.loadColours(item->bl_range());
        item->set_bl_width(item->bl_width() - 11);
        order.processOrderItem(true);
        break;
    case Markup:
        Utils::iniSettings->setValue(QStringLiteral("markup_d"), 80 + 10 * step);
        order.recalcPrices();
        break;
    case TaxRate:
        Utils::iniSettings->setValue(QStringLiteral("vat_rate"), 15 + step);
        order.recalcPrices();
        break;
    }
}

struct Totals
{
    double parts = 0;
    double itemsMargin = 0;
    double optsMargin = 0;
};

Totals totals(VeskOrder& order)
{
    order.sumPartsPrice();
    return {order.partsPrice(), order.itemsMargin(), order.optsMargin()};
}

}

class TestOrderKeptText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void editThenSave_data();
    void editThenSave();
    void recalcReadsChangedFiles_data();
    void recalcReadsChangedFiles();

private:
    std::unique_ptr<PricingTest::App> m_app;
    std::unique_ptr<QQmlApplicationEngine> m_freshEngine;
    std::unique_ptr<VeskOrder> m_fresh;
};

void TestOrderKeptText::initTestCase()
{
    m_app = std::make_unique<PricingTest::App>();
    // Trade pricing, so the markup and tax settings reach every item's price.
    const QString ini = PricingTest::productDir(QStringLiteral("Varlo Shutters"))
        + QStringLiteral("/Prices/setting.ini");
    QByteArray settings = TestSupport::readFile(ini);
    settings.replace("trade=false", "trade=true");
    QVERIFY(TestSupport::writeFile(ini, settings));
    m_freshEngine = std::make_unique<QQmlApplicationEngine>();
    m_fresh = std::make_unique<VeskOrder>();
    m_fresh->createModels(*m_freshEngine, qobject_cast<QGuiApplication*>(qApp));
}

void TestOrderKeptText::editThenSave_data()
{
    QTest::addColumn<int>("edit");
    QTest::newRow("width") << int(Width);
    QTest::newRow("notes with escapes") << int(Notes);
    QTest::newRow("room") << int(Room);
    QTest::newRow("item price") << int(ItemPrice);
    QTest::newRow("manual price flag") << int(ManualPrice);
    QTest::newRow("calc map") << int(CalcMap);
    QTest::newRow("data map") << int(DataMap);
    QTest::newRow("multiple") << int(Multiple);
    QTest::newRow("excluded") << int(Exclude);
    QTest::newRow("type codes, stored directly") << int(TypeCode);
    QTest::newRow("turn, stored directly") << int(Turn);
    QTest::newRow("warnings, stored directly") << int(Warnings);
    QTest::newRow("group choice") << int(GroupChoice);
    QTest::newRow("group choice stored without signal") << int(GroupStoredChoice);
    QTest::newRow("group codes") << int(GroupCodes);
    QTest::newRow("group price") << int(GroupPrice);
    QTest::newRow("group calc with a null") << int(GroupCalcNull);
    QTest::newRow("group calc value") << int(GroupCalcValue);
    QTest::newRow("group dropped") << int(GroupDropped);
    QTest::newRow("group added") << int(GroupAdded);
    QTest::newRow("stray margins") << int(GroupMargin);
    QTest::newRow("item processed") << int(Processed);
    QTest::newRow("markup setting, re-priced") << int(Markup);
    QTest::newRow("tax setting, re-priced") << int(TaxRate);
}

void TestOrderKeptText::editThenSave()
{
    QFETCH(int, edit);
    const QJsonObject json = orderJson();
    const QString path = PricingTest::orderPath(kOrderID);
    Utils::iniSettings->setValue(QStringLiteral("markup_d"), 100);
    Utils::iniSettings->setValue(QStringLiteral("vat_rate"), 20);

    VeskOrder& order = m_app->order();
    order.read(json);
    order.set_changed(true);
    QVERIFY(order.saveOrder(0));
    totals(order);

    // The first item, then the last; each step saved and totalled, then compared.
    const QVector<int> rows{0, 2};
    for (int step = 0; step < rows.size(); ++step) {
        apply(order, edit, rows.at(step), step);
        order.set_changed(true);
        QVERIFY(order.saveOrder(0));
        const Totals kept = totals(order);
        const QByteArray saved = TestSupport::readFile(path);

        // The same content in an order that writes it for the first time: without an ID it
        // saves nothing (and keeps no text) while the edits are replayed.
        const QString settingsMarkup =
            Utils::iniSettings->value(QStringLiteral("markup_d")).toString();
        const QString settingsTax =
            Utils::iniSettings->value(QStringLiteral("vat_rate")).toString();
        Utils::iniSettings->setValue(QStringLiteral("markup_d"), 100);
        Utils::iniSettings->setValue(QStringLiteral("vat_rate"), 20);
        m_fresh->read(json);
        m_fresh->assign_orderID(QString());
        for (int s = 0; s <= step; ++s)
            apply(*m_fresh, edit, rows.at(s), s);
        m_fresh->assign_orderID(kOrderID);
        QCOMPARE(Utils::iniSettings->value(QStringLiteral("markup_d")).toString(), settingsMarkup);
        QCOMPARE(Utils::iniSettings->value(QStringLiteral("vat_rate")).toString(), settingsTax);
        OrderJsonWriter out;
        m_fresh->write(out);
        const QByteArray fresh = out.take();
        QCOMPARE(saved, fresh);
        // The review lines write every margin afresh before the totals.
        for (int row = 0; row < m_fresh->orderItemsModel()->count(); ++row)
            m_fresh->reviewData(row);
        const Totals scratch = totals(*m_fresh);
        QCOMPARE(kept.parts, scratch.parts);
        QCOMPARE(kept.itemsMargin, scratch.itemsMargin);
        QCOMPARE(kept.optsMargin, scratch.optsMargin);
    }
}

// Re-pricing reads each catalogue file once while it stays unchanged; one that changes while the
// order is re-priced prices the items after the change from its new content.
void TestOrderKeptText::recalcReadsChangedFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    // Same sizes: only the modification time tells.
    QTest::newRow("option price table")
        << "/Extras/Prices/catches_A.csv" << QByteArray("1500,10,12\n2400,14,16")
        << QByteArray("1500,30,32\n2400,34,36");
    QTest::newRow("option price setting")
        << "/Extras/Prices/setting.ini" << QByteArray("[xg_Catch]\ntrade=false\nchange=20")
        << QByteArray("[xg_Catch]\ntrade=false\nchange=50");
}

void TestOrderKeptText::recalcReadsChangedFiles()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    const QString path = PricingTest::productDir(QStringLiteral("Varlo Shutters")) + file;
    const QByteArray original = TestSupport::readFile(path);
    QVERIFY(original.contains(from));
    QByteArray changed = original;
    changed.replace(from, to);

    VeskOrder& order = m_app->order();
    order.read(orderJson());
    const int count = order.orderItemsModel()->count();
    OptionGroup* firstCatch =
        order.orderItemsModel()->at(0)->getOptionGroup(QStringLiteral("Catch"));
    QVERIFY(firstCatch);
    // Once the first item's catch is priced, the file changes.
    const QMetaObject::Connection connection =
        connect(firstCatch, &OptionGroup::priceChanged, this,
                [&] { QVERIFY(TestSupport::writeFile(path, changed)); });
    order.recalcPrices();
    disconnect(connection);
    QVector<double> repriced;
    for (int row = 0; row < count; ++row)
        repriced.append(order.orderItemsModel()->at(row)->extras_price());

    // Each item priced on its own, every file read afresh, gives the same.
    for (int row = 1; row < count; ++row) {
        VeskOrderItem* item = order.orderItemsModel()->at(row);
        order.setCurrentOrderItem(item);
        order.processOrderItem(true);
        QCOMPARE(item->extras_price(), repriced.at(row));
    }
    QVERIFY(TestSupport::writeFile(path, original));
    QVERIFY(repriced.at(0) != repriced.at(1));
}

QTEST_MAIN(TestOrderKeptText)
#include "tst_order_kept_text.moc"
