// The supplier XML item element, attribute by attribute, and the JSON readers under it.
#include "output/uploadtovlo.h"
#include "tests/output/supplierxmltest.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QXmlStreamWriter>
#include <QtTest>

// The item and reader rows call the exporter's functions directly, without an export, so a
// mismatch points to one element or one value. The file rows read from disk but stop before any
// XML.
class TestSupplierXmlItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void item_data();
    void item();
    void readers_data();
    void readers();
    void readFile_data();
    void readFile();
};

void TestSupplierXmlItem::initTestCase()
{
    // The rows carry their own input, so the folders are enough and the store is not seeded.
    TestSupport::initApplicationFolders();
}

void TestSupplierXmlItem::item_data()
{
    // Content of the order's props object, for settings that hold for the whole order.
    QTest::addColumn<QByteArray>("props");
    QTest::addColumn<QByteArray>("item");
    // The complete element as text. The order of attributes, the blank ones and the escaping are
    // thus part of what is checked.
    QTest::addColumn<QString>("expected");

    const QByteArray none = "{}";
    // Fixes product, room and sizes, so the rows built with it differ in options and data alone.
    // Both arguments are JSON text pasted in as they stand.
    auto varlo = [](const QByteArray& options, const QByteArray& data) {
        return QByteArray(R"({"product":"Varlo Shutters","room":"Hall","width":1200,"drop":1500,)")
            + "\"options\":" + options + ",\"data\":" + data + "}";
    };
    // The same item for the other product, which gets a different set of attributes after Drop.
    auto snugra = [](const QByteArray& options, const QByteArray& data) {
        return QByteArray(R"({"product":"Snugra Shutters","room":"Hall","width":1200,"drop":1500,)")
            + "\"options\":" + options + ",\"data\":" + data + "}";
    };
    // Holds the sizes of all the styles at once, so each style row shows which ones its style
    // picks. One is a number and the others are text, and both forms are written alike.
    const char* styleData =
        R"({"DividerRail1":700,"DividerRail2":"900","TransomHeight":"1000","SplitHeight":"800"})";

    // The base case for the Varlo rows. Attributes fed by options are written blank when the
    // option is missing, while Quantity, notes and panel attributes are left out. Delivery falls
    // back to PreAssembled.
    QTest::newRow("no Frame Style")
        << none << varlo("[]", "{}")
        << R"(<Item ShutterWindowLocation="Hall #1" ItemNumber="3" Width="1200" Drop="1500" VarloShutterOption="VarloShutterComplete" ShutterType="Varlo" ShutterColour="" LouvreSize="" ShutterStyle="" FrameStyle="" FrameApplication="" TiltBar="" RailSize="" Buildout="" ClosingSystem="" DeliveryType="PreAssembled"/>)";
    // Without a product the item is handled as Varlo. Having "mult" adds Quantity, having "notes"
    // adds ShutterInstruction, and a width of "abc" or a drop of 1500.5 is no integer and gives 0.
    QTest::newRow("common: notes, mult, bad sizes")
        << none
        << QByteArray(
               R"({"room":"Hall","notes":"Left <of> \"door\" & co","mult":3,"width":"abc","drop":1500.5})")
        << R"(<Item ShutterWindowLocation="Hall #1" ShutterInstruction="Left &lt;of&gt; &quot;door&quot; &amp; co" ItemNumber="3" Quantity="3" Width="0" Drop="0" VarloShutterOption="VarloShutterComplete" ShutterType="Varlo" ShutterColour="" LouvreSize="" ShutterStyle="" FrameStyle="" FrameApplication="" TiltBar="" RailSize="" Buildout="" ClosingSystem="" DeliveryType="PreAssembled"/>)";
    // The flag sits in the order's props and not in the item, and changes VarloShutterOption
    // alone.
    QTest::newRow("stiles only from the order")
        << QByteArray(R"({"stilesOnly":true})") << varlo("[]", "{}")
        << R"(<Item ShutterWindowLocation="Hall #1" ItemNumber="3" Width="1200" Drop="1500" VarloShutterOption="VarloShuttersStilesOnly" ShutterType="Varlo" ShutterColour="" LouvreSize="" ShutterStyle="" FrameStyle="" FrameApplication="" TiltBar="" RailSize="" Buildout="" ClosingSystem="" DeliveryType="PreAssembled"/>)";

    // One rail takes DividerRail1 and leaves DividerRail2 unused although it is given. The next
    // row, with two rails, writes both.
    QTest::newRow("style RAIL")
        << none << varlo(R"([{"group":"Shutter Style","code":"RAIL"}])", styleData)
        << R"(<Item ShutterWindowLocation="Hall #1" ItemNumber="3" Width="1200" Drop="1500" VarloShutterOption="VarloShutterComplete" ShutterType="Varlo" ShutterColour="" LouvreSize="" ShutterStyle="RAIL" DivRailPosFirst="700" FrameStyle="" FrameApplication="" TiltBar="" RailSize="" Buildout="" ClosingSystem="" DeliveryType="PreAssembled"/>)";
    QTest::newRow("style RAILX2")
        << none << varlo(R"([{"group":"Shutter Style","code":"RAILX2"}])", styleData)
        << R"(<Item ShutterWindowLocation="Hall #1" ItemNumber="3" Width="1200" Drop="1500" VarloShutterOption="VarloShutterComplete" ShutterType="Varlo" ShutterColour="" LouvreSize="" ShutterStyle="RAILX2" DivRailPosFirst="700" DivRailPosSecond="900" FrameStyle="" FrameApplication="" TiltBar="" RailSize="" Buildout="" ClosingSystem="" DeliveryType="PreAssembled"/>)";
    QTest::newRow("style TRANSOM")
        << none << varlo(R"([{"group":"Shutter Style","code":"TRANSOM"}])", styleData)
        << R"(<Item ShutterWindowLocation="Hall #1" ItemNumber="3" Width="1200" Drop="1500" VarloShutterOption="VarloShutterComplete" ShutterType="Varlo" ShutterColour="" LouvreSize="" ShutterStyle="TRANSOM" TransomHeight="1000" FrameStyle="" FrameApplication="" TiltBar="" RailSize="" Buildout="" ClosingSystem="" DeliveryType="PreAssembled"/>)";
    QTest::newRow("style TIERONTIER")
        << none << varlo(R"([{"group":"Shutter Style","code":"TIERONTIER"}])", styleData)
        << R"(<Item ShutterWindowLocation="Hall #1" ItemNumber="3" Width="1200" Drop="1500" VarloShutterOption="VarloShutterComplete" ShutterType="Varlo" ShutterColour="" LouvreSize="" ShutterStyle="TIERONTIER" SplitHeight="800" FrameStyle="" FrameApplication="" TiltBar="" RailSize="" Buildout="" ClosingSystem="" DeliveryType="PreAssembled"/>)";
    // The style code is compared whole. This one contains TIERONTIER and is still written as the
    // style, but gets no SplitHeight.
    QTest::newRow("style xTIERONTIERx")
        << none << varlo(R"([{"group":"Shutter Style","code":"xTIERONTIERx"}])", styleData)
        << R"(<Item ShutterWindowLocation="Hall #1" ItemNumber="3" Width="1200" Drop="1500" VarloShutterOption="VarloShutterComplete" ShutterType="Varlo" ShutterColour="" LouvreSize="" ShutterStyle="xTIERONTIERx" FrameStyle="" FrameApplication="" TiltBar="" RailSize="" Buildout="" ClosingSystem="" DeliveryType="PreAssembled"/>)";

    // The configuration is put in upper case and its letters are counted. LTCT has two T and one
    // C, so TPost1, TPost2 and CPanel1 are written, while TPost3 and CPanel2 are dropped.
    QTest::newRow("panels ltct")
        << none
        << varlo(
               "[]",
               R"({"PanelConfig":"ltct","TPost1":"300","TPost2":"600","TPost3":"900","CPanel1":"450","CPanel2":"500"})")
        << R"(<Item ShutterWindowLocation="Hall #1" ItemNumber="3" Width="1200" Drop="1500" VarloShutterOption="VarloShutterComplete" PanelConfiguration="LTCT" ShutterType="Varlo" ShutterColour="" LouvreSize="" ShutterStyle="" FrameStyle="" FrameApplication="" TPostPositionFirst="300" TPostPositionSecond="600" CPanelWidth1="450" TiltBar="" RailSize="" Buildout="" ClosingSystem="" DeliveryType="PreAssembled"/>)";
    // Seven T allow more posts than there are attributes: the blank TPost3 is skipped and TPost6
    // is not written. The first two have names in words, the fourth and fifth have numbers.
    QTest::newRow("panels seven T")
        << none
        << varlo(
               "[]",
               R"({"PanelConfig":"TTTTTTT","TPost1":"1","TPost2":"2","TPost3":"","TPost4":"4","TPost5":"5","TPost6":"6"})")
        << R"(<Item ShutterWindowLocation="Hall #1" ItemNumber="3" Width="1200" Drop="1500" VarloShutterOption="VarloShutterComplete" PanelConfiguration="TTTTTTT" ShutterType="Varlo" ShutterColour="" LouvreSize="" ShutterStyle="" FrameStyle="" FrameApplication="" TPostPositionFirst="1" TPostPositionSecond="2" TPostPosition4="4" TPostPosition5="5" TiltBar="" RailSize="" Buildout="" ClosingSystem="" DeliveryType="PreAssembled"/>)";
    // For LCR and LR the Astragal attribute is written even when no such option was chosen, which
    // LTCT above does not do. TiltBarSplit2 does not need a first split.
    QTest::newRow("panels LCR, astragal empty")
        << none << varlo("[]", R"({"PanelConfig":"LCR","CPanel1":"700","TiltBarSplit2":"40"})")
        << R"(<Item ShutterWindowLocation="Hall #1" ItemNumber="3" Width="1200" Drop="1500" VarloShutterOption="VarloShutterComplete" PanelConfiguration="LCR" ShutterType="Varlo" ShutterColour="" LouvreSize="" ShutterStyle="" FrameStyle="" FrameApplication="" CPanelWidth1="700" TiltBar="" TiltBarSplit2="40" RailSize="" Astragal="" Buildout="" ClosingSystem="" DeliveryType="PreAssembled"/>)";
    // The leading plus of +AS is dropped. Without a C in the configuration there is no
    // CPanelWidth1.
    QTest::newRow("panels LR, astragal")
        << none
        << varlo(R"([{"group":"Astragal","code":"+AS","description":"Yes"}])",
                 R"({"PanelConfig":"LR"})")
        << R"(<Item ShutterWindowLocation="Hall #1" ItemNumber="3" Width="1200" Drop="1500" VarloShutterOption="VarloShutterComplete" PanelConfiguration="LR" ShutterType="Varlo" ShutterColour="" LouvreSize="" ShutterStyle="" FrameStyle="" FrameApplication="" TiltBar="" RailSize="" Astragal="AS" Buildout="" ClosingSystem="" DeliveryType="PreAssembled"/>)";

    // A Classic frame has no Buildout attribute, and its bay posts, rear cover and plain scribe
    // strip are left out. The rigid strip is still written, and on the right side its length is
    // the drop, 1500.
    QTest::newRow("Classic frame")
        << none
        << varlo(
               R"([{"group":"Frame Style","code":"CLASSIC-F","description":"Classic"},{"group":"Bay Posts 90deg","code":"BP90"},{"group":"RearCovers","code":"RC"}])",
               R"({"RigidScribeR":true,"ScribeL":true})")
        << R"(<Item ShutterWindowLocation="Hall #1" ItemNumber="3" Width="1200" Drop="1500" VarloShutterOption="VarloShutterComplete" ShutterType="Varlo" ShutterColour="" LouvreSize="" ShutterStyle="" FrameStyle="CLASSIC-F" FrameApplication="" TiltBar="" RailSize="" ClosingSystem="" DeliveryType="PreAssembled" RigidScribeStripRight="1500"/>)";
    // A multi frame adds the bay posts, with the code as attribute name and "mult" as value, or 1
    // without it. The joint has neither code nor description, so no name, and is skipped. Side
    // strips take the drop; top and bottom take the width, which is missing here and gives blanks.
    QTest::newRow("multi frame, bay posts")
        << none
        << QByteArray(
               R"({"product":"Varlo Shutters","room":"Hall","drop":1500,"options":[{"group":"Frame Style","code":"MultiBay"},{"group":"Bay Posts 90deg","code":"BP90","mult":2},{"group":"Bay Posts 135deg","code":"BP135"},{"group":"FlexiBayJoint","code":"","description":""},{"group":"RearCovers","code":"RC"}],"data":{"RigidScribeT":true,"ScribeL":true,"ScribeB":true,"Flatpack":true}})")
        << R"(<Item ShutterWindowLocation="Hall #1" ItemNumber="3" Width="" Drop="1500" VarloShutterOption="VarloShutterComplete" ShutterType="Varlo" ShutterColour="" LouvreSize="" ShutterStyle="" FrameStyle="MultiBay" FrameApplication="" TiltBar="" RailSize="" Buildout="" ClosingSystem="" DeliveryType="FlatPack" RigidScribeStripTop="" BP90="2" BP135="1" RearCoverStrip="True" ScribeStripLeft="1500" ScribeStripBottom=""/>)";

    // The build-out option shared by the next three rows, whose sizes come from the CustomBuildout
    // text.
    const char* custom =
        R"([{"group":"Build Out","code":"Custom","description":"Custom build-out"}])";
    // Runs of blanks inside a value shrink to one and the ends are trimmed, so "L: 10   mm" gives
    // "10 mm".
    QTest::newRow("custom build-out L,R,T,B")
        << none << varlo(custom, R"({"CustomBuildout":"L: 10   mm R:20 T:  30 B:40 "})")
        << R"(<Item ShutterWindowLocation="Hall #1" ItemNumber="3" Width="1200" Drop="1500" VarloShutterOption="VarloShutterComplete" ShutterType="Varlo" ShutterColour="" LouvreSize="" ShutterStyle="" FrameStyle="" FrameApplication="" TiltBar="" RailSize="" Buildout="Custom" BuildoutLeft="10 mm" BuildoutRight="20" BuildoutTop="30" BuildoutBottom="40" ClosingSystem="" DeliveryType="PreAssembled"/>)";
    // The values are taken by place: the first, 20, goes to BuildoutLeft and the second, 10, to
    // BuildoutRight. The blank third value gives no BuildoutTop.
    QTest::newRow("custom build-out R,L,T,B")
        << none << varlo(custom, R"({"CustomBuildout":"R:20 L:10 T: B:40"})")
        << R"(<Item ShutterWindowLocation="Hall #1" ItemNumber="3" Width="1200" Drop="1500" VarloShutterOption="VarloShutterComplete" ShutterType="Varlo" ShutterColour="" LouvreSize="" ShutterStyle="" FrameStyle="" FrameApplication="" TiltBar="" RailSize="" Buildout="Custom" BuildoutLeft="20" BuildoutRight="10" BuildoutBottom="40" ClosingSystem="" DeliveryType="PreAssembled"/>)";
    // Text with two sides does not fit the four-sided form, so no side is written and
    // Buildout="Custom" stands alone.
    QTest::newRow("custom build-out, two sides")
        << none << varlo(custom, R"({"CustomBuildout":"L:10 R:20"})")
        << R"(<Item ShutterWindowLocation="Hall #1" ItemNumber="3" Width="1200" Drop="1500" VarloShutterOption="VarloShutterComplete" ShutterType="Varlo" ShutterColour="" LouvreSize="" ShutterStyle="" FrameStyle="" FrameApplication="" TiltBar="" RailSize="" Buildout="Custom" ClosingSystem="" DeliveryType="PreAssembled"/>)";

    // Of two Colour options the later one is written. One leading plus is dropped, so ++64 gives
    // +64, but Frame Style keeps its plus. When the code is empty or absent the description is
    // used, as for Tilt Bar and Frame Application.
    QTest::newRow("codes +X, ++X, empty")
        << none
        << varlo(
               R"([{"group":"Colour","code":"BK","description":"Black"},{"group":"Colour","code":"+WH","description":"White"},{"group":"Louvre Size","code":"++64","description":"64mm"},{"group":"Tilt Bar","code":"","description":"+Hidden"},{"group":"Frame Style","code":"+LF","description":"L Frame"},{"group":"Frame Application","description":"Face fix"}])",
               "{}")
        << R"(<Item ShutterWindowLocation="Hall #1" ItemNumber="3" Width="1200" Drop="1500" VarloShutterOption="VarloShutterComplete" ShutterType="Varlo" ShutterColour="WH" LouvreSize="+64" ShutterStyle="" FrameStyle="+LF" FrameApplication="Face fix" TiltBar="Hidden" RailSize="" Buildout="" ClosingSystem="" DeliveryType="PreAssembled"/>)";
    // Frame Style does not fall back to its description. The blank style is not treated as Classic
    // either, since Buildout is still written.
    QTest::newRow("Frame Style without a code")
        << none << varlo(R"([{"group":"Frame Style","code":"","description":"Classic"}])", "{}")
        << R"(<Item ShutterWindowLocation="Hall #1" ItemNumber="3" Width="1200" Drop="1500" VarloShutterOption="VarloShutterComplete" ShutterType="Varlo" ShutterColour="" LouvreSize="" ShutterStyle="" FrameStyle="" FrameApplication="" TiltBar="" RailSize="" Buildout="" ClosingSystem="" DeliveryType="PreAssembled"/>)";

    // The options the Snugra handle rows have in common, without the brackets, so that more can
    // follow.
    const char* glass =
        R"({"group":"Panel Configuration","code":"LR"},{"group":"Glass Depth","code":"24"},{"group":"Handle Location","code":"Top"})";
    // The added text must start with its own comma, because it is joined straight onto the shared
    // options.
    auto handles = [&](const char* more) { return QByteArray("[") + glass + more + "]"; };
    // The panel configuration comes from the option, LR, and not from the XX in the data as it
    // would for Varlo. "No Handle" drops the handle attributes, HandlePosition included, although
    // a location is given.
    QTest::newRow("Snugra No")
        << none
        << snugra(handles(R"(,{"group":"Handle Type","code":"No Handle"})"),
                  R"({"PanelConfig":"XX"})")
        << R"(<Item ShutterWindowLocation="Hall #1" ItemNumber="3" Width="1200" Drop="1500" VarloShutterOption="VarloShutterSnugra" PanelConfiguration="LR" WindowDepth="24"/>)";
    // The code "none" also means no handle. Without its option PanelConfiguration is left out, but
    // WindowDepth is written blank.
    QTest::newRow("Snugra none")
        << none << snugra(R"([{"group":"Handle Type","code":"none"}])", "{}")
        << R"(<Item ShutterWindowLocation="Hall #1" ItemNumber="3" Width="1200" Drop="1500" VarloShutterOption="VarloShutterSnugra" WindowDepth=""/>)";
    // "Centre" becomes WindowHandleCentred and takes the place of HandleRebatePosition. The
    // colour's "mult" gives the handle quantity, 2, and the packer without one counts as 1.
    // HRailPosition is not used for a window handle.
    QTest::newRow("Snugra Window Centre")
        << none
        << snugra(
               handles(
                   R"(,{"group":"Handle Type","code":"Window Handle"},{"group":"Handle Colour","code":"Chrome","mult":2},{"group":"Handle Packer","code":"PK"})"),
               R"({"Handle_Rebate_Position":"Centre","HRailPosition":"900"})")
        << R"(<Item ShutterWindowLocation="Hall #1" ItemNumber="3" Width="1200" Drop="1500" VarloShutterOption="VarloShutterSnugra" PanelConfiguration="LR" WindowDepth="24" HandlePosition="Top" HandleColourWindow="Chrome" HandleQuantityWindow="2" WindowHandleCentred="true" HandlePacker="PK" HandlePackerQuantity="1"/>)";
    // The comparison minds case: "centre" is not "Centre" and is passed on as
    // HandleRebatePosition. The packer code "None" writes neither packer attribute.
    QTest::newRow("Snugra Window centre")
        << none
        << snugra(
               handles(
                   R"(,{"group":"Handle Type","code":"Window Handle"},{"group":"Handle Colour","code":"Chrome","mult":2},{"group":"Handle Packer","code":"None"})"),
               R"({"Handle_Rebate_Position":"centre"})")
        << R"(<Item ShutterWindowLocation="Hall #1" ItemNumber="3" Width="1200" Drop="1500" VarloShutterOption="VarloShutterSnugra" PanelConfiguration="LR" WindowDepth="24" HandlePosition="Top" HandleColourWindow="Chrome" HandleQuantityWindow="2" HandleRebatePosition="centre"/>)";
    // A window handle keeps its attributes, left blank, when colour and rebate position are
    // missing.
    QTest::newRow("Snugra Window without Handle Colour")
        << none << snugra(handles(R"(,{"group":"Handle Type","code":"Window Handle"})"), "{}")
        << R"(<Item ShutterWindowLocation="Hall #1" ItemNumber="3" Width="1200" Drop="1500" VarloShutterOption="VarloShutterSnugra" PanelConfiguration="LR" WindowDepth="24" HandlePosition="Top" HandleColourWindow="" HandleQuantityWindow="" HandleRebatePosition=""/>)";
    // A door handle takes its colour from Door Handle Colour, so Chrome is ignored, and the rebate
    // position is not written. HRailPosition is, blank here because the data lacks it.
    QTest::newRow("Snugra Door")
        << none
        << snugra(
               handles(
                   R"(,{"group":"Handle Type","code":"Door Handle"},{"group":"Door Handle Colour","code":"Brass"},{"group":"Handle Colour","code":"Chrome"})"),
               R"({"Handle_Rebate_Position":"Centre"})")
        << R"(<Item ShutterWindowLocation="Hall #1" ItemNumber="3" Width="1200" Drop="1500" VarloShutterOption="VarloShutterSnugra" PanelConfiguration="LR" WindowDepth="24" HandlePosition="Top" HandleColourDoor="Brass" HandleQuantityDoor="1" HRailPosition=""/>)";
    // With a small w this is neither a window nor a door handle. The position is still written,
    // but no colour, quantity or rail position.
    QTest::newRow("Snugra other type")
        << none
        << snugra(handles(R"(,{"group":"Handle Type","code":"window knob"})"),
                  R"({"HRailPosition":"900"})")
        << R"(<Item ShutterWindowLocation="Hall #1" ItemNumber="3" Width="1200" Drop="1500" VarloShutterOption="VarloShutterSnugra" PanelConfiguration="LR" WindowDepth="24" HandlePosition="Top"/>)";
}

void TestSupplierXmlItem::item()
{
    QFETCH(QByteArray, props);
    QFETCH(QByteArray, item);
    QFETCH(QString, expected);

    UploadToVLO exporter;
    // The order is set directly because no file is loaded. itemToXml reads the order-wide props,
    // such as stilesOnly, from here.
    exporter.orderJson = QJsonObject{{"props", SupplierXmlTest::parse(props)}};
    const QJsonObject itemObject = SupplierXmlTest::parse(item);
    // A row with broken JSON would otherwise run as an item without keys and fail with a
    // misleading difference.
    QVERIFY2(!itemObject.isEmpty(), item.constData());

    QString out;
    QXmlStreamWriter writer(&out);
    // The 3 becomes ItemNumber. The #1 after the room is not taken from it.
    QVERIFY(exporter.itemToXml(writer, itemObject, 3));
    QVERIFY(!writer.hasError());
    QCOMPARE(out, expected);
}

void TestSupplierXmlItem::readers_data()
{
    // Chooses the reader: jsonIntValue when true, jsonValue when false.
    QTest::addColumn<bool>("integer");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("text") << false << "text"
                          << "abc";
    // The default is for an absent key. A key that is there with the wrong type, null included,
    // gives an empty text instead.
    QTest::newRow("text absent") << false << "missing"
                                 << "dflt";
    QTest::newRow("text of a number") << false << "number"
                                      << "";
    QTest::newRow("text of a bool") << false << "flag"
                                    << "";
    QTest::newRow("text of null") << false << "null"
                                  << "";
    QTest::newRow("int") << true << "number"
                         << "1200";
    QTest::newRow("int negative") << true << "negative"
                                  << "-3";
    QTest::newRow("int absent") << true << "missing"
                                << "dflt";
    // Digits in a JSON string are not converted: "12" gives 0, not 12.
    QTest::newRow("int of text 12") << true << "twelve"
                                    << "0";
    // A fraction is neither cut nor rounded to 1200. It counts as no integer and gives 0, as does
    // 1e300 below, which is far beyond the range of an int.
    QTest::newRow("int of 1200.5") << true << "fraction"
                                   << "0";
    QTest::newRow("int of 1e300") << true << "huge"
                                  << "0";
    // A null is present, so it gives 0 and not the default.
    QTest::newRow("int of null") << true << "null"
                                 << "0";
}

void TestSupplierXmlItem::readers()
{
    QFETCH(bool, integer);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    const QJsonObject object = SupplierXmlTest::parse(
        R"({"text":"abc","number":1200,"negative":-3,"flag":true,"null":null,"twelve":"12","fraction":1200.5,"huge":1e300})");
    // Differs from both "" and "0", so the result shows whether the default or the wrong-type
    // value was returned.
    const QString dflt = QStringLiteral("dflt");
    const QString result = integer ? UploadTo3rdParty::jsonIntValue(object, key, dflt)
                                   : UploadTo3rdParty::jsonValue(object, key, dflt);
    QCOMPARE(result, expected);
}

void TestSupplierXmlItem::readFile_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("orderID");
    // Pattern of the critical message the read must log. Empty means that it must log nothing at
    // all.
    QTest::addColumn<QString>("critical");

    const QByteArray text = R"({"orderID":"240305-1AB-1","items":[]})";
    // toBinaryData is deprecated in late Qt 5, so its warning is turned off around this one call.
    // The rows need it to make a file in the binary format.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    const QByteArray binary = QJsonDocument::fromJson(text).toBinaryData();
    QT_WARNING_POP

    QTest::newRow("JSON text") << true << text << true << "240305-1AB-1"
                               << "";
    // The same order in Qt's binary JSON. The reader must tell the two formats apart by content,
    // since both rows use one file name.
    QTest::newRow("binary JSON") << true << binary << true << "240305-1AB-1"
                                 << "";
    // A valid document that is no object counts as a successful read with an empty result. Callers
    // therefore cannot take success to mean that an orderID is there.
    QTest::newRow("array document") << true << QByteArray("[1,2]") << true << ""
                                    << "";
    // An empty file fails without a message, unlike broken or missing ones, so the return value is
    // the sole sign of it.
    QTest::newRow("empty file") << true << QByteArray() << false << ""
                                << "";
    QTest::newRow("broken JSON") << true << QByteArray(R"({"orderID":)") << false << ""
                                 << "^! JsonDocFromFile Invalid Json File \".*/order\"$";
    // Cutting the last four bytes leaves a binary start with an incomplete body, which must be
    // refused and not read in part.
    QTest::newRow("broken binary JSON") << true << binary.left(binary.size() - 4) << false << ""
                                        << "^! JsonDocFromFile Invalid Json File";
    QTest::newRow("missing file") << false << QByteArray() << false << ""
                                  << "^Couldn't open Json file \".*/order\"$";
}

void TestSupplierXmlItem::readFile()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, content);
    QFETCH(bool, ok);
    QFETCH(QString, orderID);
    QFETCH(QString, critical);

    const QString path = Utils::appDataFolder + QStringLiteral("/readers/order");
    // The rows share this path. Without the removal the "missing file" row would find what the row
    // before it wrote.
    QFile::remove(path);
    if (exists)
        QVERIFY(TestSupport::writeFile(path, content));

    // The old key shows whether a successful read replaces the object or merges into it. After a
    // failed read its content is not checked.
    QJsonObject object{{"stale", true}};
    bool result = false;
    QStringList logged;
    // ignoreMessage can demand a message but cannot prove silence, so rows without one capture the
    // log and compare it with an empty list.
    if (critical.isEmpty()) {
        TestSupport::MessageCapture capture;
        result = UploadTo3rdParty::JsonDocFromFile(path, object);
        logged = capture.messages();
        QCOMPARE(logged, QStringList());
    } else {
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(critical));
        result = UploadTo3rdParty::JsonDocFromFile(path, object);
    }
    QCOMPARE(result, ok);
    if (ok) {
        QVERIFY(!object.contains("stale"));
        QCOMPARE(object.value("orderID").toString(), orderID);
        // loadFromFile must accept the files JsonDocFromFile accepts. For files that fail, its
        // result is not compared.
        QCOMPARE(UploadTo3rdParty::loadFromFile(path), true);
    }
}

// Nothing here needs a window system, so the tests run with a core application and no display.
QTEST_GUILESS_MAIN(TestSupplierXmlItem)
#include "tst_supplier_xml_item.moc"
