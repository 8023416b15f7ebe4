import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/qml"

// Hosts the real document view for the tests.
Window {
    width: 800
    height: 600
    visible: true

    OWebView {
        id: view
        objectName: "webHost"
        anchors.fill: parent
        orderID: "T-1"
    }
}
