import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/CustomStyles" 1.0

// The measuring device's values, offered at the focused width or height field on touch
// screens. A chosen value counts as typed: the field's own edit handler runs.
Popup {
    id: popup
    objectName: "measurePopup"

    property Item widthField: null
    property Item heightField: null
    readonly property Item target: widthField && widthField.activeFocus ? widthField
                                   : heightField && heightField.activeFocus ? heightField : null
    readonly property var measures: btdevice.measures

    parent: target ? target : widthField
    y: target ? target.height : 0
    width: 60
    height: 150
    padding: 0
    // The field keeps the focus while the list is up.
    focus: false
    closePolicy: Popup.NoAutoClose
    visible: touchScreen && target !== null && measures.length > 0

    contentItem: ListView {
        objectName: "measureList"
        clip: true
        model: popup.measures
        delegate: ItemDelegate {
            objectName: "measureRow"
            width: ListView.view.width
            focusPolicy: Qt.NoFocus
            contentItem: Text {
                text: String(modelData)
                textFormat: Text.PlainText
                color: Style.darkGrey
            }
            onClicked: popup.choose(modelData)
        }
    }

    // Whole millimetres up to 10000, as the field accepts; anything else leaves it alone.
    function choose(value) {
        var field = target
        var text = String(value).trim()
        if (!field || !/^[0-9]{1,5}$/.test(text) || Number(text) > 10000)
            return
        field.text = String(Number(text))
        field.textEdited()
        if (field === widthField && heightField)
            heightField.forceActiveFocus()
        btdevice.clearMeasures()
    }
}
