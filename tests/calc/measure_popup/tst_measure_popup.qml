import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15

// The capture screen as the main window gives it: the measuring popup at its size fields and
// the calculator button. Runs in both form factors (VLO_FORM_FACTOR).
Item {
    id: applicationWindow
    width: 1024
    height: 700

    property bool showPrices: true
    property bool touchScreen: platform.touchScreen
    property int minScreenWidth: 768
    property alias mainPage: mainPage

    FontLoader {
        id: fontAwesome
        source: "qrc:/res/fontawesome-webfont.ttf"
    }

    Item {
        id: mainPage
        anchors.fill: parent
        Loader {
            id: captureLoader
            anchors.fill: parent
            active: false
            source: "qrc:/qml/CaptureVlo.qml"
        }
        Loader {
            id: compLoader
            anchors.fill: parent
        }
    }

    TestCase {
        name: "MeasurePopup"
        when: windowShown

        readonly property string orderID: "240601-1CP-1"
        property var screen: captureLoader.item

        function initTestCase() {
            warningWatch.arm()
        }
        function init() {
            btdevice.setMeasures([])
            btdevice.clearCalls()
            testKit.setNative("showPrices_b", true)
            verify(testKit.loadCaptureOrder(orderID))
            captureLoader.active = true
            tryVerify(function() { return captureLoader.item !== null })
            tryCompare(captureLoader.item, "isPopulating", false)
            waitForRendering(captureLoader.item)
        }
        function cleanup() {
            btdevice.setMeasures([])
            captureLoader.active = false
            wait(20)
            compare(warningWatch.take(), [], "no warnings")
        }

        function ctl(name) {
            var c = findChild(screen, name)
            verify(c, name)
            return c
        }
        function popup() {
            return findChild(screen, "measurePopup")
        }
        // Chooses the first measure as a user does.
        function chooseFirst() {
            var list = popup().contentItem
            list.forceLayout()
            var row = list.itemAtIndex(0)
            verify(row, "a measure row")
            row.clicked()
        }
        function test_measuresFillWidthThenHeight() {
            if (!platform.touchScreen)
                skip("touch form factor only")
            ctl("widthField").forceActiveFocus()
            btdevice.setMeasures(["812"])
            tryCompare(popup(), "opened", true)
            compare(popup().parent, ctl("widthField"))
            compare([popup().width, popup().height], [60, 150])
            chooseFirst()
            compare(ctl("widthField").text, "812")
            compare(_myOrder.getVeskOrderItem().bl_width, 812)
            compare(ctl("heightField").activeFocus, true, "focus moves on to the height")
            compare(btdevice.callList(), ["clearMeasures"])
            compare(testKit.orderFileText().indexOf("\"width\":812") >= 0, true, "saved")

            btdevice.setMeasures(["1400"])
            tryCompare(popup(), "parent", ctl("heightField"))
            chooseFirst()
            compare(ctl("heightField").text, "1400")
            compare(_myOrder.getVeskOrderItem().bl_drop, 1400)
            compare(testKit.orderFileText().indexOf("\"drop\":1400") >= 0, true, "saved")
        }

        function test_badMeasures_data() {
            return [
                { tag: "decimal", measure: "12.5" },
                { tag: "word", measure: "abc" },
                { tag: "above the limit", measure: "20000" },
                { tag: "empty", measure: "" },
                { tag: "markup", measure: "<b>9</b>" }
            ]
        }
        function test_badMeasures(data) {
            if (!platform.touchScreen)
                skip("touch form factor only")
            var field = ctl("widthField")
            var before = field.text
            var file = testKit.orderFileText()
            field.forceActiveFocus()
            btdevice.setMeasures([data.measure])
            tryCompare(popup(), "opened", true)
            chooseFirst()
            compare(field.text, before)
            compare(testKit.orderFileText(), file)
        }

        function test_noPopupWithoutFocusOrOnDesktop() {
            ctl("calcButton").forceActiveFocus()
            btdevice.setMeasures(["812"])
            wait(50)
            compare(popup() === null || !popup().visible, true, "no size field has focus")
            ctl("widthField").forceActiveFocus()
            wait(50)
            compare(popup() !== null && popup().visible, platform.touchScreen)
        }

        // The calculator button opens a fresh dialog on the current item.
        function test_calculatorButton() {
            var item = _myOrder.getVeskOrderItem()
            ctl("calcButton").clicked()
            var loader = ctl("calcLoader")
            tryVerify(function() { return loader.item !== null && loader.item.opened })
            compare(loader.item.optionIndex, -1)
            compare(loader.item.orderItem, item)
            loader.item.standardButton(Dialog.Cancel).clicked()
            tryCompare(loader.item, "visible", false)
            var first = loader.item
            ctl("calcButton").clicked()
            tryVerify(function() { return loader.item !== null && loader.item !== first })
        }
    }
}
