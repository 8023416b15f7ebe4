import QtQuick 2.15
import QtQuick.Controls 2.15

Dialog {
    id: dialog

    property string itemLabel: ""
    property alias newtext: field.text
    property alias textField: field
    readonly property var pattern: /^[0-9A-Za-z_ \-\'']+$/

    title: itemLabel
    modal: true
    width: 350
    closePolicy: Popup.CloseOnEscape
    standardButtons: Dialog.Ok | Dialog.Cancel

    contentItem: TextField {
        id: field
        objectName: "newItemField"
        focus: true
        validator: RegExpValidator { regExp: /[0-9A-Za-z_ \-\'']+/ }
        onTextChanged: {
            if (text !== "" && !dialog.pattern.test(text))
                text = text.slice(0, -1)
        }
    }
}
