// Order files from other users: wrong JSON types, markup, control characters and catalogue codes
// that are no attribute names still give a file that parses, and nothing outside tmp.
#include "output/uploadtovlo.h"
#include "tests/output/supplierxmltest.h"

#include <QRegularExpression>
#include <QtTest>

using namespace SupplierXmlTest;

// Each row puts hostile items or notes into an otherwise valid order. The export must succeed, and
// the file is judged by the attributes parsed back from it, not by its raw text.
class TestSupplierXmlHostile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hostile_data();
    void hostile();
};

void TestSupplierXmlHostile::initTestCase()
{
    TestSupport::initApplicationFolders();
    // Seeding once is enough, since no row changes the settings. The rows share the order ID H-1,
    // so each export replaces the file of the row before.
    seedStore();
}

void TestSupplierXmlHostile::hostile_data()
{
    // Raw JSON for the value of "items", not necessarily an array, so that a row can give a string
    // there.
    QTest::addColumn<QByteArray>("items");
    QTest::addColumn<QString>("jobNotes");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QStringList>("present"); // name=value pairs read back from the file
    QTest::addColumn<QStringList>("absent"); // attribute names the file must not have

    // Puts one bay-post option between a Multi frame style, which lets bay posts be written, and a
    // good FlexiBayJoint. FBJ=1 in the result then shows that a refused code does not stop the
    // options after it.
    const auto multi = [](const QByteArray& bayPost) {
        return QByteArray(
                   R"([{"product":"Varlo Shutters","options":[{"group":"Frame Style","code":"Multi"},)")
            + bayPost + R"(,{"group":"FlexiBayJoint","code":"FBJ"}]}])";
    };
    // A bay-post code becomes an attribute name. Written raw, this one would close its own name
    // and add an attribute a with the value b, so both a and X must be absent.
    QTest::newRow("bay-post code injecting an attribute")
        << multi(R"({"group":"Bay Posts 90deg","code":"X\" a=\"b"})") << ""
        << QStringList{R"(^itemToXml: item 1 "Bay Posts 90deg": not an attribute name: X" a="b$)"}
        << QStringList{"FBJ=1"} << QStringList{"a", "X"};
    // With an empty code the description supplies the name. Its blanks rule it out, and no
    // shortened form such as Bay may be written either.
    QTest::newRow("bay-post description with blanks")
        << multi(R"({"group":"Bay Posts 135deg","code":"","description":"Bay post 135"})") << ""
        << QStringList{R"(^itemToXml: item 1 "Bay Posts 135deg": not an attribute name: Bay post 135$)"}
        << QStringList{"FBJ=1"} << QStringList{"Bay"};
    // The colon would make ns an undeclared namespace prefix, and a name cannot start with a
    // digit. BP is listed too, so dropping the prefix does not pass. FrameStyle shows that the
    // item itself survives.
    QTest::newRow("bay-post code with a colon or a leading digit") << QByteArray(
        R"([{"options":[{"group":"Frame Style","code":"Multi"},{"group":"Bay Posts 90deg","code":"ns:BP"},{"group":"Bay Posts 135deg","code":"9BP"}]}])")
                                                                   << ""
                                                                   << QStringList{"not an "
                                                                                  "attribute name: "
                                                                                  "ns:BP$",
                                                                                  "not an "
                                                                                  "attribute name: "
                                                                                  "9BP$"}
                                                                   << QStringList{"FrameStyle="
                                                                                  "Multi"}
                                                                   << QStringList{"ns:BP", "BP",
                                                                                  "9BP"};
    // U+0001, U+001F, U+FFFE and U+FFFF are not XML characters and are dropped with a warning per
    // attribute, while the tab is legal and must come back. The note is split after \x01 because
    // the c of "code" would be read as another hex digit.
    QTest::newRow("control characters in notes")
        << QByteArray(R"([{"notes":"Left\u0001 of\ttab\uffff","room":"Ha\u001fll"}])")
        << QString("Gate\x01"
                   "code")
            + QChar(0xFFFE)
        << QStringList{"removed characters XML cannot carry from Notes$",
                       "removed characters XML cannot carry from ShutterWindowLocation$",
                       "removed characters XML cannot carry from ShutterInstruction$"}
        << QStringList{"Notes=Gatecode", "ShutterInstruction=Left of\ttab",
                       "ShutterWindowLocation=Hall #1"}
        << QStringList();
    // Markup is legal as text, so it gives no warning and must read back unchanged. Pasted in raw,
    // the colour would end its Item and start another with an attribute a. The &amp; must return
    // as those five characters, not as a bare ampersand.
    QTest::newRow("markup in notes and codes") << QByteArray(
        R"([{"room":"<Hall>","options":[{"group":"Colour","code":"</Item><Item a=\"1\">&amp;"}]}])")
                                               << "<![CDATA[ & ]]>" << QStringList()
                                               << QStringList{"Notes=<![CDATA[ & ]]>",
                                                              "ShutterWindowLocation=<Hall> #1",
                                                              "ShutterColour=</Item><Item "
                                                              "a=\"1\">&amp;"}
                                               << QStringList{"a"};
    // A string in place of the list counts as no items: the order element is still written,
    // without an Item.
    QTest::newRow("items a string") << QByteArray(R"("items")") << "" << QStringList()
                                    << QStringList{"CustOrderID=H-1"} << QStringList{"ItemNumber"};
    // The number is treated as an item without keys. Width is then blank, not 0, because 0 stands
    // for a value that is present but no integer.
    QTest::newRow("an item a number")
        << QByteArray("[7]") << "" << QStringList()
        << QStringList{"ShutterWindowLocation= #1", "ItemNumber=1", "Width=", "FrameStyle="}
        << QStringList();
    // In the first item "3", "abc" and -2.5 are no integers and give 0. In the second the unusable
    // options are passed over and Colour is still found. The number 12 is taken as panel text, but
    // the text "true" does not count as true, so delivery stays PreAssembled.
    QTest::newRow("wrong types inside an item") << QByteArray(
        R"([{"product":5,"room":["x"],"notes":{},"mult":"3","width":"abc","drop":-2.5,"excl":"true","data":"x","options":{"group":"Colour"}},{"options":[3,null,{"group":7,"code":8,"mult":"2"},{"group":"Colour","code":"WH"}],"data":{"PanelConfig":12,"Flatpack":"true","CustomBuildout":5}}])")
                                                << "" << QStringList()
                                                << QStringList{"ItemNumber=1",
                                                               "Quantity=0",
                                                               "Width=0",
                                                               "Drop=0",
                                                               "ItemNumber=2",
                                                               "ShutterColour=WH",
                                                               "PanelConfiguration=12",
                                                               "DeliveryType=PreAssembled"}
                                                << QStringList();
}

void TestSupplierXmlHostile::hostile()
{
    QFETCH(QByteArray, items);
    QFETCH(QString, jobNotes);
    QFETCH(QStringList, warnings);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    QJsonObject order{{"orderID", "H-1"},
                      {"jobNotes", jobNotes},
                      {"props", QJsonObject{{"AccountName", "Alpha Ltd"}}}};
    // Wrapped in an object because a JSON document here must be an object or an array, and one
    // row's value is a bare string.
    const QJsonDocument itemsDoc = QJsonDocument::fromJson("{\"items\":" + items + "}");
    // Broken JSON in a row would give an undefined value, and the test would quietly run on an
    // order without items.
    QVERIFY2(!itemsDoc.isNull(), items.constData());
    order.insert("items", itemsDoc.object().value("items"));

    // Registered before the export. A warning that does not come fails the row, so characters
    // cannot be dropped silently.
    for (const QString& w : warnings)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(w));
    const QString path = writeOrder("hostile", order);
    UploadToVLO exporter;
    QCOMPARE(exporter.veskToVLOXml(path), QString());
    QCOMPARE(exporter.xmlFile, xmlPath("H-1"));

    QString error;
    const auto list = elements(TestSupport::readFile(exporter.xmlFile), &error);
    QCOMPARE(error, QString());
    // The attributes of all elements go into one pool, so a row can ask for the order's
    // CustOrderID and an item's Width alike. Which element a pair came from is not checked.
    QStringList pairs;
    QStringList names;
    for (const auto& element : list) {
        for (const auto& a : element.second) {
            pairs << a.first + QLatin1Char('=') + a.second;
            names << a.first;
        }
    }
    // Whole pairs are compared, so "Width=" asks for an empty width and is not met by
    // "Width=1200".
    for (const QString& p : present)
        QVERIFY2(pairs.contains(p), qPrintable(p + " not in: " + pairs.join(" | ")));
    for (const QString& name : absent)
        QVERIFY2(!names.contains(name), qPrintable(name));
    // One file with the expected name, whatever the order contained.
    QCOMPARE(tmpEntries(), QStringList{"ShutterH-1.xml"});
}

QTEST_GUILESS_MAIN(TestSupplierXmlHostile)
#include "tst_supplier_xml_hostile.moc"
