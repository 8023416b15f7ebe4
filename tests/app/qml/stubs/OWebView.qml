import QtQuick 2.15

// Records what a screen gives the document view, without a web engine.
Item {
    property url initialUrl: ""
    property QtObject webView: QtObject {
        property url url: ""
    }
    property string orderID: ""
    property int orderState: 0
    property int orderOrWs: 0
    property string html: ""
    property var loadedHtml: []

    onHtmlChanged: loadedHtml = loadedHtml.concat([html])
}
