import QtQml 2.15

// A main object with no window, so no frame is ever shown: what it writes to the settings
// stores must still reach their files when the run ends.
QtObject {
    property Timer quit: Timer {
        interval: 0
        onTriggered: Qt.exit(0)
    }

    Component.onCompleted: {
        staticSettings.setValue("writtenBeforeFrame", "native")
        iniSettings.setValue("writtenBeforeFrame", "shared")
        quit.start()
    }
}
