import QtQuick 2.15
import "qrc:/CustomStyles" 1.0

Rectangle {
    id: control

    property string text: ""
    property int wrapMode: Text.NoWrap
    property url buttonImageSource: ""
    property int margin: 4
    property int pixelSize: 20
    readonly property bool pressed: mouseArea.pressed

    signal clicked()

    implicitWidth: 160
    implicitHeight: 60
    radius: 10
    color: !enabled ? "#aeaeae" : (pressed ? Qt.lighter(Style.darkBase, 1.3) : Style.darkBase)

    Text {
        id: label
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: control.margin
        height: control.buttonImageSource != "" ? 30 : control.height - 2 * control.margin
        text: control.text
        color: "white"
        wrapMode: control.wrapMode
        fontSizeMode: Text.Fit
        minimumPixelSize: 10
        font.pixelSize: control.pixelSize
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    Image {
        visible: control.buttonImageSource != ""
        source: control.buttonImageSource
        anchors.top: label.bottom
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.margins: control.margin
        fillMode: Image.PreserveAspectFit
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        onClicked: control.clicked()
    }
}
