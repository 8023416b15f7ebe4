import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "qrc:/qml/comps"

// The measuring-device dialog: searches for devices, connects to one and shows what the
// device reports. Closing it emits closed(), and the window unloads it.
Popup {
    id: dialog
    objectName: "btDialog"

    readonly property int searching: 1
    readonly property int connected: 5
    // The address of the row whose "Connect..." was pressed, taken at the click.
    property string pendingAddress: ""

    modal: true
    closePolicy: Popup.CloseOnEscape
    width: Math.min(Overlay.overlay ? Overlay.overlay.width : 360, 360)
    height: width
    anchors.centerIn: Overlay.overlay
    padding: 8

    Component.onCompleted: open()
    onAboutToShow: {
        logArea.text = ""
        btdevice.startDeviceDiscovery()
    }

    function appendMessage(message) {
        if (message === "")
            return
        logArea.text = logArea.text === "" ? message : logArea.text + "\n" + message
    }

    Connections {
        target: btdevice
        function onMessageChanged(message) { dialog.appendMessage(String(message)) }
    }

    Timer {
        id: connectTimer
        objectName: "btConnectTimer"
        interval: 10
        repeat: false
        onTriggered: btdevice.connectToDevice(dialog.pendingAddress)
    }

    contentItem: ColumnLayout {
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            Button {
                objectName: "btScan"
                text: "Scan for devices..."
                enabled: btdevice.state !== dialog.searching
                onClicked: btdevice.startDeviceDiscovery()
            }
            BusyIndicator {
                objectName: "btBusy"
                running: btdevice.state === 1 || btdevice.state === 3
                visible: running
                Layout.preferredHeight: 32
                Layout.preferredWidth: 32
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "btClose"
                text: "Close"
                onClicked: dialog.close()
            }
        }

        OTextArea2 {
            id: logArea
            objectName: "btLog"
            readOnly: true
            // Device messages are shown as they came, never as markup.
            textFormat: TextEdit.PlainText
            Layout.fillWidth: true
            Layout.preferredHeight: 80
        }

        ListView {
            id: deviceList
            objectName: "btDevices"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: btdevice.devicesList
            delegate: RowLayout {
                width: deviceList.width
                Text {
                    objectName: "btDeviceName"
                    text: modelData.deviceName === undefined ? "" : String(modelData.deviceName)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: btdevice.state === dialog.connected ? "green" : Style.darkGrey
                    Layout.fillWidth: true
                }
                Button {
                    objectName: "btConnect"
                    readonly property string address: modelData.deviceAddress === undefined
                                                      ? "" : String(modelData.deviceAddress)
                    text: btdevice.state === dialog.connected ? "Disconnect" : "Connect..."
                    enabled: btdevice.state === 2 || btdevice.state === dialog.connected
                    onClicked: {
                        if (btdevice.state === dialog.connected) {
                            btdevice.disconnectFromDevice()
                        } else {
                            dialog.pendingAddress = address
                            connectTimer.restart()
                        }
                    }
                }
            }
        }
    }
}
