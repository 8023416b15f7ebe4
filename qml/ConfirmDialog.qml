import QtQuick 2.15
import QtQuick.Controls 2.15

Dialog {
    id: dialog

    property alias question: questionLabel.text
    property alias label: questionLabel
    property int labelwidth: 300

    width: 350
    modal: true
    focus: true
    standardButtons: Dialog.Yes | Dialog.No

    contentItem: Label {
        id: questionLabel
        objectName: "confirmQuestion"
        width: Math.min(implicitWidth, dialog.labelwidth)
        font.bold: true
        wrapMode: Text.Wrap
    }
}
