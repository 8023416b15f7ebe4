import QtQuick 2.15
import QtQuick.Controls 2.15

// What the main window gives its full-size screens, around a loader of the real screen; it
// records the screen's signals to the window.
Item {
    id: applicationWindow

    property bool showPrices: false
    property bool touchScreen: platform.touchScreen
    property int minScreenWidth: 768
    property int toolBarHeight: 60
    property alias mainPage: mainPage
    property alias screen: screenLoader.item
    property alias loaded: screenLoader.active
    property string source: ""
    property var recorded: []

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
            id: screenLoader
            anchors.fill: parent
            active: false
            source: applicationWindow.source
        }
        Loader {
            id: compLoader
            anchors.fill: parent
        }
    }

    Connections {
        target: screenLoader.item
        ignoreUnknownSignals: true
        function onFinished() { applicationWindow.record("finished") }
        function onSendOrdersSig() { applicationWindow.record("sendOrdersSig") }
        function onOpenCustomerPage() { applicationWindow.record("openCustomerPage") }
    }

    function record(name) {
        recorded = recorded.concat([name])
    }

    function open() {
        recorded = []
        screenLoader.active = true
        return screenLoader.item
    }

    // Leaves the screen as the main window does: the screen stores first, then goes.
    function leave() {
        if (screenLoader.item)
            screenLoader.item.saveOnLeaving()
        screenLoader.active = false
    }
}
