import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import VeskOrder 1.0
import "qrc:/CustomStyles" 1.0
import "qrc:/qml/SettingFlags.js" as Flags

// The update notice: the news page and the state of the installed version, with the installer
// download where a newer version is announced.
Popup {
    id: notice

    // Stored numbers come back as text; a missing announcement is no newer version.
    readonly property var currver: staticSettings.value("currver")
    readonly property bool newVersion: currver !== undefined && String(currver) !== ""
                                       && !isNaN(Number(currver)) && vlo_ver < Number(currver)
    readonly property string extension: platform.os === "windows" ? ".exe"
                                        : platform.os === "osx" ? ".pkg" : ""
    property alias manager: manager

    modal: true
    closePolicy: Popup.NoAutoClose
    width: Math.min(440, mainPage.width)
    height: Math.min(500, mainPage.height)
    y: 0
    x: Math.max(0, (mainPage.width - width) / 2)

    Component.onCompleted: open()
    onAboutToShow: webPanel.initialUrl = staticSettings.value("notifyurl", manager.newsUrl)

    DownloadManager {
        id: manager
        objectName: "downloadManager"
        onFinished: versionLine.text = ""
        onErrorMessage: function(error) {
            messageLine.text = error
            messageLine.visible = true
        }
        onShutdown: applicationWindow.close()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 6

        RowLayout {
            Layout.fillWidth: true

            ToolButton {
                objectName: "noticeClose"
                text: "\uf00d"
                font.family: fontAwesome.name
                font.pixelSize: 25
                Layout.maximumWidth: 30
                Layout.maximumHeight: 30
                onClicked: notice.closeNotice()
            }
            Label {
                id: title
                objectName: "noticeTitle"
                Layout.fillWidth: true
                text: staticSettings.value("notifytitle", "News")
                textFormat: Text.PlainText
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
            }
        }

        WebPanel {
            id: webPanel
            objectName: "noticeWeb"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        RowLayout {
            Layout.fillWidth: true

            Label {
                id: versionLine
                objectName: "versionLine"
                Layout.fillWidth: true
                text: notice.newVersion
                      ? staticSettings.value("newvertxt", "A new version is available.")
                      : "Your installed version:  " + vlo_version
                textFormat: Text.PlainText
                font.bold: true
                wrapMode: Text.Wrap
            }
            Button {
                id: updateButton
                objectName: "updateButton"
                text: "Update..."
                visible: notice.newVersion
                onClicked: notice.startUpdate()
            }
        }

        RowLayout {
            id: downloadRow
            objectName: "downloadRow"
            Layout.fillWidth: true
            visible: false

            Label {
                objectName: "downloadRate"
                text: "Downloading " + manager.rate
                textFormat: Text.PlainText
            }
            ProgressBar {
                objectName: "downloadProgress"
                Layout.fillWidth: true
                from: 0
                to: 1
                value: manager.prog
            }
        }

        Label {
            id: messageLine
            objectName: "messageLine"
            Layout.fillWidth: true
            Layout.maximumWidth: 400
            visible: false
            color: "red"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
    }

    function major(version) {
        return Math.floor(Number(version) / 10000)
    }

    function closeNotice() {
        if (platform.touchScreen && major(vlo_ver) < major(currver)) {
            title.text = "Your current version is no longer supported."
            return
        }
        if (newVersion && Flags.isTrue(staticSettings.value("mustupdate_b", true)))
            return
        staticSettings.setValue("prevnotifyid", staticSettings.value("notifyid"))
        compLoader.source = ""
    }

    function startUpdate() {
        if (platform.touchScreen) {
            if (platform.os === "ios")
                platformServices.openExternally(String(staticSettings.value("iosapp_s", "")))
            else if (platform.os === "android")
                platformServices.openExternally(String(staticSettings.value("andapp_s", "")))
            return
        }
        downloadRow.visible = true
        manager.expectedSha256 = String(staticSettings.value("installsha256_s", ""))
        manager.append(String(staticSettings.value("installurl", "")) + extension)
        updateButton.enabled = false
        // The bar follows the manager's prog, which is 0 until the first report.
        versionLine.text = Style.apptitle + " will close when the download is complete"
        messageLine.text = ""
    }
}
