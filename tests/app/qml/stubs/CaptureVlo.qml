import QtQuick 2.15

// Records when the window asks the capture screen to store its item.
Item {
    objectName: "captureStub"

    function saveBlindData() {
        testRecorder.record("saveBlindData")
    }
}
