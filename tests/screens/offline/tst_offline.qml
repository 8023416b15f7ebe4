import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15

// Both screens on the real cloud services object, which is not connected.
Item {
    id: root
    width: 1280
    height: 720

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

        function sendOrders() {}

        Loader {
            id: customer
            anchors.fill: parent
            visible: false
            source: "qrc:/qml/AddressInputVLO.qml"
        }
        Loader {
            id: saved
            anchors.fill: parent
            visible: false
            source: "qrc:/qml/OrdersList.qml"
        }
    }
    SignalSpy {
        id: endSpy
        target: saved.item
        signalName: "endPosting"
    }

    TestCase {
        name: "Offline"
        when: windowShown

        readonly property var claims: /sent|transferred|success/i

        function initTestCase() {
            warningWatch.arm()
            compare(realCloud, true)
            testFiles.clearOrders()
            testFiles.placeOrder("post/", "Q1", { custAddr: "Quinn Queue" })
        }

        function cleanup() {
            var warnings = warningWatch.take()
            compare(warnings.length, 0, warnings.join("\n"))
        }

        function test_sendingStaysQueued() {
            saved.visible = true
            saved.item.refresh(true)
            var result = findChild(saved.item, "resultText")
            // Only what the cloud object reported is shown.
            compare(result.text, "The online services are not configured on this device.")
            verify(!claims.test(result.text), result.text)
            verify(testFiles.exists("post/Q1"), "the order left the queue")
            compare(findChild(saved.item, "queuedView").count, 1)

            // Sending again is refused at once, so the progress ends without a Cancel.
            var send = findChild(saved.item, "sendButton")
            tryCompare(send, "enabled", true)
            mouseClick(send)
            tryCompare(saved.item, "sending", false)
            compare(result.text, "The online services are not configured on this device.")
            verify(testFiles.exists("post/Q1"))
            verify(!claims.test(saved.item.resultText), saved.item.resultText)
        }

        function test_customerScreenClaimsNothing() {
            customer.visible = true
            veskData.asyncGetTransfers()
            var popup = findChild(customer.item, "warningPopup")
            compare(popup.text, "The online services are not configured on this device.")
            verify(!claims.test(popup.text))
            customer.visible = false
        }
    }
}
