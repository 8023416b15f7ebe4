import QtQuick 2.15
import QtQuick.Controls 2.15

// Stands in for the measuring-device dialog until it is built; closing it unloads it.
Popup {
    id: dialog

    modal: true
    anchors.centerIn: Overlay.overlay
    Component.onCompleted: open()

    Button {
        objectName: "btClose"
        text: "Close"
        onClicked: dialog.close()
    }
}
