import QtQuick 2.15
import QtQuick.Controls 2.15

ToolButton {
    id: control

    contentItem: Text {
        text: control.text
        font: control.font
        color: "blue"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
