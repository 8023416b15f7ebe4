import QtQuick 2.15
import VeskOrder 1.0

// What the main window and the settings screen give the staff screen.
Item {
    id: applicationWindow

    property bool touchScreen: platform.touchScreen
    property int toolBarHeight: 60
    property alias mainPage: mainPage
    property alias page: formLoader.item
    property alias manager: staffManager

    width: 1024
    height: 700

    FontLoader {
        id: fontAwesome
        source: "qrc:/res/fontawesome-webfont.ttf"
    }

    StaffManager {
        id: staffManager
    }

    Item {
        id: mainPage
        anchors.fill: parent

        Loader {
            id: formLoader
            anchors.fill: parent
            source: "qrc:/qml/StaffForm.qml"
        }
    }
}
