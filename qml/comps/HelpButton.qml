import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtQml 2.15
import "qrc:/CustomStyles" 1.0

Button {
    id: control

    property string info: ""
    property color infoColor: Style.darkGrey
    property color btnColour: Style.toolbarbg
    property real maxWidth: 300
    property int timeout: -1
    property bool clickShown: false

    flat: true
    text: "\uf059"
    font.family: fontAwesome.name
    font.pixelSize: 20

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.pressed ? "#17a81a" : control.infoColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitWidth: 30
        implicitHeight: 30
        color: control.btnColour
    }

    onClicked: {
        if (touchScreen) {
            clickShown = true
            clickTimer.restart()
        }
    }

    Timer {
        id: clickTimer
        interval: 5000
        onTriggered: control.clickShown = false
    }

    ToolTip {
        id: tip
        objectName: "helpTip"
        readonly property string shownText: control.info.trim()
        visible: (control.hovered || control.clickShown) && shownText !== ""
        timeout: control.clickShown ? 5000 : control.timeout
        // Long lines wrap inside the box, and the box stays inside the window.
        width: Math.min(implicitWidth, control.maxWidth, control.Window.width - 2 * margins)
        contentItem: Text {
            id: tipText
            color: Style.darkGrey
            wrapMode: Text.Wrap
        }
        // Laid out only while shown, and kept while it fades: a help text bound to the item
        // changes on every keystroke.
        Binding {
            target: tipText
            property: "text"
            value: tip.shownText
            when: tip.visible
            restoreMode: Binding.RestoreNone
        }
        background: Rectangle {
            color: "white"
            border.color: Style.darkGrey
        }
    }
}
