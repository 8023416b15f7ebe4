import QtQuick 2.15
import QtQuick.Window 2.15

// A main window that writes to both settings stores while it is made: start-up holds the
// stores' write-back until the first frame is out. Shortly after that frame the shared store's
// file must hold the write (exit status 4 otherwise); at the end both files must.
Window {
    width: 200
    height: 100
    visible: true

    Component.onCompleted: {
        staticSettings.setValue("writtenBeforeFrame", "native")
        iniSettings.setValue("writtenBeforeFrame", "shared")
    }
    onFrameSwapped: checkTimer.start()

    Timer {
        id: checkTimer
        interval: 100
        onTriggered: {
            var shared = cfgFolder.slice(0, -"/VeskCfg".length) + "/st/vlo.ini"
            var request = new XMLHttpRequest()
            request.open("GET", "file://" + shared, false)
            request.send()
            Qt.exit(request.responseText.indexOf("\nwrittenBeforeFrame=shared\n") >= 0 ? 0 : 4)
        }
    }
}
