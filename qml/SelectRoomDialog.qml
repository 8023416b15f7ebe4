import QtQuick 2.15
import QtQuick.Controls 2.15

// Picks a room name for the capture screen, which acts on selectedRoom when accepted.
Dialog {
    id: dialog

    property string selectedRoom: ""

    title: "Select Room"
    modal: true
    focus: true
    standardButtons: Dialog.Ok | Dialog.Cancel

    contentItem: ComboBox {
        id: roomCombo
        objectName: "roomCombo"
        width: 350
        implicitWidth: 350
        model: roomNamesCBModel.comboList
    }

    onAccepted: dialog.selectedRoom = roomCombo.currentText
}
