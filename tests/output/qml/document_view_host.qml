import QtQuick 2.15
import QtQuick.Window 2.15
import QtWebView 1.15
import "qrc:/qml"

// Hosts the real document view and reports what the page did.
Window {
    id: host
    objectName: "documentHost"
    width: 800
    height: 600
    visible: true

    property bool loadSucceeded: false
    property bool loadFailed: false
    property string bodyText: ""

    function readBody() {
        view.webView.runJavaScript("document.body.innerText", function(result) {
            host.bodyText = result
        })
    }

    OWebView {
        id: view
        objectName: "documentView"
        anchors.fill: parent
    }

    Connections {
        target: view.webView
        function onLoadingChanged(loadRequest) {
            if (loadRequest.status === WebView.LoadSucceededStatus)
                host.loadSucceeded = true
            else if (loadRequest.status === WebView.LoadFailedStatus)
                host.loadFailed = true
        }
    }
}
