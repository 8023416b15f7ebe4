import QtQuick 2.15
import QtQuick.Controls 2.15

// A list of catalogue texts on the capture screen, shown as they are.
ComboBox {
    id: control

    implicitWidth: 220

    delegate: ItemDelegate {
        width: control.width
        highlighted: control.highlightedIndex === index
        contentItem: Text {
            text: modelData
            textFormat: Text.PlainText
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
    }
}
