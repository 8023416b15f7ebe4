import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/CustomStyles" 1.0

ToolButton {
    id: control

    property bool selected: false
    property string font_family: ""

    height: parent ? parent.height - 10 : implicitHeight

    contentItem: Text {
        text: control.text
        font.family: control.font_family !== "" ? control.font_family : control.font.family
        font.pixelSize: control.font.pixelSize
        // Fixed labels such as "Order<br>Info"; never data.
        textFormat: Text.StyledText
        color: control.enabled ? "black" : "#8c8c8c"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitWidth: 60
        implicitHeight: 40
        color: control.pressed ? Qt.darker(Style.toolbarbg, 1.1) : "transparent"
        border.width: control.selected ? 2 : 0
        border.color: Style.darkGrey
    }
}
