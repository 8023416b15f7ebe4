// The order file: fixtures read and written back byte for byte (also from binary JSON, and as
// the text the store saves), the value forms of each kind, option-group codes and skipping, and
// refusal of what is not JSON.
#include "foundation/appsettings.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/qqmlvariantlistmodel.h"
#include "foundation/utils.h"
#include "order/optiongroup.h"
#include "order/orderjsonwriter.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"
#include "tests/support/testsupport.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QtTest>
#include <memory>

// Sends JSON through one shared VeskOrder and compares what comes out. readBytes() parses and
// calls read(); writeCompact() writes by way of a QJsonObject and writeText() by way of
// OrderJsonWriter, and both must give the same bytes. initTestCase() has to make the engine, the
// order and its models first, because init() clears that order before each test and data row. The
// option-group tests mostly use groups of their own and leave the shared order alone.
class TestOrderFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // A value missing from a row's input then shows what clear() or read() gives, not what the row
    // before left behind.
    void init() { m_order->clear(); }
    void roundTrip_data();
    void roundTrip();
    void refused_data();
    void refused();
    void readsRoomsAndItems();
    void valueForms_data();
    void valueForms();
    void groupCodes_data();
    void groupCodes();
    void groupsSkipped();
    void groupCalcNulls();
    void groupMultiple();

private:
    QByteArray writeCompact() const;
    QByteArray writeText() const;
    bool readBytes(const QByteArray& data);

    // Declared before m_order, so that without cleanupTestCase() the order would still be
    // destroyed first.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<VeskOrder> m_order;
};

void TestOrderFile::initTestCase()
{
    TestSupport::initApplicationFolders();
    // Not what the fixtures hold, so a reader that keeps the cleared defaults shows up.
    Utils::settings->setValue(QStringLiteral("fit_d"), 25);
    Utils::settings->setValue(QStringLiteral("qprc_b"), true);
    Utils::settings->setValue(QStringLiteral("jimp_b"), true);
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_order = std::make_unique<VeskOrder>();
    // read() fills the room and item lists through these models; readsRoomsAndItems() shows that
    // an order without them still takes plain fields.
    m_order->createModels(*m_engine, qobject_cast<QGuiApplication*>(qApp));
}

// The order goes before the engine that its createModels() was given.
void TestOrderFile::cleanupTestCase()
{
    m_order.reset();
    m_engine.reset();
}

// QJsonObject keeps its keys sorted and the compact form has no spaces, so the same content gives
// the same bytes each time. The expected texts list their keys in that order for this reason.
QByteArray TestOrderFile::writeCompact() const
{
    QJsonObject json;
    m_order->write(json);
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

// The bytes the order store saves, written without building a document.
QByteArray TestOrderFile::writeText() const
{
    // This path has to match writeCompact() byte for byte, sorted keys included. take() comes
    // last, once write() has put everything in.
    OrderJsonWriter out;
    m_order->write(out);
    return out.take();
}

// Returns false and leaves the order untouched if the bytes do not parse or the top level is not
// an object, an array for instance.
bool TestOrderFile::readBytes(const QByteArray& data)
{
    const QJsonDocument doc = Utils::parseJsonDocument(data);
    if (doc.isNull() || !doc.isObject())
        return false;
    m_order->read(doc.object());
    return true;
}

// Three fixtures in two forms make six rows. The legacy and wrong-type inputs have separate
// expected files, because reading and writing back changes them.
void TestOrderFile::roundTrip_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("binary");
    for (const bool binary : {false, true}) {
        const char* form = binary ? "binary" : "text";
        QTest::addRow("full, %s", form) << "orders/order_full.json"
                                        << "orders/order_full.json" << binary;
        QTest::addRow("legacy extras, %s", form) << "orders/order_legacy.json"
                                                 << "orders/order_legacy_expected.json" << binary;
        QTest::addRow("wrong types, %s", form) << "orders/order_wrongtypes.json"
                                               << "orders/order_wrongtypes_expected.json" << binary;
    }
}

// The input is read once and then written by both writers, each compared with the same expected
// file.
void TestOrderFile::roundTrip()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QFETCH(bool, binary);
    QByteArray data = TestSupport::readFile(TestSupport::fixture(input));
    QVERIFY(!data.isEmpty());
    // The binary form is made from the text fixture, so no binary file has to be stored. The
    // "qbjs" tag at the start confirms that the row really tests binary input.
    if (binary) {
        // Qt marks toBinaryData() as deprecated, so the warning is turned off around this one
        // call.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        data = QJsonDocument::fromJson(data).toBinaryData();
        QT_WARNING_POP
        QVERIFY(data.startsWith("qbjs"));
    }
    QVERIFY(readBytes(data));
    // The comparison is exact, so the fixture has to hold compact text with sorted keys. Both
    // sides become QString so that a failure prints readable text.
    const QString file = QString::fromUtf8(TestSupport::readFile(TestSupport::fixture(expected)));
    QCOMPARE(QString::fromUtf8(writeCompact()), file);
    QCOMPARE(QString::fromUtf8(writeText()), file);
}

void TestOrderFile::refused_data()
{
    QTest::addColumn<QByteArray>("data");
    QByteArray garbage;
    // The bytes look random but are the same on every run: 11, 48, 85 and so on. As 37 is odd, the
    // 200 values are all different.
    for (int i = 0; i < 200; ++i)
        garbage.append(char((i * 37 + 11) % 256));
    QTest::newRow("garbage") << garbage;
    // The length is given because the literal contains null bytes and would otherwise end after
    // the fifth byte: 4 for the tag, 4 for the number, 7 for the word make 15. The right tag alone
    // must not be enough.
    QTest::newRow("binary lookalike") << QByteArray("qbjs\x01\x00\x00\x00garbage", 15) + garbage;
    QTest::newRow("not json") << QByteArray("orderID=240305-3AB-12\n");
    QTest::newRow("truncated") << QByteArray("{\"orderID\":\"240305");
    // A parser that went one call deeper for each bracket, with no limit, could run out of stack
    // here.
    QTest::newRow("too deep") << QByteArray(100000, '[');
}

void TestOrderFile::refused()
{
    QFETCH(QByteArray, data);
    // Asks the parser directly. readBytes() also returns false for a document that is not an
    // object, which would hide a parse that succeeded.
    QVERIFY(Utils::parseJsonDocument(data).isNull());
}

void TestOrderFile::readsRoomsAndItems()
{
    QVERIFY(readBytes(TestSupport::readFile(TestSupport::fixture("orders/order_full.json"))));
    QCOMPARE(m_order->orderItemsModel()->count(), 3);
    QCOMPARE(m_order->roomsModel()->list(),
             QVariantList({QStringLiteral("Hall"), QStringLiteral("Lounge")}));
    // Reading makes the first room current, so the room list holds the one Hall item out of the
    // three, and that item is the current one.
    QCOMPARE(m_order->currentRoom(), QStringLiteral("Hall"));
    QCOMPARE(m_order->roomItemsModel()->count(), 1);
    VeskOrderItem* first = m_order->orderItemsModel()->at(0);
    QCOMPARE(m_order->getVeskOrderItem(), first);
    // Items belong to the order and groups to their item, so destroying the order takes the whole
    // tree with it.
    QCOMPARE(first->parent(), m_order.get());
    QCOMPARE(first->optionsModel()->at(0)->parent(), first);
    QCOMPARE(first->bl_multiple(), 2);
    QCOMPARE(first->item_price(), 410.5);
    QCOMPARE(first->optionsModel()->at(1)->m_code, QStringLiteral("LF"));
    QVERIFY(first->optionsModel()->at(1)->isMulti());
    // The fixture's own 45 has to replace the 25 that clear() took from the settings.
    QCOMPARE(m_order->fittingCost(), 45.0);
    QCOMPARE(m_order->xto, QStringLiteral("CD"));
    QCOMPARE(m_order->date().timeSpec(), Qt::UTC);
    QCOMPARE(m_order->properties().value(QStringLiteral("pif")), QVariant(true));
    // An order whose models were never made still reads its fields.
    VeskOrder bare;
    bare.read(QJsonObject{{QStringLiteral("custName"), QStringLiteral("A")}});
    QCOMPARE(bare.custName(), QStringLiteral("A"));
}

// Each row gives an input, the exact text written from it, and one property after that text is
// read again. Every written form contains orderID, even when it is empty.
void TestOrderFile::valueForms_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("property"); // read back from the written form; "item." for item 0
    QTest::addColumn<QVariant>("value");

    // Amounts are written as text with two decimals, so 10.126 becomes "10.13" and the second read
    // gives 10.13.
    QTest::newRow("discount rounds")
        << QByteArray(R"({"discount":10.126})")
        << QByteArray(R"({"discount":"10.13","orderID":""})") << "discount" << QVariant(10.13);
    // The order's fitting amount is accepted as a number but still written as text.
    QTest::newRow("fitting as number")
        << QByteArray(R"({"fitting":45})") << QByteArray(R"({"fitting":"45.00","orderID":""})")
        << "fittingCost" << QVariant(45.0);
    // An item price counts only as text, so the number 99 reads as 0. An item with nothing set
    // still writes both prices and an empty options list.
    QTest::newRow("item price as number")
        << QByteArray(R"({"items":[{"item_price":99}]})")
        << QByteArray(
               R"({"items":[{"extras_price":"0.00","item_price":"0.00","options":[]}],"orderID":""})")
        << "item.item_price" << QVariant(0.0);
    // Text is trimmed before it is tested for being empty, so three blanks count as no name and
    // the key is left out.
    QTest::newRow("blank text omitted")
        << QByteArray(R"({"custName":"   "})") << QByteArray(R"({"orderID":""})") << "custName"
        << QVariant(QString());
    QTest::newRow("text trimmed") << QByteArray(R"({"custName":" w "})")
                                  << QByteArray(R"({"custName":"w","orderID":""})") << "custName"
                                  << QVariant(QStringLiteral("w"));
    // One is what a missing key means, so it is not written. Zero and negative counts in the next
    // rows also become 1.
    QTest::newRow("mult 1 omitted")
        << QByteArray(R"({"items":[{"mult":1}]})")
        << QByteArray(
               R"({"items":[{"extras_price":"0.00","item_price":"0.00","options":[]}],"orderID":""})")
        << "item.bl_multiple" << QVariant(1);
    QTest::newRow("mult 0")
        << QByteArray(R"({"items":[{"mult":0}]})")
        << QByteArray(
               R"({"items":[{"extras_price":"0.00","item_price":"0.00","options":[]}],"orderID":""})")
        << "item.bl_multiple" << QVariant(1);
    QTest::newRow("mult -3")
        << QByteArray(R"({"items":[{"mult":-3}]})")
        << QByteArray(
               R"({"items":[{"extras_price":"0.00","item_price":"0.00","options":[]}],"orderID":""})")
        << "item.bl_multiple" << QVariant(1);
    QTest::newRow("mult 2 kept")
        << QByteArray(R"({"items":[{"mult":2}]})")
        << QByteArray(
               R"({"items":[{"extras_price":"0.00","item_price":"0.00","mult":2,"options":[]}],"orderID":""})")
        << "item.bl_multiple" << QVariant(2);
    // apmins and apType are written only with an appointment. The second read therefore finds no
    // apmins and gives 0, not the 30 that clear() sets.
    QTest::newRow("apmins without appointment")
        << QByteArray(R"({"apmins":45,"apType":"fitting"})") << QByteArray(R"({"orderID":""})")
        << "apmins" << QVariant(0);
    // clear() sets this field to true, so read() has to turn it off when the key is missing.
    QTest::newRow("missing toCust") << QByteArray("{}") << QByteArray(R"({"orderID":""})")
                                    << "sendEmailToCustomer" << QVariant(false);
    // The time gains milliseconds when written. An appointment without a length gets 0 minutes,
    // not the cleared 30.
    QTest::newRow("missing apmins")
        << QByteArray(R"({"apmnt":"2024-03-12T10:30:00"})")
        << QByteArray(R"({"apmnt":"2024-03-12T10:30:00.000","orderID":""})") << "apmins"
        << QVariant(0);
    // None of these texts is a usable amount: 1e999 is too large for a double, and the hexadecimal
    // form is not accepted. All read as 0; the order's own amounts are then left out, while the
    // item's prices are written as "0.00".
    QTest::newRow("nan and inf amounts")
        << QByteArray(
               R"({"discount":"nan","deposit":"inf","finalPrice":"-inf","fitting":"0x10","items":[{"item_price":"nan","extras_price":"1e999"}]})")
        << QByteArray(
               R"({"items":[{"extras_price":"0.00","item_price":"0.00","options":[]}],"orderID":""})")
        << "deposit" << QVariant(0.0);
    // Unlike mult, this number has no lower limit, so -2 comes back unchanged.
    QTest::newRow("negative integer kept") << QByteArray(R"({"mailCheckResult":-2})")
                                           << QByteArray(R"({"mailCheckResult":-2,"orderID":""})")
                                           << "mailCheckResult" << QVariant(-2);
    // Whole-number fields take neither text nor a fraction: "1200" and 12.5 both read as 0, and a
    // zero size is not written.
    QTest::newRow("integer as text")
        << QByteArray(R"({"items":[{"width":"1200","drop":12.5}]})")
        << QByteArray(
               R"({"items":[{"extras_price":"0.00","item_price":"0.00","options":[]}],"orderID":""})")
        << "item.bl_width" << QVariant(0);
    QTest::newRow("no items") << QByteArray(R"({"items":[]})") << QByteArray(R"({"orderID":""})")
                              << "orderID" << QVariant(QString());
    QTest::newRow("props with pif")
        << QByteArray(R"({"props":{"pif":true}})")
        << QByteArray(R"({"orderID":"","props":{"pif":true}})") << "properties"
        << QVariant(QVariantMap{{QStringLiteral("pif"), true}});
    // An array where an object belongs counts as no properties, and the rest of the order is still
    // read.
    QTest::newRow("props not an object")
        << QByteArray(R"({"props":[1]})") << QByteArray(R"({"orderID":""})") << "properties"
        << QVariant(QVariantMap());
}

void TestOrderFile::valueForms()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, written);
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QVERIFY(readBytes(input));
    const QByteArray out = writeCompact();
    QCOMPARE(QString::fromUtf8(out), QString::fromUtf8(written));
    QCOMPARE(QString::fromUtf8(writeText()), QString::fromUtf8(written));
    // There is no clear() between the two reads, so read() itself has to replace what the first
    // one left, the items included.
    QVERIFY(readBytes(out));
    QObject* target = m_order.get();
    // The prefix is five characters long, so "item.bl_width" becomes bl_width on the first item.
    if (property.startsWith(QLatin1String("item."))) {
        target = m_order->orderItemsModel()->at(0);
        property = property.mid(5);
    }
    QVERIFY(target);
    QCOMPARE(target->property(qPrintable(property)), value);
}

// Codes pair up with the non-empty descriptions. With an empty first entry Black is at index 2,
// but its code is at index 1, which gives "B". If no usable code is found, the group's own m_code
// stays.
void TestOrderFile::groupCodes_data()
{
    QTest::addColumn<QStringList>("descList");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("code");
    const QStringList withEmpty = {QString(), QStringLiteral("White"), QStringLiteral("Black")};
    const QStringList plain = {QStringLiteral("White"), QStringLiteral("Black")};
    QTest::newRow("empty first entry") << withEmpty << QStringList{"W", "B"} << "B";
    QTest::newRow("no empty entry") << plain << QStringList{"W", "B"} << "B";
    // Black would need a second code and there is only one, so "M" is kept and nothing past the
    // end is read.
    QTest::newRow("codes too short") << withEmpty << QStringList{"W"} << "M";
    QTest::newRow("empty code entry") << plain << QStringList{"W", ""} << "M";
    QTest::newRow("not in list") << QStringList{"Grey"} << QStringList{"G"} << "M";
}

void TestOrderFile::groupCodes()
{
    QFETCH(QStringList, descList);
    QFETCH(QStringList, codes);
    QFETCH(QString, code);
    OptionGroup group;
    group.assign_optionGroup(QStringLiteral("Colour"));
    group.assign_descList(descList);
    group.set_description(QStringLiteral("Black"));
    group.m_codes = codes;
    // "M" is in none of the code lists, so finding it in the output proves that the fallback was
    // used.
    group.m_code = QStringLiteral("M");
    QJsonObject json;
    QVERIFY(group.write(json));
    QCOMPARE(json.value(QLatin1String("code")).toString(), code);
}

// A group is skipped if it has no description or if its name ends in a dash. A dash inside the
// name, as in T-Post, does not matter.
void TestOrderFile::groupsSkipped()
{
    OptionGroup unchosen;
    unchosen.assign_optionGroup(QStringLiteral("Louvre Size"));
    OptionGroup screenOnly;
    screenOnly.assign_optionGroup(QStringLiteral("Louvre Size-"));
    screenOnly.set_description(QStringLiteral("64mm"));
    OptionGroup dashInside;
    dashInside.assign_optionGroup(QStringLiteral("T-Post"));
    dashInside.set_description(QStringLiteral("Yes"));
    // All three groups share this object, so the isEmpty() check also shows that a refused group
    // leaves no partial output.
    QJsonObject json;
    QVERIFY(!unchosen.write(json));
    QVERIFY(!screenOnly.write(json));
    QVERIFY(json.isEmpty());
    QVERIFY(dashInside.write(json));

    // On the stack although it has a parent: its destructor removes it from the order's children,
    // so the order will not delete it again.
    VeskOrderItem item(m_order.get());
    // With both flags off the item writes no keys for them, and the expected text counts on that.
    item.set_bl_inches(false);
    item.set_bl_inchesJob(false);
    // This group has no name or description, so it is skipped, yet the options key is still
    // written as an empty array.
    item.optionsModel()->append(new OptionGroup(&item));
    QJsonObject itemJson;
    item.write(itemJson);
    QCOMPARE(QJsonDocument(itemJson).toJson(QJsonDocument::Compact),
             QByteArray(R"({"extras_price":"0.00","item_price":"0.00","options":[]})"));
}

// Entries with an invalid value or a null text are dropped, while an empty text that is not null
// is kept, as is the number.
void TestOrderFile::groupCalcNulls()
{
    OptionGroup group;
    group.assign_optionGroup(QStringLiteral("Frame Style"));
    group.set_description(QStringLiteral("L Frame"));
    group.set_optsCalcMap({{QStringLiteral("unset"), QVariant()},
                           {QStringLiteral("nulltext"), QVariant(QString())},
                           {QStringLiteral("empty"), QVariant(QStringLiteral(""))},
                           {QStringLiteral("trade"), 6.25}});
    QJsonObject json;
    QVERIFY(group.write(json));
    const QVariantMap expected = {{QStringLiteral("empty"), QStringLiteral("")},
                                  {QStringLiteral("trade"), 6.25}};
    // The group's own map has to lose the null entries too, so that it agrees with the JSON.
    QCOMPARE(group.optsCalcMap(), expected);
    QCOMPARE(json.value(QLatin1String("calc")).toObject().toVariantMap(), expected);
}

// isMulti() needs a count above 1: 3 qualifies and 1 does not.
void TestOrderFile::groupMultiple()
{
    OptionGroup three;
    three.read(QJsonObject{{QStringLiteral("group"), QStringLiteral("Handle Type")},
                           {QStringLiteral("description"), QStringLiteral("Brass")},
                           {QStringLiteral("mult"), 3}});
    QCOMPARE(three.multiple(), 3);
    QVERIFY(three.isMulti());
    OptionGroup one;
    one.read(QJsonObject{{QStringLiteral("mult"), 1}});
    QCOMPARE(one.multiple(), 1);
    QVERIFY(!one.isMulti());
}

QTEST_MAIN(TestOrderFile)
#include "tst_orderfile.moc"
