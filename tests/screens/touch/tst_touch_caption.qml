import QtQuick 2.15
import QtTest 1.15

// Run with VLO_FORM_FACTOR=touch: the screen names the device, not the desktop.
Item {
    id: root
    width: 1024
    height: 600

    property bool touchScreen: platform.touchScreen
    property string deviceType: platform.deviceType
    property Item applicationWindow: root

    FontLoader {
        id: fontAwesome
        source: "qrc:/res/fontawesome-webfont.ttf"
    }
    Item {
        id: mainPage
        anchors.fill: parent
        Loader {
            id: loader
            anchors.fill: parent
            source: "qrc:/qml/OrdersList.qml"
        }
    }

    TestCase {
        name: "TouchCaption"
        when: windowShown

        function initTestCase() {
            warningWatch.arm()
        }

        function test_captionNamesTheDevice() {
            compare(platform.touchScreen, true)
            compare(findChild(loader.item, "caption").text, "Orders on this device")
            var warnings = warningWatch.take()
            compare(warnings.length, 0, warnings.join("\n"))
        }
    }
}
