import QtQuick 2.15
import QtQuick.Controls 2.15

// The update notice comes with the online services; until then it says there is none.
Popup {
    id: notice

    modal: true
    anchors.centerIn: Overlay.overlay
    closePolicy: Popup.CloseOnEscape
    Component.onCompleted: open()
    onClosed: {
        staticSettings.setValue("prevnotifyid", staticSettings.value("notifyid"))
        compLoader.source = ""
    }

    Column {
        spacing: 20
        Label {
            text: "No notice is available."
        }
        Button {
            objectName: "noticeClose"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Close"
            onClicked: notice.close()
        }
    }
}
