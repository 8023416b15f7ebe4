import QtQuick 2.15
import QtQuick.Controls 2.15

// What the main window gives its screens, around a loader of the real capture screen.
Item {
    id: applicationWindow

    property bool showPrices: false
    property bool touchScreen: platform.touchScreen
    property int minScreenWidth: 768
    property alias mainPage: mainPage
    property alias screen: captureLoader.item
    property alias loaded: captureLoader.active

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
            id: captureLoader
            anchors.fill: parent
            active: false
            source: "qrc:/qml/CaptureVlo.qml"
        }
        Loader {
            id: compLoader
            anchors.fill: parent
        }
    }

    // Leaves the screen as the main window does: the screen stores first, then goes.
    function leave() {
        if (captureLoader.item)
            captureLoader.item.saveOnLeaving()
        captureLoader.active = false
    }
}
