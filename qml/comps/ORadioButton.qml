import QtQuick 2.15
import QtQuick.Controls 2.15

RadioButton {
    id: control

    contentItem: Text {
        text: control.text
        font: control.font
        wrapMode: Text.Wrap
        opacity: control.enabled ? 1.0 : 0.3
        leftPadding: control.indicator.width + control.spacing
        verticalAlignment: Text.AlignVCenter
    }
}
