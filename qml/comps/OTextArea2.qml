import QtQuick 2.15
import QtQuick.Controls 2.15

Flickable {
    id: control

    property alias textarea: area
    property alias text: area.text
    property alias textColor: area.color
    property alias font: area.font
    property alias readOnly: area.readOnly
    property alias length: area.length
    property int textFormat: area.readOnly ? TextEdit.RichText : TextEdit.PlainText
    property Item nextTab: null

    signal editingFinished()

    flickableDirection: Flickable.VerticalFlick
    clip: true

    TextArea.flickable: TextArea {
        id: area
        wrapMode: TextEdit.Wrap
        textFormat: control.textFormat
        selectByMouse: !touchScreen
        persistentSelection: true
        KeyNavigation.tab: control.nextTab
        onEditingFinished: control.editingFinished()

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            cursorShape: Qt.IBeamCursor
            onClicked: function(mouse) { menu.popup() }
        }
        TapHandler {
            acceptedDevices: PointerDevice.Mouse
            onLongPressed: menu.popup()
        }
    }

    ScrollBar.vertical: ScrollBar {
        policy: area.activeFocus ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }

    EditMenu {
        id: menu
        editor: area
    }
}
