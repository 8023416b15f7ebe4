import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15

ApplicationWindow {
    id: mainWindow
    objectName: "mainWindow"
    visible: true
    width: 1024
    height: 768
    title: "Varlo Shutters " + vlo_version

    Label {
        anchors.centerIn: parent
        text: mainWindow.title
    }
}
