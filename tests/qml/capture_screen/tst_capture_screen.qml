import QtQuick 2.15
import QtTest 1.15
import ".."
import "../captureutil.js" as U

// The capture screen on the real order, read back from the autosaved file after each action.
CaptureHost {
    id: host

    readonly property string orderID: "240601-1CP-1"

    TestCase {
        id: tc
        name: "CaptureScreen"
        when: windowShown

        function init() {
            host.loaded = false
            staticSettings.setValue("panelWidthChk_b", true)
            verify(testFiles.loadFixture(host.orderID), "fixture order loaded")
            host.loaded = true
            tryVerify(function() { return host.screen !== null })
            compare(host.screen.isPopulating, false)
            waitForRendering(host.screen)
        }
        function initTestCase() {
            // The fixture catalogue has no Snugra tables for these two groups.
            warningWatch.arm(["Snugra Shutter/Extras/Astragal No such file or directory",
                              "Snugra Shutter/Extras/Louvre Size No such file or directory"])
        }
        function cleanup() {
            host.loaded = false
            compare(warningWatch.take(), [], "no warnings")
        }

        function ctl(name) {
            var c = U.find(host.screen, name)
            verify(c, name)
            return c
        }
        function choose(comboName, text) {
            var combo = ctl(comboName)
            var row = combo.find(text)
            verify(row >= 0, text + " in " + comboName)
            combo.currentIndex = row
            combo.activated(row)
        }
        function click(boxName, checked) {
            var box = ctl(boxName)
            box.checked = checked
            box.clicked()
        }
        function type(fieldName, text) {
            var field = ctl(fieldName)
            field.forceActiveFocus()
            field.cursorPosition = field.text.length
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
        }
        function tile(kind, row) {
            var name = kind + "Tile" + row
            tryVerify(function() { return U.find(host.screen, name) !== null }, 1000, name)
            mouseClick(U.find(host.screen, name))
        }
        // The item at a row of the fixture as the file now holds it.
        function saved(row) {
            return testFiles.saved(host.orderID).items[row]
        }
        function showItem(roomRow, itemRow) {
            if (roomRow !== ctl("roomList").currentIndex)
                tile("room", roomRow)
            if (itemRow !== ctl("itemList").currentIndex)
                tile("item", itemRow)
            compare(ctl("roomList").currentIndex, roomRow)
            compare(ctl("itemList").currentIndex, itemRow)
        }

        function test_widthDigitThenLeaving() {
            showItem(1, 0)  // Kitchen #1, 800 wide
            type("widthField", "5")
            compare(ctl("widthField").text, "8005")
            host.leave()
            compare(saved(2).width, 8005)
        }

        function test_handleTypes_data() {
            return [
                // The window item: centre rebate, two satin chrome handles, a 5mm packer, and
                // a panel configuration of the other line, which stays.
                { tag: "door handle", item: 0, type: "Door Handle", hrail: "650",
                  data: { "HRailPosition": "650", "Handle_Rebate_Position": "Centre",
                          "PanelConfig": "LR" },
                  gone: ["Handle Colour", "Handle Packer"], kept: { "Glass Depth": "24mm|" } },
                // The door item: H-rail 700 and an old rebate position.
                { tag: "no handle", item: 1, type: "No Handle", hrail: "",
                  data: {}, gone: ["Door Handle Colour", "Handle Location", "Handle Colour"],
                  kept: { "Handle Type": "No Handle|" } },
                { tag: "window handle centre", item: 1, type: "Window Handle", central: true,
                  data: { "Handle_Rebate_Position": "Centre" }, gone: ["Door Handle Colour"],
                  kept: { "Handle Location": "Right|" } }
            ]
        }
        function test_handleTypes(data) {
            showItem(3, data.item)
            choose("handleTypeCombo", data.type)
            if (data.hrail)
                type("hRailField", data.hrail)
            if (data.central)
                click("centralBox", true)
            var item = saved(5 + data.item)
            compare(U.canonical(item.data || {}), U.canonical(data.data))
            var opts = U.options(item)
            for (var i = 0; i < data.gone.length; ++i)
                verify(opts[data.gone[i]] === undefined, data.gone[i] + " emptied")
            for (var g in data.kept)
                compare(opts[g], data.kept[g])
            if (data.type === "No Handle") {
                compare(ctl("handleColourSpin").value, 1)
                compare(ctl("doorColourSpin").value, 1)
                compare(ctl("packerSpin").value, 1)
            }
        }

        function test_rearCoversUntickedWaitsForTheNextSave() {
            showItem(0, 0)
            click("rearCoverBox", false)
            compare(U.options(saved(0))["RearCovers"], "RearCovers|")
            type("heightField", "0")
            compare(U.options(saved(0))["RearCovers"], undefined)
        }

        function test_allSidesBuildOutClearsRearCovers() {
            showItem(0, 0)
            verify(ctl("rearCoverBox").checked)
            choose("buildOutCombo", "All Sides 25mm")
            compare(ctl("rearCoverBox").checked, false)
            compare(host.screen.customBo, "")
            type("widthField", "0")
            var item = saved(0)
            compare(U.options(item)["RearCovers"], undefined)
            compare(U.options(item)["Build Out"], "All Sides 25mm|")
            verify(item.data.CustomBuildout === undefined, "custom build-out gone")
        }

        function test_transomStyleEmptiesThePanels() {
            showItem(2, 0)  // Hall: Full Height, LRTLR
            choose("shutterStyleCombo", "Tier on Tier with Transom")
            var item = saved(4)
            compare(item.data.PanelConfig, "")
            verify(item.data.TPost1 === undefined, "T-post gone")
            compare(U.options(item)["TierPremium"], "10pcnt|")
            compare(U.options(item)["TPosts"], undefined)
            verify(ctl("transomField").visible)
        }

        function test_panelConfiguration_data() {
            return [
                { tag: "typed lower case", typed: "lrtlr", stored: "LRTLR", tposts: 1, count: " Panels: 4" },
                { tag: "leading T", typed: "tlr", stored: "LR", tposts: 0, count: " Panels: 2" }
            ]
        }
        function test_panelConfiguration(data) {
            showItem(1, 1)  // Kitchen #2 is a cafe item: use the Full Height one instead
            choose("shutterStyleCombo", "Full Height")
            ctl("panelConfigField").text = ""
            type("panelConfigField", data.typed)
            compare(ctl("panelConfigField").text, data.stored)
            compare(host.screen.numTPosts, data.tposts)
            compare(ctl("panelCountLabel").text, data.count)
            verify(ctl("panelConfigField").activeFocus, "the field keeps the focus")
            compare(saved(3).data.PanelConfig, data.stored)
        }

        function test_flatPackByWidth() {
            showItem(1, 0)  // 800 × 1500
            ctl("widthField").text = ""
            ctl("heightField").text = "2000"
            type("widthField", "1800")
            verify(ctl("flatPackRadio").checked)
            verify(ctl("flatPackRadio").enabled && ctl("preAssembledRadio").enabled)
            compare(ctl("areaLabel").text, "3.60sqm")
            compare(saved(2).data.Flatpack, true)
        }

        function test_customBuildout() {
            showItem(2, 0)
            choose("buildOutCombo", "Custom")
            var dialog = ctl("buildoutDialog")
            tryVerify(function() { return dialog.opened })
            ctl("leftBoCombo").currentIndex = 2
            ctl("bottomBoCombo").currentIndex = 1
            dialog.accept()
            compare(saved(4).data.CustomBuildout, "L:25mm R:  T:  B:12mm")
            // Item processing counts the sides with a build-out.
            compare(U.options(saved(4))["Build Out"], "Custom|2")
            // Reopening shows the sides chosen; OK stores the same text.
            tryVerify(function() { return !dialog.visible })
            choose("buildOutCombo", "Custom")
            tryVerify(function() { return dialog.opened })
            compare(ctl("leftBoCombo").currentIndex, 2)
            compare(ctl("rightBoCombo").currentIndex, 0)
            compare(ctl("bottomBoCombo").currentIndex, 1)
            dialog.accept()
            compare(saved(4).data.CustomBuildout, "L:25mm R:  T:  B:12mm")
        }

        function test_newRoom_data() {
            return [
                { tag: "new name", pick: "add...", name: "Den", added: "Den" },
                { tag: "blanks around", pick: "add...", name: "  Den ", added: "Den" },
                { tag: "empty name", pick: "add...", name: "", added: "" },
                { tag: "the current room", pick: "Lounge", name: "", added: "" }
            ]
        }
        function test_newRoom(data) {
            var before = testFiles.saved(host.orderID).items.length
            mouseClick(ctl("newRoomButton"))
            var dialog = ctl("roomDialog")
            tryVerify(function() { return dialog.opened })
            var combo = U.find(dialog.contentItem, "roomCombo") || dialog.contentItem
            combo.currentIndex = combo.find(data.pick)
            dialog.accept()
            if (data.pick === "add...") {
                var named = ctl("newRoomDialog")
                tryVerify(function() { return named.opened })
                compare(named.title, "New Room")
                named.newtext = data.name
                named.accept()
            }
            var rooms = roomNamesCBModel.comboList
            var items = testFiles.saved(host.orderID).items
            if (data.added === "") {
                compare(items.length, before)
                compare(rooms.indexOf("Den"), -1)
                compare(host.screen.room, "Lounge")
                return
            }
            compare(rooms.indexOf(data.added), rooms.length - 2, "before add...")
            compare(rooms[rooms.length - 1], "add...")
            compare(host.screen.room, data.added)
            compare(roomItemsModel.count, 1)
            compare(items.length, before + 1)
            compare(items[items.length - 1].room, data.added)
            compare(ctl("titleLabel").text, data.added + " #1")
        }

        function test_renameRoom_data() {
            return [
                { tag: "empty", name: "", room: "Lounge" },
                { tag: "blanks", name: "   ", room: "Lounge" },
                { tag: "unchanged", name: "Lounge", room: "Lounge" },
                { tag: "new name", name: " Snug ", room: "Snug" }
            ]
        }
        function test_renameRoom(data) {
            mouseClick(ctl("editRoomButton"))
            var dialog = ctl("editRoomDialog")
            tryVerify(function() { return dialog.opened })
            compare(dialog.newtext, "Lounge")
            dialog.newtext = data.name
            dialog.accept()
            compare(host.screen.room, data.room)
            compare(ctl("titleLabel").text, data.room + " #1")
            host.leave()
            var items = testFiles.saved(host.orderID).items
            compare(items[0].room, data.room)
            compare(items[1].room, data.room)
        }

        // The panels' help is laid out only while shown, and then shows the item as it is now.
        function test_panelsHelpShowsTheCurrentPanels() {
            showItem(1, 0)
            var help = ctl("panelsDescHelp")
            var tip = null
            for (var i = 0; i < help.data.length; ++i) {
                if (help.data[i].objectName === "helpTip")
                    tip = help.data[i]
            }
            verify(tip, "helpTip")
            var blind = host.screen.blind
            for (var digit = 1; digit <= 2; ++digit) {
                type("widthField", String(digit))
                verify(blind.panelsDesc.trim() !== "", "panels described")
                tip.visible = true
                tryCompare(tip, "opened", true)
                compare(tip.contentItem.text, blind.panelsDesc.trim())
                tip.visible = false
                tryCompare(tip, "visible", false)
            }
        }

        function test_panelWidthCheck() {
            var sw = ctl("panelWidthSwitch")
            sw.checked = false
            sw.toggled()
            compare(String(staticSettings.value("panelWidthChk_b")), "false")
            host.leave()
            host.loaded = true
            tryVerify(function() { return host.screen !== null })
            verify(ctl("panelWidthSwitch").checked)
            compare(String(staticSettings.value("panelWidthChk_b")), "true")
        }

        function test_removeAsksWithTheTitle() {
            showItem(1, 1)
            mouseClick(ctl("removeButton"))
            var dialog = ctl("removeDialog")
            tryVerify(function() { return dialog.opened })
            compare(dialog.question, "Do you really want to remove Kitchen #2?")
            dialog.accept()
            compare(ctl("itemList").currentIndex, 0)
            compare(ctl("titleLabel").text, "Kitchen #1")
            compare(testFiles.saved(host.orderID).items.length, 6)
        }

        // Without a current item the fields have nowhere to go: they are disabled, the price of
        // the item shown before is not shown, and keys typed there change nothing.
        function test_noCurrentItem_data() {
            var one = [ { "room": "Den", "width": 900, "drop": 1000, "product": "Varlo Shutters",
                          "supplier": "Quillane", "range": "Hardwood", "color": "Painted",
                          "options": [ { "group": "Shutter Style", "description": "Full Height" } ] } ]
            return [
                { tag: "new order, room dialog cancelled", items: [], way: "cancel" },
                { tag: "new order, click outside the room dialog", items: [], way: "outside" },
                { tag: "last item removed", items: one, way: "remove" }
            ]
        }
        function test_noCurrentItem(data) {
            var id = "240601-1CP-8"
            host.loaded = false
            verify(_myOrder.blindprice !== "", "an item was priced before")
            verify(testFiles.writeOrder(id, { "orderID": id, "items": data.items }))
            verify(_myOrder.loadOrder(id, 2, false))
            host.loaded = true
            tryVerify(function() { return host.screen !== null })
            if (data.way === "remove") {
                verify(_myOrder.blindprice !== "")
                mouseClick(ctl("removeButton"))
                tryVerify(function() { return ctl("removeDialog").opened })
                ctl("removeDialog").accept()
            } else {
                var dialog = ctl("roomDialog")
                tryVerify(function() { return dialog.opened })
                if (data.way === "cancel")
                    dialog.reject()
                else
                    mouseClick(host, 5, host.height - 5)
                tryVerify(function() { return !dialog.visible })
            }
            compare(ctl("priceField").text, "")
            compare(ctl("totalField").text, "")
            verify(!ctl("totalField").visible, "no total row")
            verify(ctl("noRoomHint").visible, "the hint shows")
            compare(ctl("noRoomHint").text, "Add a room to start.")
            verify(!ctl("widthField").enabled, "fields disabled")
            verify(!ctl("calcButton").enabled, "calculator disabled")

            // Leaving writes the order in any case; only its save time may differ.
            _myOrder.changed = true
            _myOrder.saveOrder()
            var before = testFiles.saved(id)
            compare(before.items, undefined, "no items")
            type("widthField", "5")
            mouseClick(ctl("newShutterButton"))
            type("heightField", "7")
            compare(ctl("widthField").text, "")
            compare(ctl("heightField").text, "")
            host.leave()
            var after = testFiles.saved(id)
            delete before.date
            delete after.date
            compare(U.canonical(after), U.canonical(before), "the order file is unchanged")
        }

        // Another program's file: markup, junk panels, text and oversized measures.
        function test_hostileOrder() {
            host.loaded = false
            var order = {
                "orderID": "240601-1CP-9",
                "items": [ {
                    "room": "<b>Den</b>", "width": 123456, "drop": 900,
                    "product": "Varlo Shutters", "supplier": "Quillane", "range": "Hardwood",
                    "color": "Painted",
                    "data": { "PanelConfig": "x<i>lr</i>TT99", "TPost1": "abc", "TPost2": "99999",
                              "TiltBarSplit1": "1e3", "Extra": "kept", "bayWindow": false },
                    "options": [ { "group": "Colour", "description": "<b>Red</b>" },
                                 { "group": "Shutter Style", "description": "Full Height" } ]
                } ]
            }
            verify(testFiles.writeOrder("240601-1CP-9", order))
            verify(_myOrder.loadOrder("240601-1CP-9", 2, false))
            host.loaded = true
            tryVerify(function() { return host.screen !== null })
            compare(ctl("titleLabel").text, "<b>Den</b> #1")
            compare(ctl("titleLabel").textFormat, Text.PlainText)
            compare(ctl("colourCombo").currentText, "<b>Red</b>")
            compare(ctl("panelConfigField").text, "LR")
            compare(ctl("widthField").text, "1234")
            compare(ctl("tpostField1").text, "")
            compare(ctl("split1Field").text, "")
            type("heightField", "5")
            var item = testFiles.saved("240601-1CP-9").items[0]
            compare(item.width, 1234)
            compare(item.drop, 9005)
            // 1234 × 9005 is flat-packed.
            compare(U.canonical(item.data), U.canonical({ "PanelConfig": "LR", "Extra": "kept",
                                                          "bayWindow": false, "Flatpack": true }))
            compare(U.options(item)["Colour"], "<b>Red</b>|")
        }
    }
}
