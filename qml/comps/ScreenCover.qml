import QtQuick 2.15

// Lies beneath the screen in a full-size loader: the page under it neither shows through
// nor takes a click, a wheel turn or a hover while the screen is shown.
Rectangle {
    anchors.fill: parent
    z: -1
    visible: parent.item !== null
    color: "white"
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        preventStealing: true
        onWheel: function(wheel) { wheel.accepted = true }
    }
}
