// The supplier XML order file: the whole file against a hand-written one, the Order element's
// attributes, item numbering and the three delivery branches.
#include "output/uploadtovlo.h"
#include "tests/output/supplierxmltest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace SupplierXmlTest;

// Exports order files through UploadToVLO::veskToVLOXml and checks the XML left on disk. Qt Test
// calls init() before each test function and data row, so every case starts from a newly seeded
// store. The attribute tests go through exportOrder(), which exports, parses the result and hands
// back one element's attributes in file order, while golden() and itemNumbers() read the whole
// file themselves. The OS name provider and the clock are static overrides shared by all cases, so
// a test that changes them has to put them back.
class TestSupplierXmlOrder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void golden_data();
    void golden();
    void itemNumbers();
    void orderAttributes_data();
    void orderAttributes();
    void account_data();
    void account();
    void delivery_data();
    void delivery();

private:
    // Exports an order and returns the Order element's attributes.
    Attributes exportOrder(const QJsonObject& order, const QString& expectedFile);
};

void TestSupplierXmlOrder::initTestCase()
{
    TestSupport::initApplicationFolders();
    // A fixed name keeps the Os attribute the same on every machine; the rows of orderAttributes()
    // expect it literally.
    UploadToVLO::setOsNameProvider([] { return QStringLiteral("Test OS 1.0"); });
}

void TestSupplierXmlOrder::init()
{
    seedStore();
}

void TestSupplierXmlOrder::cleanupTestCase()
{
    UploadToVLO::setOsNameProvider({});
    Utils::setNow(QDateTime());
}

Attributes TestSupplierXmlOrder::exportOrder(const QJsonObject& order, const QString& expectedFile)
{
    const QString path = writeOrder(QStringLiteral("order"), order);
    UploadToVLO exporter;
    const QString result = exporter.veskToVLOXml(path);
    // On failure the QCOMPARE and QVERIFY macros run a bare return, which would not compile in a
    // function returning Attributes. Inside the lambda that return leaves only the lambda: the
    // test is marked as failed, but exportOrder() carries on.
    [&] {
        QCOMPARE(result, QString());
        QCOMPARE(exporter.xmlFile, expectedFile);
    }();
    QString error;
    const auto list = elements(TestSupport::readFile(expectedFile), &error);
    [&] {
        QCOMPARE(error, QString());
        QVERIFY(!list.isEmpty());
    }();
    // Still reached after a failed check above, so the empty list has to be handled here before
    // first() is called.
    return list.isEmpty() ? Attributes() : list.first().second;
}

void TestSupplierXmlOrder::golden_data()
{
    QTest::addColumn<bool>("binary");
    QTest::newRow("JSON text") << false;
    QTest::newRow("binary JSON") << true;
}

void TestSupplierXmlOrder::golden()
{
    QFETCH(bool, binary);
    QByteArray content = TestSupport::readFile(TestSupport::fixture("orders/supplier_order.json"));
    QVERIFY(!content.isEmpty());
    // Both rows must give the same XML. This one re-encodes the fixture as Qt's binary JSON, whose
    // data starts with the tag qbjs; the check on that tag also catches a fixture that did not
    // parse.
    if (binary) {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        content = QJsonDocument::fromJson(content).toBinaryData();
        QT_WARNING_POP
        QVERIFY(content.startsWith("qbjs"));
    }
    const QString path = writeOrder(QStringLiteral("golden"), content);
    // Removes the result of an earlier run, so that the comparison below cannot pass on an old
    // file.
    QFile::remove(xmlPath("240305-1AB-7"));

    UploadToVLO exporter;
    QCOMPARE(exporter.veskToVLOXml(path), QString());
    QCOMPARE(exporter.xmlFile, xmlPath("240305-1AB-7"));
    QCOMPARE(exporter.orderJson.value("custName").toString(), QStringLiteral("Ann Smith"));
    const QByteArray expected =
        TestSupport::readFile(TestSupport::fixture("orders/supplier_order.xml"));
    // Two empty byte arrays compare equal, so an unreadable fixture has to be ruled out before the
    // comparison.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(TestSupport::readFile(exporter.xmlFile), expected);
    // The list must match exactly, so any further entry left behind by the export fails the row.
    QCOMPARE(tmpEntries(), QStringList{"Shutter240305-1AB-7.xml"});
}

void TestSupplierXmlOrder::itemNumbers()
{
    QJsonArray items;
    for (const char* room : {"Kitchen", "Lounge", "Kitchen", "Kitchen", "", "", "kitchen"})
        items.append(QJsonObject{{"product", "Varlo Shutters"}, {"room", room}});
    // Excludes the third item, a Kitchen. It uses up number 3 but does not count towards its room:
    // the Kitchen after it becomes item 4 and "Kitchen #2".
    items[2] = QJsonObject{{"product", "Varlo Shutters"}, {"room", "Kitchen"}, {"excl", true}};
    // Neither a missing product nor an excl of false keeps an item out; this one is exported as
    // number 8.
    items.append(QJsonObject{{"room", "Lounge"}, {"excl", false}});
    const QJsonObject order{
        {"orderID", "240305-1AB-8"}, {"props", QJsonObject()}, {"items", items}};
    exportOrder(order, xmlPath("240305-1AB-8"));

    QStringList numbers;
    QStringList locations;
    const auto list = elements(TestSupport::readFile(xmlPath("240305-1AB-8")));
    for (const auto& element : list) {
        if (element.first != QLatin1String("Item"))
            continue;
        numbers << value(element.second, "ItemNumber");
        locations << value(element.second, "ShutterWindowLocation");
    }
    // An item's number is its place in the array plus one, so the excluded item leaves a gap
    // instead of moving the later ones up.
    QCOMPARE(numbers, QStringList({"1", "2", "4", "5", "6", "7", "8"}));
    // Rooms are counted by exact text, so "kitchen" starts its own count. Items without a room are
    // not counted up: both get " #1".
    QCOMPARE(locations,
             QStringList({"Kitchen #1", "Lounge #1", "Kitchen #2", " #1", " #1", "kitchen #1",
                          "Lounge #2"}));
}

void TestSupplierXmlOrder::orderAttributes_data()
{
    QTest::addColumn<QByteArray>("order");
    QTest::addColumn<QString>("osName");
    QTest::addColumn<QString>("file");
    // Entries are name=value in file order, so a moved, missing or additional attribute fails the
    // row too.
    QTest::addColumn<QStringList>("expected");

    const QString os = QStringLiteral("Test OS 1.0");
    // A valid date wins over apmnt. Without manOrderID the CustOrderRef attribute is still
    // written, but empty.
    QTest::newRow("date first") << QByteArray(
        R"({"orderID":"A-1","date":"2023-11-12T23:59:00.000","apmnt":"2024-03-05T10:00:00.000","props":{"AccountName":"Beta Ltd"}})")
                                << os << "A-1"
                                << QStringList{
                                       "AccountName=Beta Ltd", "AccountCode=C222222",
                                       "CustOrderRef=",        "CustOrderID=A-1",
                                       "OrderDate=12/11/2023", "Os=Test OS 1.0",
                                       "VeskVLOVersion=1.7.7", "DeliveryLocationName=Collect"};
    // A date that cannot be parsed counts as absent and apmnt is used. The day is padded and the
    // month is not: 5 March gives 05/3/2024. The empty jobNotes adds no attribute.
    QTest::newRow("appointment when no date") << QByteArray(
        R"({"orderID":"A-2","manOrderID":"R9","date":"not a date","apmnt":"2024-03-05T10:00:00.000","jobNotes":"","props":{"AccountName":"Beta Ltd"}})")
                                              << os << "A-2"
                                              << QStringList{"AccountName=Beta Ltd",
                                                             "AccountCode=C222222",
                                                             "CustOrderRef=R9",
                                                             "CustOrderID=A-2",
                                                             "OrderDate=05/3/2024",
                                                             "Os=Test OS 1.0",
                                                             "VeskVLOVersion=1.7.7",
                                                             "DeliveryLocationName=Collect"};
    // With neither date the current time is used, here the 1 February 2025 set by
    // orderAttributes(). An empty OS name drops the Os attribute, whereas a missing order ID
    // leaves CustOrderID empty. Items that are not an array do not stop the export.
    QTest::newRow("now, no ID, no OS name")
        << QByteArray(R"({"props":{"AccountName":"Beta Ltd"},"items":"none"})") << ""
        << ""
        << QStringList{"AccountName=Beta Ltd",
                       "AccountCode=C222222",
                       "CustOrderRef=",
                       "CustOrderID=",
                       "OrderDate=01/2/2025",
                       "VeskVLOVersion=1.7.7",
                       "DeliveryLocationName=Collect"};
    // A props value of the wrong type still exports: the account comes from the stored fallback
    // and the delivery is Collect.
    QTest::newRow("props not an object")
        << QByteArray(R"({"orderID":"A-3","date":"2024-03-05T10:00:00.000","props":"x"})") << os
        << "A-3" << QStringList{"AccountName=Alpha Ltd", "AccountCode=C111111",
                                "CustOrderRef=",         "CustOrderID=A-3",
                                "OrderDate=05/3/2024",   "Os=Test OS 1.0",
                                "VeskVLOVersion=1.7.7",  "DeliveryLocationName=Collect"};
}

void TestSupplierXmlOrder::orderAttributes()
{
    QFETCH(QByteArray, order);
    QFETCH(QString, osName);
    QFETCH(QString, file);
    QFETCH(QStringList, expected);

    Utils::setNow(QDateTime(QDate(2025, 2, 1), QTime(9, 30)));
    UploadToVLO::setOsNameProvider([osName] { return osName; });
    const Attributes attributes = exportOrder(parse(order), xmlPath(file));
    // Both overrides are undone before the comparison, because a failing QCOMPARE returns at once
    // and would leave them in force for later rows.
    UploadToVLO::setOsNameProvider([] { return QStringLiteral("Test OS 1.0"); });
    Utils::setNow(QDateTime());

    QStringList got;
    for (const auto& a : attributes)
        got << a.first + QLatin1Char('=') + a.second;
    QCOMPARE(got, expected);
}

void TestSupplierXmlOrder::account_data()
{
    QTest::addColumn<QString>("accountName");
    QTest::addColumn<QVariantMap>("buslist");
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<QString>("expectedCode");

    const QVariantMap seeded{{"C111111", QStringList{"Head office", "Depot"}}};
    QTest::newRow("name of the order") << "Beta Ltd" << seeded << "Beta Ltd"
                                       << "C222222";
    // An unknown name is passed through as it is, with an empty code.
    QTest::newRow("name matching no company") << "Nobody Ltd" << seeded << "Nobody Ltd"
                                              << "";
    // With no name in the order, the buslist key supplies the code, and the company known under
    // that code supplies the name, not one of its delivery names.
    QTest::newRow("fallback: company name") << "" << seeded << "Alpha Ltd"
                                            << "C111111";
    // Keys sort as text, so "10" comes before "2" and is chosen. No company name is found for it,
    // so its single delivery name stands in.
    QTest::newRow("fallback: text order of keys, one delivery name")
        << "" << QVariantMap{{"2", "Yard B"}, {"10", "Yard A"}} << "Yard A"
        << "10";
    // With two delivery names neither is picked: the name stays empty while the code is still 10.
    QTest::newRow("fallback: several delivery names")
        << "" << QVariantMap{{"10", QStringList{"Yard A", "Yard B"}}} << ""
        << "10";
}

void TestSupplierXmlOrder::account()
{
    QFETCH(QString, accountName);
    QFETCH(QVariantMap, buslist);
    QFETCH(QString, expectedName);
    QFETCH(QString, expectedCode);

    // Drops the whole seeded group first; otherwise C111111 would remain beside the row's own keys
    // and could be chosen.
    Utils::iniSettings->remove(QStringLiteral("buslist"));
    for (auto it = buslist.cbegin(); it != buslist.cend(); ++it)
        Utils::iniSettings->setValue(QStringLiteral("buslist/") + it.key(), it.value());

    const QJsonObject order{{"orderID", "A-4"},
                            {"props", QJsonObject{{"AccountName", accountName}}}};
    const Attributes attributes = exportOrder(order, xmlPath("A-4"));
    // The two account attributes must come first, in this order. value() gives an empty pair when
    // the index is out of range, so a failed export ends in a failed comparison and not a crash.
    QCOMPARE(attributes.value(0).first, QStringLiteral("AccountName"));
    QCOMPARE(attributes.value(0).second, expectedName);
    QCOMPARE(attributes.value(1).first, QStringLiteral("AccountCode"));
    QCOMPARE(attributes.value(1).second, expectedCode);
}

void TestSupplierXmlOrder::delivery_data()
{
    QTest::addColumn<QByteArray>("props");
    QTest::addColumn<QStringList>("expected");

    const QStringList collect{"DeliveryLocationName=Collect"};
    QTest::newRow("Deliver") << QByteArray(R"({"list1sel_s":"Deliver","delAddr":"Depot"})")
                             << QStringList{"DeliveryLocationName=Depot",
                                            "DeliveryLocationID=L002"};
    // The choice must be exactly "Deliver": a longer word or another case means Collect, even with
    // an address given.
    QTest::newRow("Delivery") << QByteArray(R"({"list1sel_s":"Delivery","delAddr":"Depot"})")
                              << collect;
    QTest::newRow("deliver") << QByteArray(R"({"list1sel_s":"deliver","delAddr":"Depot"})")
                             << collect;
    // The one-off flag has no effect unless the choice is "Deliver".
    QTest::newRow("empty choice") << QByteArray(R"({"list1sel_s":"","da_used":true})") << collect;
    // da_used takes precedence over delAddr. Absent state and country become England and GBR, and
    // the angle brackets in the name must survive being written and parsed again.
    QTest::newRow("one-off, state and country absent") << QByteArray(
        R"({"list1sel_s":"Deliver","da_used":true,"delAddr":"Depot","da_name":"Site <2>","da_city":"Leeds","da_streetnum":"12","da_street":"High St","da_buildcomp":"Unit 4","da_postcode":"LS1 1AA","da_phone":"07700 900000"})")
                                                       << QStringList{"ISPRIMARY=false",
                                                                      "DeliveryName=Site <2>",
                                                                      "City=Leeds",
                                                                      "StreetNumber=12",
                                                                      "Street=High St",
                                                                      "BuildingCompliment=Unit 4",
                                                                      "State=England",
                                                                      "PostCode=LS1 1AA",
                                                                      "MobilePhone=07700 900000",
                                                                      "CountryRegionId=GBR"};
    // Stored but empty is not the same as absent: State and CountryRegionId are written empty,
    // without the defaults. Absent fields such as the city are left out, and a boolean phone is
    // written as text.
    QTest::newRow("one-off, state and country stored empty") << QByteArray(
        R"({"list1sel_s":"Deliver","da_used":true,"da_name":"Site","da_state":"","da_country":"","da_phone":true})")
                                                             << QStringList{
                                                                    "ISPRIMARY=false",
                                                                    "DeliveryName=Site",
                                                                    "State=", "MobilePhone=true",
                                                                    "CountryRegionId="};
    // An empty name is left out altogether, unlike an empty state.
    QTest::newRow("one-off, empty name") << QByteArray(
        R"({"list1sel_s":"Deliver","da_used":true,"da_name":"","da_city":"York","da_state":"Yorkshire","da_country":"GB"})")
                                         << QStringList{"ISPRIMARY=false", "City=York",
                                                        "State=Yorkshire", "CountryRegionId=GB"};
    QTest::newRow("renamed location")
        << QByteArray(R"({"list1sel_s":"Deliver","delAddr":"Head office"})")
        << QStringList{"DeliveryLocationName=Main Yard", "DeliveryLocationID=L001"};
    // The name is kept and the ID attribute is written empty.
    QTest::newRow("unknown location")
        << QByteArray(R"({"list1sel_s":"Deliver","delAddr":"Back Gate"})")
        << QStringList{"DeliveryLocationName=Back Gate", "DeliveryLocationID="};
    QTest::newRow("empty delAddr: first location")
        << QByteArray(R"({"list1sel_s":"Deliver","delAddr":""})")
        << QStringList{"DeliveryLocationName=Depot", "DeliveryLocationID=L002"};
}

void TestSupplierXmlOrder::delivery()
{
    QFETCH(QByteArray, props);
    QFETCH(QStringList, expected);

    QJsonObject propsObject = parse(props);
    // Naming the account keeps the fallback tested by account() out of these rows.
    propsObject.insert("AccountName", "Alpha Ltd");
    const QJsonObject order{{"orderID", "A-5"}, {"props", propsObject}};
    const Attributes attributes = exportOrder(order, xmlPath("A-5"));

    QStringList got;
    bool after = false;
    for (const auto& a : attributes) {
        if (after)
            got << a.first + QLatin1Char('=') + a.second;
        // Set after the check above, so collecting starts with the attribute following
        // VeskVLOVersion. If that one is missing, got stays empty and no row matches.
        after = after || a.first == QLatin1String("VeskVLOVersion");
    }
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(TestSupplierXmlOrder)
#include "tst_supplier_xml_order.moc"
