import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15

// Stands in for the main window around the real customer screen.
Item {
    id: root
    width: 1024
    height: 700

    property bool touchScreen: platform.touchScreen
    property string deviceType: platform.deviceType
    property Item applicationWindow: root
    property bool shown: false
    property int sendCalls: 0

    FontLoader {
        id: fontAwesome
        source: "qrc:/res/fontawesome-webfont.ttf"
    }

    Item {
        id: mainPage
        anchors.fill: parent

        // As the main window does: clear the order, then show the saved orders.
        function sendOrders() {
            root.sendCalls++
            _myOrder.clear()
        }

        Loader {
            id: loader
            anchors.fill: parent
            visible: root.shown
            source: "qrc:/qml/AddressInputVLO.qml"
        }
    }

    SignalSpy {
        id: captureSpy
        target: loader.item
        signalName: "capture"
    }

    TestCase {
        id: tc
        name: "Customer"
        when: windowShown

        readonly property string block:
            "john smith, 12 high street, little hinton, ab1 2cd, 01234 567890, John.Smith@Example.COM"

        function item(name) {
            var found = findChild(loader.item, name)
            verify(found !== null, "no control " + name)
            return found
        }

        function setStaff(records) {
            iniSettings.remove("staff")
            for (var i = 0; i < records.length; ++i)
                iniSettings.setValue("staff/s" + i, records[i])
        }

        // Reloads the screen and shows it, as the main window does on entering "Customer".
        function openScreen() {
            root.shown = false
            loader.active = false
            loader.active = true
            root.shown = true
            captureSpy.clear()
        }

        // Editing finishes when the focus moves on.
        function finishEditing() {
            item("phoneField").forceActiveFocus()
        }

        function enterCustomer(text) {
            var box = item("customerBox")
            box.textarea.forceActiveFocus()
            box.text = text
            finishEditing()
        }

        function enterEmail(text) {
            var field = item("customerEmailField")
            field.forceActiveFocus()
            field.text = text
            item("customerBox").textarea.forceActiveFocus()
        }

        function checkWarnings() {
            var warnings = warningWatch.take()
            compare(warnings.length, 0, warnings.join("\n"))
        }

        function initTestCase() {
            warningWatch.arm()
            checkWarnings()
        }

        function init() {
            root.shown = false
            _myOrder.clear()
            testFiles.clearOrders()
            staticSettings.setValue("userName_s", "Ann Lee")
            staticSettings.setValue("userID_s", "ann")
            staticSettings.setValue("xfer", "")
            setStaff(["ann:Ann Lee:1111:1"])
            root.sendCalls = 0
            openScreen()
        }

        function cleanup() {
            root.shown = false
            _myOrder.clear()
            checkWarnings()
        }

        function test_nextNeedsThreeCharacters_data() {
            return [
                { tag: "2 characters", ref: "ab", enabled: false },
                { tag: "3 characters", ref: "abc", enabled: true }
            ]
        }
        function test_nextNeedsThreeCharacters(data) {
            var field = item("orderRefField")
            field.forceActiveFocus()
            for (var i = 0; i < data.ref.length; ++i)
                keyClick(data.ref.charAt(i))
            compare(_myOrder.manOrderID, data.ref)
            compare(item("nextButton").enabled, data.enabled)
        }

        function test_customerBlockFillsFields() {
            enterCustomer(block)
            compare(_myOrder.custName, "John Smith")
            compare(_myOrder.custAddr, "12 High Street\nLittle Hinton")
            compare(_myOrder.custPcode, "AB1 2CD")
            compare(_myOrder.custPhone, "01234 567890")
            compare(_myOrder.custEmail, "john.smith@example.com")
            compare(_myOrder.custAddress, "John Smith\n12 High Street\nLittle Hinton\nAB1 2CD")
            compare(item("customerBox").text, _myOrder.custAddress)
            // The field takes the split address and checks it.
            compare(item("customerEmailField").text, "john.smith@example.com")
            compare(loader.item.emailCheckRet, 0)
            compare(item("phoneField").text, "01234 567890")
        }

        function test_blockWithoutEmailKeepsEarlierAddress() {
            _myOrder.custEmail = "kept@shutters.example"
            _myOrder.custPhone = "0777"
            openScreen()
            enterCustomer("mary jones, 4 low road, zz9 9zz")
            compare(_myOrder.custName, "Mary Jones")
            compare(_myOrder.custEmail, "kept@shutters.example")
            compare(_myOrder.custPhone, "0777")
            compare(item("customerEmailField").text, "kept@shutters.example")
        }

        function test_emptyingTheBoxChangesNothing() {
            enterCustomer(block)
            var before = _myOrder.custAddress
            enterCustomer("")
            compare(_myOrder.custName, "John Smith")
            compare(_myOrder.custAddress, before)
            compare(item("customerBox").text, before)
        }

        function test_emailFormCheck_data() {
            return [
                { tag: "no dot after at", text: "a@bco", ok: false },
                { tag: "blank", text: "a b@c.co", ok: false },
                { tag: "second at", text: "a@b@c.co", ok: false },
                { tag: "valid", text: "a@b.co", ok: true },
                { tag: "trimmed", text: "  a@b.co ", ok: true }
            ]
        }
        function test_emailFormCheck(data) {
            _myOrder.mailCheckResult = 1
            enterEmail(data.text)
            var popup = item("warningPopup")
            compare(_myOrder.custEmail, data.text.trim())
            compare(loader.item.emailCheckRet, data.ok ? 0 : -2)
            compare(popup.opened, !data.ok)
            compare(popup.text, data.ok ? "" : "Invalid email format")
            compare(String(item("customerEmailField").color), data.ok ? "#000000" : "#ff0000")
            compare(_myOrder.mailCheckResult, 1)
            popup.close()
        }

        function test_typingTurnsTheAddressBlack() {
            enterEmail("a@bco")
            item("warningPopup").close()
            var field = item("customerEmailField")
            field.forceActiveFocus()
            keyClick(Qt.Key_M)
            compare(String(field.color), "#000000")
        }

        function test_emptyEmailResetsTheCheck() {
            enterEmail("bad")
            compare(loader.item.emailCheckRet, -2)
            item("warningPopup").close()
            enterEmail("")
            compare(loader.item.emailCheckRet, 0)
            compare(_myOrder.custEmail, "")
        }

        function test_next_data() {
            return [
                { tag: "empty", email: "", capture: true },
                { tag: "valid", email: "a@b.co", capture: true },
                { tag: "invalid", email: "a@bco", capture: false }
            ]
        }
        function test_next(data) {
            _myOrder.manOrderID = "ref1"
            enterEmail(data.email)
            // The user closes the form check's pop-up first.
            item("warningPopup").close()
            mouseClick(item("nextButton"))
            compare(captureSpy.count, data.capture ? 1 : 0)
            var dialog = item("emailDialog")
            compare(dialog.opened || dialog.visible, !data.capture)
            if (!data.capture) {
                compare(item("warningPopup").visible, false)
                compare(item("emailDialogText").text, "Invalid email please correct or remove")
                compare(dialog.standardButtons, Dialog.Ok)
                dialog.accept()
                compare(captureSpy.count, 0)
            }
        }

        function test_unconfirmedEmailYesGoesOn() {
            loader.item.emailCheckRet = -1
            item("customerEmailField").text = "a@b.co"
            loader.item.next()
            var dialog = item("emailDialog")
            compare(item("emailDialogText").text, "Cannot confirm the email is correct. Use anyway?")
            compare(dialog.standardButtons, Dialog.No | Dialog.Yes)
            dialog.accept()
            compare(_myOrder.mailCheckResult, 4)
            compare(captureSpy.count, 1)
        }

        function test_asyncResultFillsThePopupWithoutOpeningIt() {
            veskData.emitResult("<b>Sent?</b>")
            var popup = item("warningPopup")
            compare(popup.text, "<b>Sent?</b>")
            compare(popup.opened, false)
            compare(item("warningText").textFormat, Text.PlainText)
        }

        function test_hidingSavesAnOpenOrder() {
            _myOrder.newOrder()
            var id = _myOrder.orderID
            openScreen()
            var notes = item("notesArea")
            notes.textarea.forceActiveFocus()
            notes.text = "Side gate"
            root.shown = false
            verify(testFiles.exists(id), "no root file")
            compare(testFiles.readOrder(id).orderNotes, "Side gate")
            compare(_myOrder.changed, false)
        }

        function test_hidingWithNoOrderWritesNothing() {
            item("notesArea").textarea.forceActiveFocus()
            item("notesArea").text = "nothing"
            root.shown = false
            compare(testFiles.files("").length, 0)
        }

        function test_transferRow_data() {
            return [
                { tag: "one member", staff: ["ann:Ann Lee:1:1"], xfer: "", visible: false,
                  list: [""] },
                { tag: "two members", staff: ["ann:Ann Lee:1:1", "bob:Bob Ray:2:1"], xfer: "Bob Ray",
                  visible: true, list: ["", "Bob Ray"] },
                { tag: "no last user", staff: ["ann:Ann Lee:1:1", "bob:Bob Ray:2:1"], xfer: "",
                  visible: true, list: ["", "Bob Ray"] }
            ]
        }
        function test_transferRow(data) {
            setStaff(data.staff)
            staticSettings.setValue("xfer", data.xfer)
            openScreen()
            compare(item("transferRow").visible, data.visible)
            compare(usersCBModel.comboList, data.list)
            var combo = item("transferCombo")
            compare(combo.currentText, data.xfer)
            compare(item("transferSend").enabled, data.xfer !== "")
        }

        function test_transferQuestionShowsTheNameLiterally() {
            setStaff(["ann:Ann Lee:1:1", "eve:<b>Eve</b><img src=x>:2:1"])
            _myOrder.newOrder()
            openScreen()
            item("transferCombo").currentIndex = 1
            mouseClick(item("transferSend"))
            var question = item("transferQuestion")
            compare(question.text, "Transfer this order to <b>Eve</b><img src=x>? ")
            compare(question.textFormat, Text.PlainText)
            item("transferDialog").reject()
        }

        function test_failedTransferKeepsTheOrder() {
            setStaff(["ann:Ann Lee:1:1", "bob:Bob Ray:2:1"])
            staticSettings.setValue("xfer", "Bob Ray")
            _myOrder.newOrder()
            _myOrder.manOrderID = "keep"
            var id = _myOrder.orderID
            openScreen()
            mouseClick(item("transferSend"))
            // Bob leaves the account while the question is open.
            setStaff(["ann:Ann Lee:1:1"])
            staticSettings.setValue("users", ["Ann Lee"])
            staticSettings.setValue("uidList", ["ann"])
            item("transferDialog").accept()
            compare(root.sendCalls, 0)
            compare(_myOrder.orderID, id)
            var popup = item("warningPopup")
            compare(popup.opened, true)
            compare(popup.text, "Could not transfer this order to Bob Ray")
            verify(testFiles.exists(id), "the order left the root")
            compare(testFiles.files("xfer/").length, 0)
            popup.close()
        }
    }
}
