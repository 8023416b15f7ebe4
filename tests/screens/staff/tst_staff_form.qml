import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15

Item {
    id: root
    width: 1024
    height: 700

    Component {
        id: hostComponent
        StaffHost {}
    }

    TestCase {
        id: testCase
        name: "StaffForm"
        when: windowShown

        property var host: null
        property string day: ""

        function init() {
            staffTest.setDraws([])
            staffTest.useCloud("working")
            day = staffTest.today()
            staffTest.seed({ "1": "Admin:Administrator::",
                             "2": "FT:Fitter Three:B2000:" + day,
                             "3": "<img src=x>:x::",
                             "4": "Broken:three parts" })
            host = createTemporaryObject(hostComponent, root)
            verify(host && host.page, "the page loads")
            tryCompare(list(), "count", 3)
        }

        function initTestCase() {
            warningWatch.arm()
        }

        function cleanup() {
            var warnings = warningWatch.take()
            compare(warnings.length, 0, warnings.join("\n"))
        }

        function list() { return findChild(host, "staffList") }
        function row(i) {
            var l = list()
            tryVerify(function() { return findChild(l, "staffRow" + i) !== null }, 2000, "row " + i)
            return findChild(l, "staffRow" + i)
        }
        function inRow(i, name) {
            var item = findChild(row(i), name)
            verify(item, name + " in row " + i)
            return item
        }
        function item(name) {
            var found = findChild(host, name)
            verify(found, name)
            return found
        }
        function typeText(text) {
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
        }
        function openEditor(i) {
            mouseClick(inRow(i, "editButton"))
            var dlg = item("staffEditDlg")
            tryCompare(dlg, "opened", true)
            return dlg
        }
        function openAdder() {
            mouseClick(item("addSurveyorButton"))
            var dlg = item("staffEditDlg")
            tryCompare(dlg, "opened", true)
            return dlg
        }

        function test_firstRowShowsNamesOnly_data() {
            return [
                { tag: "administrator", row: 0, shown: false },
                { tag: "surveyor", row: 1, shown: true },
            ]
        }
        function test_firstRowShowsNamesOnly(data) {
            for (var name of ["removeButton", "editButton", "newCodeButton", "codeField"])
                compare(inRow(data.row, name).visible, data.shown, name)
            verify(inRow(data.row, "shortNameLabel").visible)
        }

        function test_storedMarkupShowsLiterally() {
            var label = inRow(2, "shortNameLabel")
            compare(label.text, "<img src=x>")
            compare(label.textFormat, Text.PlainText)
        }

        function test_expired_data() {
            return [
                { tag: "the day after", row: 1, ahead: 1, visible: true, text: "Expired" },
                { tag: "the same day", row: 1, ahead: 0, visible: true, text: "" },
                { tag: "no code", row: 2, ahead: 5, visible: false, text: "" },
            ]
        }
        function test_expired(data) {
            host.page.julian = Number(day) + data.ahead
            var label = inRow(data.row, "expiredLabel")
            compare(label.visible, data.visible)
            if (data.visible)
                compare(label.text, data.text)
        }

        function test_saveFollowsChanges() {
            var dlg = openEditor(1)
            var save = item("staffSaveButton")
            var field = item("fullNameField")
            compare(field.text, "Fitter Three")
            verify(!item("userIdField").enabled, "the short name is not edited here")
            verify(!save.enabled)
            field.forceActiveFocus()
            keyClick(Qt.Key_X)
            verify(save.enabled)
            keyClick(Qt.Key_Backspace)
            verify(save.enabled)
            keyClick(Qt.Key_Return)
            verify(!save.enabled, "an unchanged name finishes unmodified")
            keyClick(Qt.Key_Y)
            keyClick(Qt.Key_Return)
            verify(save.enabled)
            mouseClick(save)
            tryCompare(dlg, "visible", false)
            compare(staffTest.stored("2"), "FT:Fitter Threey:B2000:" + day)
            compare(inRow(1, "fullNameLabel").text, "Fitter Threey")
        }

        function test_refusalShowsTheError_data() {
            return [
                { tag: "duplicate", typed: "ft", error: "The short name ft already exists" },
                { tag: "separator", typed: "a:b",
                  error: "The short name may only contain letters, digits, blanks, - and _" },
            ]
        }
        function test_refusalShowsTheError(data) {
            var dlg = openAdder()
            item("userIdField").forceActiveFocus()
            typeText(data.typed)
            mouseClick(item("staffSaveButton"))
            var popup = item("staffInfoPopup")
            tryCompare(popup, "opened", true)
            compare(popup.parent, dlg.header)
            compare(item("staffInfoText").text, data.error)
            verify(dlg.opened, "the dialog stays")
            compare(list().count, 3)
            compare(host.manager.error, data.error)
        }

        function test_addedSurveyorAppears() {
            var dlg = openAdder()
            item("userIdField").forceActiveFocus()
            typeText("KL")
            item("fullNameField").forceActiveFocus()
            typeText("Kay Lee")
            mouseClick(item("staffSaveButton"))
            tryCompare(dlg, "visible", false)
            tryCompare(list(), "count", 4)
            compare(inRow(3, "shortNameLabel").text, "KL")
            // Its first code was issued with it.
            verify(/^KL:Kay Lee:[A-Z][0-9]{4}:[0-9]+$/.test(staffTest.stored("4")),
                   staffTest.stored("4"))
        }

        function test_focus() {
            openAdder()
            compare(item("userIdField").activeFocus, !platform.touchScreen)
        }

        function test_removeQuestionEscapesTheName() {
            mouseClick(inRow(2, "removeButton"))
            var conf = item("removeItemConf")
            tryCompare(conf, "opened", true)
            compare(item("staffConfirmQuestion").text,
                    "Remove  <b>&lt;img src=x&gt;</b><p>This user will no longer have access to Varlo Shutters")
            compare(conf.itemName, "2")
            compare(conf.itemName2, "3")
            conf.accept()
            tryCompare(list(), "count", 2)
            compare(staffTest.stored("3"), "")
            compare(host.manager.staffList, ["Admin", "FT"])
        }

        function test_codeReply_data() {
            return [
                { tag: "issued", cloud: "working", failed: false },
                { tag: "upload fails", cloud: "missingCodes", failed: true },
            ]
        }
        function test_codeReply(data) {
            if (staffTest.peersMissing() !== "")
                skip(staffTest.peersMissing())
            verify(staffTest.useCloud(data.cloud))
            // Earlier runs against the same peer keep their codes live: several to draw from.
            staffTest.setDraws(["Q5001", "Q5002", "Q5003", "Q5004", "Q5005", "Q5006"])
            var back = item("staffBackButton")
            var block = row(1)
            var during = []
            host.manager.getStaffItem(1).accessCodeChanged.connect(function(code) {
                during.push({ code: code, back: back.enabled, block: block.enabled })
            })
            mouseClick(inRow(1, "newCodeButton"))
            var popup = item("staffInfoPopup")
            tryCompare(popup, "opened", true)
            var text = item("staffInfoText")
            var code = inRow(1, "codeField")
            verify(during.length > 0, "the code showed during the call")
            compare(during[0].back, false, "Back is disabled during the call")
            compare(during[0].block, false, "the member's block is disabled during the call")
            verify(back.enabled)
            verify(block.enabled)
            compare(popup.parent, block)
            compare(popup.y, block.height - 80)
            if (data.failed) {
                verify(text.text.indexOf("Failed to send access code:\n") === 0, text.text)
                compare(String(text.color), "#ff0000")
                compare(text.textFormat, Text.PlainText)
                compare(code.text, "B2000", "a failed upload keeps the previous code")
                compare(staffTest.stored("2"), "FT:Fitter Three:B2000:" + day)
                return
            }
            verify(/^Q500[1-6]$/.test(code.text), code.text)
            compare(text.text, "Access code <b>" + code.text + "</b> will allow <b>FT</b><br> to use "
                    + "Varlo Shutters as a Surveyor.<br>This code expires after one day.<p>")
            compare(String(text.color), "#000000")
            compare(text.textFormat, Text.RichText)
            compare(staffTest.stored("2"), "FT:Fitter Three:" + code.text + ":" + day)

            // A later error keeps the colour of the last message.
            popup.close()
            var dlg = openAdder()
            item("userIdField").forceActiveFocus()
            typeText("ft")
            mouseClick(item("staffSaveButton"))
            tryCompare(popup, "opened", true)
            compare(text.text, "The short name ft already exists")
            compare(String(text.color), "#000000")
            compare(text.textFormat, Text.PlainText)
        }

        function test_backStoresAndLeaves() {
            var spy = createTemporaryObject(signalSpyComponent, testCase,
                                            { target: host.page, signalName: "finished" })
            staffTest.seed({})
            mouseClick(item("staffBackButton"))
            compare(spy.count, 1)
            compare(staffTest.stored("1"), "Admin:Administrator::")
            compare(staffTest.stored("2"), "FT:Fitter Three:B2000:" + day)
        }
    }

    Component {
        id: signalSpyComponent
        SignalSpy {}
    }
}
