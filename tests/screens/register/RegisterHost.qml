import QtQuick 2.15

// What the main window gives the registration screen.
Item {
    id: applicationWindow

    property bool touchScreen: platform.touchScreen
    property int toolBarHeight: 60
    property alias mainPage: mainPage
    property alias screen: loader.item

    width: 1024
    height: 700

    FontLoader {
        id: fontAwesome
        source: "qrc:/res/fontawesome-webfont.ttf"
    }

    Item {
        id: mainPage
        anchors.fill: parent

        Loader {
            id: loader
            anchors.fill: parent
            source: "qrc:/qml/RegisterVLO.qml"
        }
    }
}
