import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/CustomStyles" 1.0

Button {
    id: control

    property color enabledTextColor: Style.textColor
    property color disabledTextColor: Style.textColor
    property alias bg: bgRect

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.enabled ? control.enabledTextColor : control.disabledTextColor
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        id: bgRect
        implicitWidth: 100
        implicitHeight: 40
        radius: 4
        color: control.pressed || !control.enabled ? Style.buttonDisabled : Style.darkBase
        border.width: 1
        border.color: control.pressed ? Style.midyellow : Style.orange
    }
}
