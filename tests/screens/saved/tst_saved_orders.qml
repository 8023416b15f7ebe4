import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/CustomStyles" 1.0

// Stands in for the main window around the real saved-orders screen.
Item {
    id: root
    width: 1280
    height: 720

    property bool touchScreen: platform.touchScreen
    property string deviceType: platform.deviceType
    property Item applicationWindow: root
    property bool shown: false

    FontLoader {
        id: fontAwesome
        source: "qrc:/res/fontawesome-webfont.ttf"
    }

    Item {
        id: mainPage
        anchors.fill: parent

        function sendOrders() {}

        Loader {
            id: loader
            anchors.fill: parent
            visible: root.shown
            source: "qrc:/qml/OrdersList.qml"
        }
    }

    SignalSpy {
        id: openSpy
        target: loader.item
        signalName: "openCustomerPage"
    }
    SignalSpy {
        id: postingSpy
        target: loader.item
        signalName: "posting"
    }
    SignalSpy {
        id: endSpy
        target: loader.item
        signalName: "endPosting"
    }

    TestCase {
        name: "SavedOrders"
        when: windowShown

        readonly property string hostile: "<b>x</b><img src=x>"

        function item(name) {
            var found = findChild(loader.item, name)
            verify(found !== null, "no control " + name)
            return found
        }
        function screen() { return loader.item }

        function placeDefaultOrders() {
            testFiles.placeOrder("in/", "R1", { custAddr: "Rita Inbox" })
            testFiles.placeOrder("", "P1", { custAddr: "", apType: "fitting" })
            testFiles.placeOrder("post/", "Q1", { custAddr: "Quinn Queue", custEmail: "q@q.co" })
            testFiles.placeOrder("posted/", "S1", { custAddr: "Sam Sent", confirm: true })
            testFiles.placeOrder("b/", "B1-b", { custAddr: "Bea Backup" })
            testFiles.placeOrder("b/", "F1-b", { custAddr: "Fay Fitting", apType: "Fitting" })
            testFiles.placeOrder("in/", "H1", { custAddr: hostile, xfrom: "eve" })
            testFiles.placeOrder("in/", "FR1", { custAddr: "Fred Fitting", apType: "fitting" })
        }

        // Shows the screen as the main window does on entering "SavedOrders".
        function show(postNow) {
            root.shown = true
            screen().refresh(postNow)
            // Rows of the lists before the refill are deleted later; let them go first.
            wait(0)
        }

        // Scrolls the lists until the row is in view.
        function reveal(row) {
            var flick = item("listsFlick")
            var p = row.mapToItem(flick, 0, 0)
            if (p.x < 0 || p.x + row.width > flick.width)
                flick.contentX = Math.max(0, Math.min(flick.contentWidth - flick.width,
                                                      flick.contentX + p.x))
            return row
        }

        function openMenu(id) {
            var row = reveal(item("row_" + id))
            mouseClick(findChild(row, "rowMenuButton"))
            var menu = item("rowMenu")
            tryCompare(menu, "opened", true)
            return menu
        }

        function initTestCase() {
            warningWatch.arm()
            checkWarnings()
        }

        function checkWarnings() {
            var warnings = warningWatch.take()
            compare(warnings.length, 0, warnings.join("\n"))
        }

        function init() {
            root.shown = false
            _myOrder.clear()
            testFiles.clearOrders()
            staticSettings.setValue("back_b", true)
            staticSettings.setValue("srtOrder_b", true)
            savedOrders.search("")
            veskData.internet = false
            placeDefaultOrders()
            loader.active = false
            loader.active = true
            openSpy.clear()
            postingSpy.clear()
            endSpy.clear()
            veskData.takeCalls()
        }

        function cleanup() {
            var menu = findChild(screen(), "rowMenu")
            if (menu)
                menu.close()
            root.shown = false
            _myOrder.clear()
            checkWarnings()
        }

        function test_captionNamesThisPc() {
            show(false)
            compare(item("caption").text, "Orders on this PC")
            compare(item("caption").visible, true)
        }

        function test_columnsFollowTheBackupSetting_data() {
            return [
                { tag: "with backup", backup: true, columns: 5 },
                { tag: "without backup", backup: false, columns: 4 }
            ]
        }
        function test_columnsFollowTheBackupSetting(data) {
            staticSettings.setValue("back_b", data.backup)
            show(false)
            compare(screen().columns, data.columns)
            compare(item("listsFlick").contentWidth, data.columns * Math.max(256, root.width / 4))
            compare(item("backupView").count, data.backup ? 2 : 0)
        }

        function test_menuEntries_data() {
            return [
                { tag: "received", id: "R1", open: "Open", openShown: true, deleteShown: true },
                { tag: "received fitting", id: "FR1", open: "Open - Fitting ", openShown: true,
                  deleteShown: true },
                { tag: "in progress fitting", id: "P1", open: "Open", openShown: true,
                  deleteShown: true },
                { tag: "queued", id: "Q1", open: "Open", openShown: true, deleteShown: true },
                { tag: "sent", id: "S1", open: "Re-open Sent Order", openShown: false,
                  deleteShown: true },
                { tag: "backup", id: "B1-b", open: "Open", openShown: true, deleteShown: false },
                { tag: "fitting backup", id: "F1-b", open: "Open - Fitting ", openShown: true,
                  deleteShown: true }
            ]
        }
        function test_menuEntries(data) {
            show(false)
            openMenu(data.id)
            var open = item("menuOpen")
            compare(open.text, data.open)
            compare(open.height > 0, data.openShown)
            compare(item("menuDelete").height > 0, data.deleteShown)
            if (data.openShown)
                compare(open.height, item("menuCopyOpen").height)
            compare(item("menuResend").height, 0)
            compare(item("menuMap").height, 0)
        }

        function test_rowAddressText_data() {
            return [
                { tag: "empty address shows the ID", id: "P1", text: "P1" },
                { tag: "markup shows literally", id: "H1", text: "<b>x</b><img src=x>" }
            ]
        }
        function test_rowAddressText(data) {
            show(false)
            var label = findChild(item("row_" + data.id), "rowAddress")
            compare(label.text, data.text)
            compare(label.textFormat, Text.PlainText)
        }

        function test_rowColours_data() {
            return [
                { tag: "sent without receipt", id: "S1", colour: Style.darkGrey },
                { tag: "fitting", id: "P1", colour: Style.fittingClr },
                { tag: "not a fitting", id: "R1", colour: Style.notafitting }
            ]
        }
        function test_rowColours(data) {
            show(false)
            var label = findChild(item("row_" + data.id), "rowAddress")
            compare(Qt.colorEqual(label.color, data.colour), true, String(label.color))
        }

        function test_infoPopupEscapesTheAddress() {
            show(false)
            mouseClick(item("row_H1"), 200, 10)
            var popup = item("infoPopup")
            tryCompare(popup, "opened", true)
            verify(popup.text.indexOf("&lt;b&gt;x&lt;/b&gt;&lt;img src=x&gt;") >= 0, popup.text)
            verify(popup.text.indexOf("<img") < 0, popup.text)
            // An Inbox row opens to the right of the click.
            var click = item("row_H1").mapToItem(screen(), 200, 10)
            compare(popup.x, click.x + 20)
            verify(popup.width <= item("inboxColumn").width - 50)
            popup.close()
        }

        function test_infoPopupOfAnInProgressRowStaysOnScreen() {
            show(false)
            var row = item("row_P1")
            mouseClick(row, 100, 10)
            var popup = item("infoPopup")
            tryCompare(popup, "opened", true)
            var click = row.mapToItem(screen(), 100, 10)
            compare(popup.x, click.x - popup.width - 20 < 0 ? 10 : click.x - popup.width - 20)
            popup.close()
        }

        function test_todaysSectionIsHighlighted() {
            var now = new Date()
            var stamp = Qt.formatDateTime(now, "yyyy-MM-ddThh:mm:ss.zzz")
            testFiles.placeOrder("in/", "T1", { custAddr: "Today", apmnt: stamp })
            show(false)
            compare(screen().today, now.toLocaleDateString(Qt.locale("en_GB"), "ddd d MMM"))
            var view = item("receivedView")
            var found = false
            var texts = []
            var stack = [view.contentItem]
            while (stack.length > 0) {
                var it = stack.pop()
                for (var i = 0; i < it.children.length; ++i)
                    stack.push(it.children[i])
                if (it.objectName === "sectionText") {
                    texts.push(it.text)
                    if (it.text === screen().today) {
                        found = true
                        compare(Qt.colorEqual(it.color, "black"), true)
                        compare(Qt.colorEqual(it.parent.color, Style.todaycolor), true)
                    }
                }
            }
            verify(found, texts.join(","))
        }

        function test_viewShowsTheStoredDocument_data() {
            return [
                { tag: "queued quote", id: "Q1", state: 3, file: "post/Q1", entry: "View Quote" },
                { tag: "sent order", id: "S1", state: 4, file: "posted/S1", entry: "View Order" },
            ]
        }
        function test_viewShowsTheStoredDocument(data) {
            verify(_myOrder.loadOrder(data.id, data.state, false))
            var expected = _myOrder.documentHTML(2)
            _myOrder.clear()
            show(false)
            openMenu(data.id)
            var view = item("menuView")
            compare(view.text, data.entry)
            view.triggered()
            compare(item("docBackground").visible, true)
            var doc = item("docLoader").item
            verify(doc !== null, "no document view")
            compare(doc.orderID, data.id)
            compare(doc.orderState, data.state)
            compare(doc.orderOrWs, 1)
            compare(doc.html, expected)
            verify(doc.html.indexOf("Order ID: " + data.id + "<br>") > 0, doc.html)
            // The text is set once, after the order's fields.
            compare(doc.loadedHtml.length, 1)
            compare(_myOrder.orderID, "")
            verify(testFiles.exists(data.file))
            mouseClick(item("docClose"))
            compare(item("docBackground").visible, false)
            compare(item("docLoader").item, null)
        }

        function test_viewOfAVanishedOrderShowsNoDocument() {
            show(false)
            openMenu("S1")
            testFiles.clearOrders()
            item("menuView").triggered()
            compare(item("resultText").text, "Could not open this order.")
            compare(item("docBackground").visible, false)
            compare(item("docLoader").item, null)
        }

        function test_leavingTheScreenClosesTheDocument() {
            show(false)
            openMenu("S1")
            item("menuView").triggered()
            verify(item("docLoader").item !== null)
            root.shown = false
            compare(item("docBackground").visible, false)
            compare(item("docLoader").item, null)
        }

        function test_deleteKeepsABackupAndRefillsTheList() {
            show(false)
            compare(item("receivedView").count, 3)
            openMenu("R1")
            item("menuDelete").triggered()
            var dialog = item("confirmDialog")
            compare(dialog.question, "Do you really want to delete this order?")
            compare(dialog.y + dialog.height, mainPage.height / 2)
            dialog.accept()
            verify(!testFiles.exists("in/R1"), "still in the Inbox")
            verify(testFiles.exists("b/R1-b"), "no backup")
            compare(item("receivedView").count, 2)
        }

        function test_openMovesTheOrderToTheRoot() {
            show(false)
            openMenu("R1")
            item("menuOpen").triggered()
            compare(openSpy.count, 1)
            compare(_myOrder.orderID, "R1")
            verify(testFiles.exists("R1"))
            verify(!testFiles.exists("in/R1"))
        }

        function test_openRefusedStaysOnTheList() {
            testFiles.placeOrder("", "R1", { custAddr: "Another R1 already open" })
            show(false)
            openMenu("R1")
            item("menuOpen").triggered()
            compare(openSpy.count, 0)
            compare(item("resultText").text, "Could not open this order.")
            compare(item("resultText").visible, true)
            verify(testFiles.exists("in/R1"))
            compare(testFiles.readOrder("R1").custAddr, "Another R1 already open")
        }

        function test_copyOpensANewOrder() {
            show(false)
            openMenu("S1")
            item("menuCopyOpen").triggered()
            var dialog = item("confirmDialog")
            compare(dialog.question, "Make a copy of this order with a new order ref?")
            dialog.accept()
            compare(openSpy.count, 1)
            verify(_myOrder.orderID !== "" && _myOrder.orderID !== "S1", _myOrder.orderID)
            verify(testFiles.exists("posted/S1"))
        }

        function test_menuIgnoredWhileSending() {
            show(true)
            compare(screen().sending, true)
            mouseClick(findChild(item("row_R1"), "rowMenuButton"))
            wait(20)
            compare(item("rowMenu").visible, false)
        }

        function test_refreshWithPostNowPostsBeforeAskingForTransfers() {
            show(true)
            compare(veskData.takeCalls(), ["asyncPostOrders", "asyncGetTransfers"])
            compare(postingSpy.count, 1)
            compare(item("sendProgress").visible, true)
            compare(item("sendButton").text, "Cancel")
        }

        function test_refreshAskedWhileHiddenRunsOnShowing() {
            screen().refresh(true)
            compare(veskData.takeCalls(), [])
            root.shown = true
            compare(veskData.takeCalls(), ["asyncPostOrders", "asyncGetTransfers"])
            veskData.emitResult("You are not connected to the Internet")
            compare(item("resultText").text, "You are not connected to the Internet")
        }

        function test_refreshWithoutQueuedOrdersPostsNothing() {
            testFiles.clearOrders()
            show(true)
            compare(veskData.takeCalls(), ["asyncGetTransfers"])
            compare(postingSpy.count, 0)
        }

        function test_results_data() {
            return [
                { tag: "success with orders left", text: "Order Q1 Successfully sent", lastGone: false,
                  sending: true, dialog: false },
                { tag: "account problem", text: "Problem with your account: mail refused",
                  lastGone: false, sending: false, dialog: false },
                { tag: "empty after the last order", text: "", lastGone: true, sending: false,
                  dialog: false },
                { tag: "empty with orders left", text: "", lastGone: false, sending: true,
                  dialog: false },
                { tag: "mail failure", text: "Failed to send mail to q@q.co", lastGone: false,
                  sending: false, dialog: true }
            ]
        }
        function test_results(data) {
            _myOrder.mailCheckResult = 1
            show(true)
            if (data.lastGone)
                testFiles.clearOrders()
            endSpy.clear()
            veskData.emitResult(data.text)
            compare(item("resultText").text, data.text)
            compare(screen().sending, data.sending)
            compare(endSpy.count, data.sending ? 0 : 1)
            compare(item("emailDialog").visible, data.dialog)
            item("emailDialog").close()
        }

        // The chain ends while the refresh's transfer fetch still waits: the lists it read
        // before posting are out of date, and the bar must end all the same.
        function test_chainEndsDuringTransferFetch() {
            var finish = function() {
                testFiles.clearOrders()
                veskData.emitResult("")
            }
            veskData.fetchingTransfers.connect(finish)
            show(true)
            veskData.fetchingTransfers.disconnect(finish)
            compare(toPostOrdersModel.count, 0)
            compare(screen().sending, false)
            compare(item("sendProgress").visible, false)
        }

        function test_hiddenScreenIgnoresResults() {
            show(true)
            root.shown = false
            endSpy.clear()
            veskData.emitResult("Failed to send mail")
            compare(screen().sending, true)
            compare(endSpy.count, 0)
            compare(screen().resultText, "")
        }

        function test_searchHidingAllQueuedRowsDisablesSend() {
            show(false)
            compare(item("sendButton").enabled, true)
            item("searchField").text = "no such customer"
            compare(item("queuedView").count, 0)
            compare(toPostOrdersModel.count, 1)
            tryCompare(item("sendButton"), "enabled", false)
            // Leaving the screen clears the search.
            root.shown = false
            compare(item("searchField").text, "")
            compare(item("queuedView").count, 1)
        }

        function test_cancelStopsPosting() {
            show(true)
            veskData.takeCalls()
            endSpy.clear()
            mouseClick(item("sendButton"))
            compare(veskData.takeCalls(), ["stopPosting"])
            compare(endSpy.count, 1)
            compare(screen().sending, false)
            compare(item("sendButton").text, "Send")
        }

        function test_inboxRefreshFetchesTransfers() {
            show(false)
            veskData.takeCalls()
            testFiles.placeOrder("in/", "N1", { custAddr: "New arrival" })
            mouseClick(item("inboxRefresh"))
            tryCompare(item("receivedView"), "count", 4)
            compare(veskData.takeCalls(), ["asyncGetTransfers"])
            var timer = item("connectivityTimer")
            compare(timer.running, true)
            compare(timer.interval, 30000)
            timer.stop()
        }

        function test_connectivityCheck() {
            show(false)
            var timer = item("connectivityTimer")
            timer.start()
            veskData.internet = false
            screen().checkConnectivity()
            compare(item("resultText").text, "No Internet Connection")
            compare(timer.running, true)
            veskData.internet = true
            screen().checkConnectivity()
            compare(screen().resultText, "")
            compare(timer.running, false)
        }

        function test_sortButtonFlipsAndStoresTheDirection() {
            show(false)
            var button = item("sortButton")
            compare(button.text, "Oldest \uf063")
            mouseClick(button)
            compare(button.text, "Newest \uf063")
            compare(String(staticSettings.value("srtOrder_b")), "false")
        }

        // The e-mail dialog for the loaded, failing order "M1" with `mailCheckResult` 1.
        function openMailDialog(email) {
            testFiles.placeOrder("", "M1", { custAddr: "Mia Mail", custEmail: email })
            show(false)
            verify(_myOrder.loadOrder("M1", 2, false))
            _myOrder.mailCheckResult = 1
            veskData.takeCalls()
            veskData.emitResult("Failed to send mail to " + email)
            var dialog = item("emailDialog")
            compare(dialog.visible, true)
            compare(item("emailDialogTitle").text, "Send the Quote/Order")
            compare(item("emailDialogField").text, email)
            compare(item("emailCheckHint").visible, true)
            return dialog
        }

        function test_mailDialogTryAgain_data() {
            return [
                { tag: "unchanged", typed: "mia@mail.co", result: 4 },
                { tag: "corrected", typed: "mia@mail.com", result: 0 }
            ]
        }
        function test_mailDialogTryAgain(data) {
            var dialog = openMailDialog("mia@mail.co")
            item("emailDialogField").text = data.typed
            mouseClick(item("emailTryAgain"))
            compare(_myOrder.mailCheckResult, data.result)
            compare(dialog.visible, false)
            verify(testFiles.exists("post/M1"), "not queued")
            verify(!testFiles.exists("M1"))
            compare(testFiles.readOrder("post/M1").custEmail, data.typed)
            compare(veskData.takeCalls(), ["asyncPostOrders"])
        }

        function test_mailDialogRejectsAnInvalidAddress() {
            var dialog = openMailDialog("mia@mail.co")
            item("emailDialogField").text = "mia@mail"
            mouseClick(item("emailTryAgain"))
            compare(_myOrder.mailCheckResult, -2)
            compare(item("emailDialogResult").text, "Invalid email format")
            compare(dialog.visible, true)
            verify(testFiles.exists("M1"))
            compare(veskData.takeCalls(), [])
            mouseClick(item("emailCancel"))
            compare(dialog.visible, false)
            compare(item("emailDialogResult").text, "")
        }

        function test_mailDialogWithTheOrderCleared() {
            var dialog = openMailDialog("mia@mail.co")
            // The sending chain clears the order right after it reports the failure.
            _myOrder.clear()
            mouseClick(item("emailTryAgain"))
            compare(item("emailDialogResult").text, "The order could not be saved for sending.")
            compare(dialog.visible, true)
            compare(veskData.takeCalls(), [])
            verify(testFiles.exists("M1"))
            mouseClick(item("emailCancel"))
        }
    }
}
