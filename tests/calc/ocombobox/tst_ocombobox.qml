import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/qml/comps"

Item {
    id: mainPage
    width: 600
    height: 400

    property bool touchScreen: false

    OComboBox {
        id: modelBox
        objectName: "modelBox"
        width: 120
        cbmodel: testComboModel
        newItemLabel: "New payment type"
    }
    OComboBox {
        id: listBox
        objectName: "listBox"
        y: 100
        width: 120
        model: ["cash", "add..."]
        newItemLabel: "Payment type"
    }

    TestCase {
        name: "OComboBox"
        when: windowShown

        function initTestCase() {
            warningWatch.arm()
        }

        function init() {
            testComboModel.comboList = ["Cash", "add..."]
            modelBox.currentIndex = 0
            _myOrder.changed = false
        }
        function cleanup() {
            wait(20)
            compare(warningWatch.take(), [], "no warnings")
        }

        // As a user chooses: the box moves to the row and says it was activated.
        function choose(box, index) {
            box.currentIndex = index
            box.activated(index)
        }

        function test_shape() {
            compare(modelBox.height, 35)
            modelBox.popup.open()
            tryCompare(modelBox.popup, "opened", true)
            verify(modelBox.popup.width >= modelBox.width)
            modelBox.popup.close()
            tryCompare(modelBox.popup, "visible", false)
        }

        function test_addEntry_data() {
            return [
                { tag: "new text", typed: "Voucher", list: ["Cash", "Voucher", "add..."],
                  current: "Voucher", changed: true },
                { tag: "blanks trimmed", typed: "  Voucher ", list: ["Cash", "Voucher", "add..."],
                  current: "Voucher", changed: true },
                { tag: "known text", typed: "Cash", list: ["Cash", "add..."], current: "Cash",
                  changed: true },
                { tag: "empty text", typed: "", list: ["Cash", "add..."], current: "",
                  changed: false }
            ]
        }
        function test_addEntry(data) {
            var dialog = modelBox.addDialog
            choose(modelBox, 1)
            tryCompare(dialog, "opened", true)
            compare(dialog.title, "New payment type")
            compare(dialog.parent, mainPage, "shown on the main view")
            compare(dialog.newtext, "")
            compare(modelBox.currentIndex, -1, "no choice while asking")
            compare(modelBox.displayText, "")
            dialog.newtext = data.typed
            dialog.accept()
            tryCompare(dialog, "visible", false)
            compare(testComboModel.comboList, data.list)
            compare(modelBox.currentText, data.current)
            compare(_myOrder.changed, data.changed)
        }

        function test_cancelChangesNothing() {
            var dialog = modelBox.addDialog
            choose(modelBox, 1)
            tryCompare(dialog, "opened", true)
            dialog.newtext = "Voucher"
            dialog.reject()
            tryCompare(dialog, "visible", false)
            compare(testComboModel.comboList, ["Cash", "add..."])
            compare(modelBox.currentIndex, -1)
            compare(_myOrder.changed, false)
        }

        function test_onlyUsersOpenTheDialog_data() {
            return [
                { tag: "refill onto the entry", list: ["add..."] },
                { tag: "index moved to the entry", list: null }
            ]
        }
        function test_onlyUsersOpenTheDialog(data) {
            if (data.list)
                testComboModel.comboList = data.list
            else
                modelBox.currentIndex = 1
            compare(modelBox.currentText, "add...")
            wait(50)
            compare(modelBox.addDialog.visible, false)
        }

        function test_otherEntriesOpenNothing() {
            choose(modelBox, 0)
            wait(50)
            compare(modelBox.addDialog.visible, false)
            compare(modelBox.currentText, "Cash")
        }

        function test_capitalisedEntry() {
            // The marker test ignores case; the model knows only the exact marker, so the new
            // text goes at the end.
            testComboModel.comboList = ["Cash", "Add..."]
            var dialog = modelBox.addDialog
            choose(modelBox, 1)
            tryCompare(dialog, "opened", true)
            dialog.newtext = "Voucher"
            dialog.accept()
            tryCompare(dialog, "visible", false)
            compare(testComboModel.comboList, ["Cash", "Add...", "Voucher"])
            compare(modelBox.currentText, "Voucher")
        }

        function test_plainList() {
            var dialog = listBox.addDialog
            choose(listBox, 1)
            tryCompare(dialog, "opened", true)
            compare(dialog.title, "Payment type")
            dialog.newtext = "cheque"
            dialog.accept()
            tryCompare(dialog, "visible", false)
            compare(listBox.count, 3)
            compare([listBox.textAt(0), listBox.textAt(1), listBox.textAt(2)],
                    ["cash", "cheque", "add..."])
            compare(listBox.currentText, "cheque")
            compare(_myOrder.changed, true)

            choose(listBox, 2)
            tryCompare(dialog, "opened", true)
            dialog.newtext = "cash"
            dialog.accept()
            tryCompare(dialog, "visible", false)
            compare(listBox.count, 3, "a known text is not added again")
            compare(listBox.currentText, "cash")
        }
    }
}
