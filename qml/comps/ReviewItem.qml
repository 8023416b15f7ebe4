import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The review lines of one item, one entry per line, the cells of a line split at '|'.
// The lines are given once, when the row is made; excluding the item only greys them.
Column {
    id: lines

    property var reviewLines: []
    property bool excluded: false
    property bool showDetails: false
    property bool showMargins: false
    property int priceColWidth: 70
    property real bodySize: 14

    readonly property color textColour: excluded ? "grey" : "black"

    Repeater {
        model: lines.reviewLines
        delegate: RowLayout {
            id: line
            objectName: "reviewLine"
            readonly property var cells: String(modelData).split("|")
            width: lines.width
            spacing: 4

            // Already escaped by the order's review lines, with its own bold markup.
            Label {
                objectName: "lineText"
                Layout.fillWidth: true
                text: line.cells[0]
                textFormat: Text.StyledText
                elide: Text.ElideRight
                color: lines.textColour
                font.pixelSize: lines.bodySize
            }
            Repeater {
                model: lines.showDetails ? (lines.showMargins ? [1, 2, 3, 4] : [1, 2, 4]) : []
                delegate: Label {
                    readonly property string cell: line.cells.length > modelData
                        ? line.cells[modelData] : ""
                    objectName: "lineCell" + modelData
                    Layout.minimumWidth: lines.priceColWidth
                    horizontalAlignment: Text.AlignRight
                    text: cell === "" ? "" : (modelData === 2 ? cell + "%" : cell)
                    textFormat: Text.PlainText
                    color: lines.textColour
                    font.pixelSize: Math.max(6, lines.bodySize - 3)
                }
            }
        }
    }
}
