import QtQuick 2.15
import QtQuick.Controls 2.15

TextField {
    id: control

    selectByMouse: true
    persistentSelection: true

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        cursorShape: Qt.IBeamCursor
        onClicked: function(mouse) { menu.popup() }
    }

    EditMenu {
        id: menu
        editor: control
    }
}
