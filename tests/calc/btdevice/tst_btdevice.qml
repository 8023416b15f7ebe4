import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtTest 1.15

Item {
    id: root
    width: 800
    height: 600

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

    SignalSpy {
        id: closedSpy
        target: loader.item
        signalName: "closed"
    }

    TestCase {
        name: "BtDevice"
        when: windowShown

        readonly property var devices: [
            { deviceName: "<b>Laser</b>", deviceAddress: "00:11:22:33:44:55" },
            { deviceName: "Meter & Co", deviceAddress: "66:77:88:99:AA:BB" }
        ]

        function initTestCase() {
            warningWatch.arm()
        }

        function init() {
            btdevice.setState(0)
            btdevice.setDevices([])
            btdevice.setMessage("")
            btdevice.clearCalls()
            closedSpy.clear()
            loader.active = true
            tryCompare(loader.item, "opened", true)
        }
        function cleanup() {
            loader.active = false
            wait(20)
            compare(warningWatch.take(), [], "no warnings")
        }

        function rows() {
            var list = findChild(loader.item, "btDevices")
            list.forceLayout()
            var found = []
            for (var i = 0; i < list.count; ++i) {
                var row = list.itemAtIndex(i)
                found.push({ name: findChild(row, "btDeviceName"),
                             button: findChild(row, "btConnect") })
            }
            return found
        }

        function test_opening() {
            var dialog = loader.item
            compare(btdevice.callList(), ["startDeviceDiscovery"])
            compare(findChild(dialog, "btLog").text, "")
            compare(dialog.width, 360)
            compare(dialog.height, 360)
            verify(dialog.modal)
        }

        function test_fitsANarrowWindow() {
            var window = root.Window.window
            window.width = 300
            tryCompare(loader.item, "width", 300)
            compare(loader.item.height, 300)
            window.width = 800
            tryCompare(loader.item, "width", 360)
        }

        function test_messagesAreLogged() {
            var log = findChild(loader.item, "btLog")
            btdevice.setMessage("Searching...")
            btdevice.setMessage("<i>Found</i> 2")
            compare(log.text, "Searching...\n<i>Found</i> 2")
            compare(log.textFormat, TextEdit.PlainText)
            compare(log.readOnly, true)
        }

        function test_states_data() {
            return [
                { tag: "idle", state: 0, scan: true, busy: false, connect: false,
                  label: "Connect...", colour: false },
                { tag: "searching", state: 1, scan: false, busy: true, connect: false,
                  label: "Connect...", colour: false },
                { tag: "found", state: 2, scan: true, busy: false, connect: true,
                  label: "Connect...", colour: false },
                { tag: "connecting", state: 3, scan: true, busy: true, connect: false,
                  label: "Connect...", colour: false },
                { tag: "connected", state: 5, scan: true, busy: false, connect: true,
                  label: "Disconnect", colour: true }
            ]
        }
        function test_states(data) {
            btdevice.setDevices(devices)
            btdevice.setState(data.state)
            var dialog = loader.item
            compare(findChild(dialog, "btScan").enabled, data.scan)
            compare(findChild(dialog, "btBusy").running, data.busy)
            var r = rows()
            compare(r.length, 2)
            compare(r[0].name.text, "<b>Laser</b>")
            compare(r[0].name.textFormat, Text.PlainText)
            compare(r[0].button.enabled, data.connect)
            compare(r[0].button.text, data.label)
            compare(Qt.colorEqual(r[0].name.color, "green"), data.colour)
        }

        function test_scan() {
            btdevice.clearCalls()
            mouseClick(findChild(loader.item, "btScan"))
            compare(btdevice.callList(), ["startDeviceDiscovery"])
        }

        function test_connectTakesThatRow() {
            btdevice.setDevices(devices)
            btdevice.setState(2)
            btdevice.clearCalls()
            var r = rows()
            r[1].button.clicked()
            // The row changes before the timer fires: the click's address still counts.
            btdevice.setDevices([devices[0]])
            compare(btdevice.callList(), [], "not at once")
            tryVerify(function() {
                return btdevice.callList().join() === "connectToDevice:66:77:88:99:AA:BB"
            })
        }

        function test_disconnect() {
            btdevice.setDevices(devices)
            btdevice.setState(5)
            btdevice.clearCalls()
            rows()[0].button.clicked()
            compare(btdevice.callList(), ["disconnectFromDevice"])
        }

        function test_close() {
            mouseClick(findChild(loader.item, "btClose"))
            tryCompare(closedSpy, "count", 1)
        }
    }
}
