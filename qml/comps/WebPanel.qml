import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtWebView 1.15

Frame {
    id: panel

    property url initialUrl: ""
    property alias webView: view

    padding: 0

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 30
            spacing: 2

            ToolButton {
                objectName: "webBack"
                text: "\uf053"
                font.family: fontAwesome.name
                enabled: view.canGoBack
                ToolTip.visible: hovered
                ToolTip.text: "Back"
                onClicked: view.goBack()
            }
            ToolButton {
                objectName: "webForward"
                text: "\uf054"
                font.family: fontAwesome.name
                enabled: view.canGoForward
                ToolTip.visible: hovered
                ToolTip.text: "Foreward"
                onClicked: view.goForward()
            }
            ToolButton {
                objectName: "webReload"
                text: "\uf01e"
                font.family: fontAwesome.name
                ToolTip.visible: hovered
                ToolTip.text: "Reload"
                onClicked: view.reload()
            }
            Item { Layout.fillWidth: true }
            ToolButton {
                objectName: "webOpenBrowser"
                text: "\uf14d"
                font.family: fontAwesome.name
                ToolTip.visible: hovered
                ToolTip.text: "Open in a web browser"
                onClicked: platformServices.openExternally(view.url.toString())
            }
        }

        WebView {
            id: view
            Layout.fillWidth: true
            Layout.fillHeight: true
            url: panel.initialUrl
        }
    }
}
