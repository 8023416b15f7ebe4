import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import VeskOrder 1.0

// Stands in for the main window and the settings screen around the real delivery-address page.
Item {
    id: root
    width: 1024
    height: 700

    property bool touchScreen: platform.touchScreen
    property int toolBarHeight: 60
    property int finishedCount: 0
    // What the page showed while the fetch was waiting; null when no fetch ran.
    property var inside: null

    FontLoader {
        id: fontAwesome
        source: "qrc:/res/fontawesome-webfont.ttf"
    }

    BusinessManager {
        id: businessManager
    }

    Item {
        id: mainPage
        anchors.fill: parent

        Loader {
            id: formLoader
            anchors.fill: parent
            active: false
            source: "qrc:/qml/BusinessFormVLO.qml"
        }
    }

    Connections {
        target: formLoader.item
        ignoreUnknownSignals: true
        function onFinished() {
            root.finishedCount++
            formLoader.active = false
        }
    }

    // The not-connected fetch sets its failure text inside the call, while the page waits.
    Connections {
        target: businessManager
        function onErrorChanged(error) {
            if (error !== "" && formLoader.item)
                root.inside = tc.snapshot()
        }
    }

    TestCase {
        id: tc
        name: "BusinessForm"
        when: windowShown

        readonly property string account: "C123456"
        readonly property string question: "Remove  Delivery Address <b>%1</b>?<br><br>"
            + "This will remove the address name from the selection list."

        function item(name, under) {
            var found = findChild(under === undefined ? formLoader.item : under, name)
            verify(found !== null, "no control " + name)
            return found
        }
        function rowItem(row, name) {
            return item(name, item("businessRow" + row))
        }
        function popup() {
            return item("businessInfo")
        }

        function snapshot() {
            var shot = { back: item("businessFormBack").enabled,
                         refresh: item("businessRefresh").enabled,
                         rows: item("businessList").count,
                         popupOpen: popup().opened || popup().visible,
                         popupText: item("businessInfoText").text,
                         black: Qt.colorEqual(popup().colour, "black"),
                         rowButtons: [] }
            for (var i = 0; i < shot.rows; ++i)
                shot.rowButtons.push(rowItem(i, "rowRemove").enabled, rowItem(i, "rowEdit").enabled)
            return shot
        }

        // A controller device whose account holds `names.length` addresses of business `business`.
        function seed(names, business, lastFetch) {
            localSettings.remove("busItems")
            localSettings.remove(account + "_lm")
            iniSettings.remove("busNames")
            iniSettings.remove(account + "_m")
            localSettings.setValue("controller", true)
            localSettings.setValue("currSuppAccnt", account)
            for (var i = 0; i < names.length; ++i)
                localSettings.setValue("busItems/" + account + "/" + i,
                                       names[i] + "|" + business + "|" + i + " Road\nTown|AB1 2CD|GB|L" + i)
            if (names.length > 0)
                iniSettings.setValue("busNames/" + account, business)
            if (lastFetch !== "")
                localSettings.setValue(account + "_lm", lastFetch)
            businessManager.initController()
            // With no records the controller start leaves the account empty; the settings
            // screen had it from the typed number.
            if (names.length === 0)
                businessManager.suppAccnt = account
        }

        function open() {
            root.inside = null
            formLoader.active = true
            verify(formLoader.item !== null)
            waitForRendering(formLoader.item)
            return formLoader.item
        }

        function closeDialogs() {
            if (!formLoader.item)
                return
            item("businessConfirm").close()
            item("businessEditDlg").close()
            popup().close()
        }

        function checkWarnings() {
            var warnings = warningWatch.take()
            compare(warnings.length, 0, warnings.join("\n"))
        }

        function initTestCase() {
            warningWatch.arm()
            checkWarnings()
        }

        function cleanup() {
            closeDialogs()
            formLoader.active = false
            businessManager.error = ""
            checkWarnings()
        }

        function confirmYes() {
            var dialog = item("businessConfirm")
            tryCompare(dialog, "opened", true)
            mouseClick(dialog.standardButton(Dialog.Yes))
            tryCompare(dialog, "visible", false)
        }

        function openEditor(row) {
            mouseClick(rowItem(row, "rowEdit"))
            var dialog = item("businessEditDlg")
            tryCompare(dialog, "opened", true)
            return dialog
        }

        function test_opening_data() {
            return [
                { tag: "stored addresses, never fetched", names: ["Site 0", "Site 1"],
                  business: "Acme Ltd", lastFetch: "", updated: "Last updated: ?" },
                { tag: "single-digit day keeps the colon", names: ["Site 0"],
                  business: "Acme Ltd", lastFetch: "Wed May 6 14:05:09 2020",
                  updated: "Last updated: Wed May 6 14:05:" },
                { tag: "markup in the business name shows as text", names: ["Site 0", "Site 1"],
                  business: "<i>Acme</i>", lastFetch: "", updated: "Last updated: ?" }
            ]
        }
        function test_opening(data) {
            seed(data.names, data.business, data.lastFetch)
            open()
            compare(item("businessHeader").text,
                    "Delivery Addresses for  " + account + " : \n" + data.business)
            compare(item("businessHeader").textFormat, Text.PlainText)
            compare(item("lastpdated_lbl").text, data.updated)
            compare(item("businessList").count, data.names.length)
            for (var i = 0; i < data.names.length; ++i) {
                compare(rowItem(i, "rowDeliveryName").text, data.names[i])
                compare(rowItem(i, "rowName").text, data.business)
                compare(rowItem(i, "rowName").textFormat, Text.PlainText)
                compare(rowItem(i, "rowAddress").text, i + " Road\nTown")
                compare(rowItem(i, "rowLocation").text, "Location ID L" + i)
            }
            // Stored addresses are shown as they are: no fetch ran.
            wait(50)
            compare(root.inside, null)
            compare(businessManager.error, "")
            verify(!popup().visible)

            mouseClick(item("businessFormBack"))
            compare(root.finishedCount > 0, true)
            compare(formLoader.item, null)
        }

        function test_fetchOnOpening() {
            seed([], "", "")
            open()
            // It runs once the page shows, and the page waits for it.
            tryVerify(function() { return root.inside !== null })
            compare(root.inside.popupOpen, true)
            compare(root.inside.popupText, "Fetching delivery addresses...")
            compare(root.inside.black, true)
            compare(root.inside.back, false)
            compare(root.inside.refresh, false)

            verify(businessManager.error !== "")
            tryCompare(popup(), "opened", true)
            compare(item("businessInfoText").text, businessManager.error)
            verify(Qt.colorEqual(popup().colour, "red"))
            compare(item("businessList").count, 0)
            compare(item("lastpdated_lbl").text, "Last updated: ")
            verify(item("businessFormBack").enabled)
            verify(item("businessRefresh").enabled)
        }

        function test_failingRefresh() {
            seed(["Site 0", "Site 1"], "Acme Ltd", "")
            open()
            mouseClick(item("businessRefresh"))
            compare(item("businessConfirmQuestion").text, "Update with addresses stored at Quillane?")
            confirmYes()

            verify(root.inside !== null, "no fetch ran")
            compare(root.inside.popupText, "Fetching delivery addresses...")
            compare(root.inside.black, true)
            compare(root.inside.back, false)
            compare(root.inside.refresh, false)
            compare(root.inside.rowButtons, [false, false, false, false])

            // The list stays as it was and the failure shows in red beside the button.
            compare(item("businessList").count, 2)
            compare(businessManager.delAddressList, ["Site 0", "Site 1"])
            tryCompare(popup(), "opened", true)
            compare(popup().parent, item("businessRefresh"))
            compare(item("businessInfoText").text, businessManager.error)
            verify(businessManager.error !== "")
            verify(Qt.colorEqual(popup().colour, "red"))
            compare(snapshot().rowButtons, [true, true, true, true])
            verify(item("businessFormBack").enabled)
        }

        function test_remove_data() {
            return [
                { tag: "one address cannot be removed", names: ["Site 0"], business: "Acme Ltd",
                  answer: "" },
                { tag: "markup in the name is escaped, Yes removes", names: ["Site 0", "Site 1"],
                  business: "<i>Acme</i>", answer: "yes",
                  shown: "&lt;i&gt;Acme&lt;/i&gt;" },
                { tag: "ampersand and quote escaped, No keeps", names: ["Site 0", "Site 1"],
                  business: "A & \"B\"", answer: "no", shown: "A &amp; &quot;B&quot;" }
            ]
        }
        function test_remove(data) {
            seed(data.names, data.business, "")
            open()
            var remove = rowItem(0, "rowRemove")
            var dialog = item("businessConfirm")
            if (data.answer === "") {
                verify(!remove.enabled)
                compare(remove.opacity, 0.3)
                mouseClick(remove)
                wait(50)
                verify(!dialog.visible)
                compare(businessManager.delAddressList, data.names)
                return
            }
            verify(remove.enabled)
            compare(remove.opacity, 1)
            mouseClick(rowItem(1, "rowRemove"))
            tryCompare(dialog, "opened", true)
            compare(dialog.parent, item("businessList"))
            compare(item("businessConfirmQuestion").text, question.arg(data.shown))
            if (data.answer === "yes") {
                confirmYes()
                compare(item("businessList").count, 1)
                compare(businessManager.delAddressList, ["Site 0"])
                // One left: it cannot go too.
                verify(!rowItem(0, "rowRemove").enabled)
            } else {
                mouseClick(dialog.standardButton(Dialog.No))
                tryCompare(dialog, "visible", false)
                compare(businessManager.delAddressList, data.names)
            }
            verify(!popup().visible)
        }

        function test_edit_data() {
            return [
                { tag: "save renames", typed: "Front shop", action: "save",
                  names: ["Front shop", "Site 1"] },
                { tag: "blanks are refused, the dialog stays", typed: "   ", action: "save",
                  names: ["Site 0", "Site 1"],
                  error: "You must enter a valid delivery address name" },
                { tag: "cancel stores nothing", typed: "Front shop", action: "cancel",
                  names: ["Site 0", "Site 1"] },
                { tag: "empty field cannot be saved", typed: "", action: "",
                  names: ["Site 0", "Site 1"] }
            ]
        }
        function test_edit(data) {
            seed(["Site 0", "Site 1"], "Acme Ltd", "")
            open()
            var dialog = openEditor(0)
            var field = item("deliveryName_e", dialog)
            compare(dialog.title, "Edit Delivery Address Name")
            compare(field.text, "Site 0")
            compare(field.activeFocus, !platform.touchScreen)

            field.text = data.typed
            var save = item("businessEditSave", dialog)
            compare(save.enabled, data.typed !== "")
            if (data.action === "save")
                mouseClick(save)
            else if (data.action === "cancel")
                mouseClick(item("businessEditCancel", dialog))

            if (data.error !== undefined) {
                tryCompare(popup(), "opened", true)
                compare(item("businessInfoText").text, data.error)
                compare(popup().parent, dialog.header)
                verify(dialog.visible)
            } else if (data.action !== "") {
                tryCompare(dialog, "visible", false)
            }
            compare(businessManager.delAddressList, data.names)
            compare(rowItem(0, "rowDeliveryName").text, data.names[0])
            if (data.action === "save" && data.error === undefined)
                compare(iniSettings.value(account + "_m/Site 0", ""), "Front shop")
        }
    }
}
