import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15

Item {
    id: root
    width: 800
    height: 600

    // The dialog reads the device through this scope: the null device the application
    // publishes on a platform without one.
    property var btdevice: testKit.nullDevice()
    property bool touchScreen: true
    FontLoader {
        id: fontAwesome
        source: "qrc:/res/fontawesome-webfont.ttf"
    }

    Loader {
        id: loader
        active: false
        source: "qrc:/qml/BtDevice.qml"
    }

    TestCase {
        name: "BtDeviceNull"
        when: windowShown

        function initTestCase() {
            warningWatch.arm()
        }

        function cleanup() {
            loader.active = false
            wait(20)
            compare(warningWatch.take(), [], "no warnings")
        }

        function test_noDevice_data() {
            return [ { tag: "first opening" }, { tag: "opened again" } ]
        }
        function test_noDevice() {
            loader.active = true
            tryCompare(loader.item, "opened", true)
            var text = "No measuring device is available on this platform."
            compare(findChild(loader.item, "btLog").text, text)
            compare(findChild(loader.item, "btDevices").count, 0)
            mouseClick(findChild(loader.item, "btScan"))
            compare(findChild(loader.item, "btLog").text, text + "\n" + text)
        }
    }
}
