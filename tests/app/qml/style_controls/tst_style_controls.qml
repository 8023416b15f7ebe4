import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/CustomStyles" 1.0
import "qrc:/qml/comps"

Item {
    id: root
    width: 500
    height: 500

    // The window-level objects the controls expect.
    property bool touchScreen: false
    FontLoader {
        id: fontAwesome
        source: "qrc:/res/fontawesome-webfont.ttf"
    }

    TextFieldInteger {
        id: intField
        topValue: 365
    }
    NewItemDialog {
        id: newItem
        itemLabel: "New colour"
    }

    TestCase {
        name: "StyleControls"
        when: windowShown

        function initTestCase() {
            warningWatch.arm()
        }
        function cleanup() {
            compare(warningWatch.take(), [], "no warnings")
        }

        function test_pcodeRe_data() {
            return [
                { tag: "GIR 0AA", text: "GIR 0AA", ok: true },
                { tag: "W1A 1HQ", text: "W1A 1HQ", ok: true },
                { tag: "EC1A 1BB", text: "EC1A 1BB", ok: true },
                { tag: "M1 1AE", text: "M1 1AE", ok: true },
                { tag: "B33 8TH", text: "B33 8TH", ok: true },
                { tag: "CR2 6XH", text: "CR2 6XH", ok: true },
                { tag: "DN55 1PT", text: "DN55 1PT", ok: true },
                { tag: "no blank", text: "W1A1HQ", ok: false },
                // The start anchor binds only the first alternative.
                { tag: "text before", text: "xyz W1A 1HQ", ok: true }
            ]
        }
        function test_pcodeRe(data) {
            compare(Style.pcodeRe.test(data.text), data.ok)
        }

        function test_emailRe_data() {
            return [
                { tag: "plain", text: "ann@shutters.example", ok: true },
                { tag: "blank", text: "a b@c.d", ok: false },
                { tag: "no dot after at", text: "a@bcd", ok: false },
                { tag: "two at signs", text: "a@b@c.d", ok: false }
            ]
        }
        function test_emailRe(data) {
            compare(Style.emailRe.test(data.text), data.ok)
        }

        function test_styleValues() {
            compare(Style.theme, 1)
            compare(Style.apptitle, "Varlo Shutters")
            compare(Style.currency, "&pound;")
            compare(Style.darkBase, Style.vlo_dark)
            compare(Style.toolbarbg, Style.vlo_bground)
        }

        function test_integerField_data() {
            return [
                { tag: "over the top drops the last digit", keys: [3, 6, 6], expected: "36" },
                { tag: "top itself", keys: [3, 6, 5], expected: "365" },
                { tag: "zero is empty", keys: [0], expected: "" },
                { tag: "leading zero", keys: [0, 7], expected: "7" }
            ]
        }
        function test_integerField(data) {
            intField.text = ""
            intField.forceActiveFocus()
            for (var i = 0; i < data.keys.length; ++i)
                keyClick(Qt.Key_0 + data.keys[i])
            compare(intField.text, data.expected)
        }

        function test_newItemDialogDropsBadCharacters() {
            newItem.open()
            tryCompare(newItem, "opened", true)
            compare(newItem.width, 350)
            compare(newItem.modal, true)
            newItem.textField.forceActiveFocus()
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Slash)
            keyClick(Qt.Key_B)
            compare(newItem.newtext, "ab")
            newItem.newtext = "a/b"
            compare(newItem.newtext, "a")
            newItem.newtext = "O'Neil-2_x y"
            compare(newItem.newtext, "O'Neil-2_x y")
            keyClick(Qt.Key_Escape)
            tryCompare(newItem, "visible", false)
        }

        function test_confirmDialogAcceptsOnYes() {
            var component = Qt.createComponent("qrc:/qml/ConfirmDialog.qml")
            compare(component.status, Component.Ready, component.errorString())
            var dialog = component.createObject(root, { question: "Delete the order?" })
            var spy = createTemporaryObject(signalSpyComponent, root, { target: dialog, signalName: "accepted" })
            dialog.open()
            tryCompare(dialog, "opened", true)
            compare(dialog.width, 350)
            compare(dialog.label.font.bold, true)
            dialog.standardButton(Dialog.Yes).clicked()
            compare(spy.count, 1)
            dialog.destroy()
        }

        property Component signalSpyComponent: SignalSpy {}
    }
}
