import QtQuick 2.15
import QtQuick.Controls 2.15
import QtWebView 1.15
import "qrc:/qml/comps"

Item {
    id: root

    property url initialUrl: ""
    property alias webView: view
    property string orderID: ""
    property int orderState: 0
    property int orderOrWs: 0
    property string html: ""

    readonly property string printFailedText: "The document could not be written for printing."

    onHtmlChanged: view.loadHtml(html)

    function openForPrinting() {
        var url = _myOrder.printHtml(orderID, orderOrWs, html)
        if (!url) {
            printMessage.open()
            return
        }
        platformServices.openDocument(url)
    }

    WebView {
        id: view
        objectName: "orderWebView"
        anchors.fill: parent
        url: root.initialUrl
    }

    OButton2 {
        objectName: "openForPrinting"
        visible: platform.desktop
        text: "Open for printing"
        anchors.top: parent.top
        anchors.topMargin: 50
        anchors.right: parent.right
        anchors.rightMargin: 10
        height: Math.min(implicitHeight, 30)
        onClicked: root.openForPrinting()
    }

    ToolTip {
        id: printMessage
        objectName: "printMessage"
        x: (root.width - width) / 2
        y: 90
        timeout: 5000
        text: root.printFailedText
    }
}
