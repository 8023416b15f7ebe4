import QtQuick 2.15

// Records when the window asks the capture screen to store its item, and stores a change the
// window's own save must then write.
Item {
    objectName: "captureStub"

    function saveBlindData() {
        testRecorder.record("saveBlindData")
        if (_myOrder.orderID !== "") {
            _myOrder.set_orderNotes("stored by the capture screen")
            _myOrder.set_changed(true)
        }
    }
}
