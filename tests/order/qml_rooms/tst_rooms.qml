import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQml 2.15
import QtTest 1.15
import "../../../qml"

TestCase {
    id: testCase
    name: "Rooms"

    function initTestCase() {
        warningWatch.arm()
    }
    function cleanup() {
        compare(warningWatch.take(), [], "no warnings")
    }
    width: 600
    height: 400
    when: windowShown

    SelectRoomDialog {
        id: dialog
    }

    Instantiator {
        id: reviewRows
        model: orderItemsProxyModel
        delegate: QtObject {
            property int width: model.bl_width
            property string room: model.room
        }
    }

    function widthsInReview() {
        var out = []
        for (var i = 0; i < reviewRows.count; ++i)
            out.push(reviewRows.objectAt(i).width)
        return out
    }

    function test_sortOrdersBy() {
        _myOrder.clear()
        var rooms = ["Lounge", "Hall", "Lounge", "Attic", "Hall"]
        for (var i = 0; i < rooms.length; ++i) {
            _myOrder.addBlind(rooms[i])
            // The new item is the last of its room's list.
            roomItemsModel.get(roomItemsModel.count - 1).bl_width = i + 1
        }
        _myOrder.sortOrdersBy("bl_width")
        compare(widthsInReview(), [1, 2, 3, 4, 5])
        _myOrder.sortOrdersBy("room")
        compare(widthsInReview(), [4, 2, 5, 1, 3])
        _myOrder.clear()
        compare(reviewRows.count, 0)
    }

    function test_selectRoomDialog() {
        compare(dialog.title, "Select Room")
        compare(dialog.standardButtons, Dialog.Ok | Dialog.Cancel)
        verify(roomNamesCBModel.count > 1)
        var combo = dialog.contentItem
        compare(combo.objectName, "roomCombo")
        compare(combo.width, 350)
        compare(combo.count, roomNamesCBModel.count)

        dialog.open()
        tryCompare(dialog, "opened", true)
        combo.currentIndex = 1
        dialog.accept()
        compare(dialog.selectedRoom, roomNamesCBModel.comboList[1])
        tryCompare(dialog, "visible", false)

        dialog.open()
        tryCompare(dialog, "opened", true)
        combo.currentIndex = 0
        dialog.reject()
        compare(dialog.selectedRoom, roomNamesCBModel.comboList[1])
        tryCompare(dialog, "visible", false)
    }
}
