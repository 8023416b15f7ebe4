import QtQuick 2.15
import QtTest 1.15
import "../host"

// The real completion screen and delivery-address dialog on the real order and stores.
ScreenHost {
    id: host
    source: "qrc:/qml/CompleteVLO.qml"

    TestCase {
        name: "Completion"
        when: windowShown

        readonly property string orderID: "260101-CMP-1"
        readonly property var settingKeys: ["controller", "list1_sl", "stilesOnlyOpt_b",
            "userName_s", "userID_s", "xfer", "users", "uidList", "optlst_s"]
        // Joins to 69 and to 94 characters with the paragraph markup.
        readonly property var shortAddress: ({ da_name: "Bob", da_postcode: "W1 1AA",
            da_phone: "07123456789", da_country: "GBR" })
        readonly property var longAddress: ({ da_name: "Bob", da_street: "High Street",
            da_city: "London", da_postcode: "W1 1AA", da_phone: "07123456789",
            da_country: "GBR" })

        function order(extra) {
            var o = {
                confirm: true,
                manOrderID: "Ref 7",
                items: [ { room: "Lounge", width: 1000, drop: 1200, product: "Varlo Classic",
                           item_price: "300.00" } ],
                props: { AccountName: "Alpha Ltd" }
            }
            for (var key in extra)
                o[key] = extra[key]
            return o
        }
        function withProps(props) {
            var o = order({})
            for (var key in props)
                o.props[key] = props[key]
            return o
        }

        function setBusinesses(names) {
            iniSettings.remove("busNames")
            iniSettings.remove("buslist")
            var accounts = ["C111111", "C222222"]
            for (var i = 0; i < names.length; ++i)
                iniSettings.setValue("busNames/" + accounts[i], names[i])
            iniSettings.setValue("buslist/C111111", ["Main Yard", "Depot"])
            iniSettings.setValue("buslist/C222222", ["North", "<img src=x>"])
        }

        function load(o, settings) {
            var s = { list1_sl: "Collect,Deliver", userName_s: "Admin", userID_s: "ADM" }
            for (var key in settings)
                s[key] = settings[key]
            for (var k in s) {
                if (s[k] === undefined)
                    staticSettings.remove(k)
                else
                    staticSettings.setValue(k, s[k])
            }
            verify(testFiles.placeOrder("", orderID, o))
            verify(_myOrder.loadOrder(orderID, 2, false))
            var screen = host.open()
            verify(screen !== null)
            waitForRendering(host)
            return screen
        }

        function item(name) {
            var found = findChild(host.screen, name)
            verify(found !== null, "no control " + name)
            return found
        }
        function choose(comboName, text) {
            var combo = item(comboName)
            var at = combo.find(text)
            verify(at >= 0, text + " not in " + comboName)
            combo.currentIndex = at
            combo.activated(at)
        }
        function props() {
            return testFiles.readOrder(orderID).props
        }

        // Opens the dialog from the box, as a user does.
        function openDialog() {
            choose("optionCombo", "Deliver")
            var box = item("dropBox")
            if (box.checked)
                mouseClick(item("editAddressButton"))
            else
                mouseClick(box)
            var dialog = host.screen.addressDialog
            verify(dialog !== null)
            tryCompare(dialog, "opened", true)
            return dialog
        }
        function fillDialog(dialog, fields) {
            var names = { da_name: "daName", da_streetnum: "daStreetNum", da_street: "daStreet",
                          da_buildcomp: "daBuildComp", da_city: "daCity",
                          da_postcode: "daPostcode", da_phone: "daPhone" }
            for (var key in names)
                findChild(dialog, names[key]).text = fields[key] === undefined ? "" : fields[key]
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
            host.loaded = false
            _myOrder.clear()
            testFiles.makeFolder("post")
            testFiles.makeFolder("xfer")
            testFiles.makeFile(orderID)
            testFiles.clearOrders()
            for (var i = 0; i < settingKeys.length; ++i)
                staticSettings.remove(settingKeys[i])
            iniSettings.remove("staff")
            iniSettings.setValue("staff/S1", "S1:Sue")
            iniSettings.setValue("staff/S2", "S2:Tom")
            setBusinesses(["Alpha Ltd"])
        }

        function cleanup() {
            var dialog = host.screen ? host.screen.addressDialog : null
            if (dialog)
                dialog.close()
            host.loaded = false
            _myOrder.clear()
            testFiles.makeFolder("post")
            testFiles.makeFolder("xfer")
            checkWarnings()
        }

        // ---- opening

        function test_blockingMessage_data() {
            var warned = [ { room: "Lounge", width: 1000, drop: 1200, product: "Varlo Classic",
                             warnings: ["Too wide"] } ]
            return [
                { tag: "quote", order: { confirm: false },
                  text: "You cannot send a quote to Quillane" },
                { tag: "quote before warnings", order: { confirm: false, items: warned },
                  text: "You cannot send a quote to Quillane" },
                { tag: "warnings", order: { items: warned },
                  text: "You must correct errors before sending the order" },
                { tag: "warnings before the reference", order: { items: warned, manOrderID: "R" },
                  text: "You must correct errors before sending the order" },
                { tag: "short reference", order: { manOrderID: "R1" },
                  text: "You must enter an Order Ref on the Order screen" },
                { tag: "ready", order: {}, text: "" }
            ]
        }
        function test_blockingMessage(data) {
            load(order(data.order), {})
            var message = item("blockingMessage")
            compare(message.text, data.text)
            compare(message.visible, data.text !== "")
            compare(item("sendChoice").enabled, data.text === "")
            compare(item("sendChoice").visible, true)
            compare(item("copyChoice").enabled, true)
            compare(item("saveChoice").enabled, true)
        }

        function test_surveyorHasNoSendChoice() {
            load(order({ confirm: false }), { controller: false })
            compare(item("sendChoice").visible, false)
            compare(item("blockingMessage").visible, false)
            compare(item("blockingMessage").text, "")
        }

        function test_deliveryOption_data() {
            return [
                { tag: "collect", option: "Collect", list: "Collect,collect,Deliver",
                  list1sel: "Collect", delAddr: undefined, daUsed: false },
                { tag: "lower-case collect is no collection", option: "collect",
                  list: "Collect,collect,Deliver", list1sel: "collect", delAddr: "Depot",
                  daUsed: true },
                { tag: "deliver keeps the address", option: "Deliver", list: ["Collect", "Deliver"],
                  list1sel: "Deliver", delAddr: "Depot", daUsed: true }
            ]
        }
        function test_deliveryOption(data) {
            var o = withProps(longAddress)
            o.props.da_used = true
            o.props.delAddr = "Depot"
            o.props.list1sel_s = "Deliver"
            load(o, { list1_sl: data.list })
            compare(item("dropBox").checked, true)
            choose("optionCombo", data.option)
            compare(item("addressCombo").visible, data.option === "Deliver")
            host.leave()
            var p = props()
            compare(p.list1sel_s, data.list1sel)
            compare(p.delAddr, data.delAddr)
            compare(p.da_used === true, data.daUsed)
        }

        function test_deliveryOptionList_data() {
            return [
                { tag: "text", list: "Collect,Deliver", count: 3 },
                { tag: "list", list: ["Collect", "Deliver"], count: 3 },
                { tag: "unset", list: undefined, count: 0 }
            ]
        }
        function test_deliveryOptionList(data) {
            load(withProps({ list1sel_s: "Deliver" }), { list1_sl: data.list })
            var combo = item("optionCombo")
            compare(combo.count, data.count)
            if (data.count > 0) {
                compare(combo.textAt(0), "")
                compare(combo.currentText, "Deliver")
                compare(item("addressCombo").currentText, "Main Yard")
            }
            mouseClick(item("sendChoice"))
            compare(host.screen.choice, 0)
            compare(item("okButton").enabled, data.count > 0)
        }

        function test_stilesOnly_data() {
            return [
                { tag: "stiles only", entry: "Stiles Only", stiles: true },
                { tag: "complete", entry: "Complete", stiles: false }
            ]
        }
        function test_stilesOnly(data) {
            load(order({}), { stilesOnlyOpt_b: true })
            var combo = item("stilesCombo")
            compare(combo.visible, true)
            // No stored choice selects nothing.
            compare(combo.currentIndex, -1)
            choose("stilesCombo", data.entry)
            compare(props().stilesOnly === true, data.stiles)
        }

        function test_businesses_data() {
            return [
                { tag: "one business hides the combo", names: ["Alpha Ltd"], account: "Alpha Ltd",
                  shown: false, selected: "Alpha Ltd", address: "Main Yard" },
                { tag: "two businesses", names: ["Alpha Ltd", "Beta Ltd"], account: "Beta Ltd",
                  shown: true, selected: "Beta Ltd", address: "North" },
                { tag: "unknown account selects the first", names: ["Alpha Ltd", "Beta Ltd"],
                  account: "Gone Ltd", shown: true, selected: "Alpha Ltd", address: "" },
                { tag: "markup names show literally", names: ["Alpha Ltd", "<img src=x>"],
                  account: "<img src=x>", shown: true, selected: "<img src=x>", address: "North" }
            ]
        }
        function test_businesses(data) {
            setBusinesses(data.names)
            load(withProps({ AccountName: data.account, list1sel_s: "Deliver" }), {})
            var combo = item("businessCombo")
            compare(combo.visible, data.shown)
            compare(combo.currentText, data.selected)
            compare(combo.contentItem.text, data.selected)
            compare(combo.contentItem.textFormat, Text.PlainText)
            compare(item("addressCombo").currentText, data.address)
        }

        function test_choosingABusinessDropsTheAddress() {
            setBusinesses(["Alpha Ltd", "Beta Ltd"])
            load(withProps({ list1sel_s: "Deliver", delAddr: "Depot" }), {})
            compare(item("addressCombo").currentText, "Depot")
            choose("businessCombo", "Beta Ltd")
            compare(item("addressCombo").currentText, "North")
            var p = props()
            compare(p.AccountName, "Beta Ltd")
            compare(p.delAddr, undefined)
        }

        function test_addressNotInTheListSelectsNothing() {
            load(withProps({ list1sel_s: "Deliver", delAddr: "Gone" }), {})
            compare(item("addressCombo").currentIndex, -1)
            mouseClick(item("sendChoice"))
            compare(item("okButton").enabled, false)
        }

        function test_choosingAnAddressUnticksTheBox() {
            var o = withProps(longAddress)
            o.props.da_used = true
            o.props.list1sel_s = "Deliver"
            load(o, {})
            compare(item("dropBox").checked, true)
            choose("addressCombo", "Depot")
            compare(item("dropBox").checked, false)
            var p = props()
            compare(p.delAddr, "Depot")
            compare(p.da_used, false)
            tryCompare(item("resaveTimer"), "running", false)
        }

        // Opening drops only a one-off address too short to be whole; it reads no combo.
        function test_openingKeepsTheStoredDelivery() {
            var o = withProps(shortAddress)
            o.props.list1sel_s = "Deliver"
            o.props.delAddr = "Depot"
            o.props.stilesOnly = true
            o.props.da_used = true
            load(o, { list1_sl: undefined })
            var p = props()
            compare(p.da_used, false)
            compare(p.list1sel_s, "Deliver")
            compare(p.delAddr, "Depot")
            compare(p.stilesOnly, true)
        }

        function test_oneOffAddressAtOpening() {
            var o = withProps(longAddress)
            o.props.da_used = true
            o.props.list1sel_s = "Deliver"
            load(o, {})
            var shown = item("dropAddressText")
            compare(shown.visible, true)
            compare(shown.text.indexOf("<b>"), 0)
            verify(shown.text.indexOf("High Street") > 0)
            compare(props().da_used, true)
        }

        function test_transferList_data() {
            return [
                { tag: "own name removed", own: "Sue", xfer: undefined, shown: true,
                  users: ["", "Tom"], selected: "Tom" },
                { tag: "empty own name removes the empty entry", own: "", xfer: undefined,
                  shown: true, users: ["Sue", "Tom"], selected: "Tom" },
                { tag: "stored choice", own: "Admin", xfer: "Sue", shown: true,
                  users: ["", "Sue", "Tom"], selected: "Sue" },
                { tag: "markup user name", own: "Admin", xfer: "<img src=x>", shown: true,
                  users: ["", "Sue", "Tom", "<img src=x>"], selected: "<img src=x>",
                  extra: "S3:<img src=x>" }
            ]
        }
        function test_transferList(data) {
            if (data.extra)
                iniSettings.setValue("staff/S3", data.extra)
            load(order({}), { userName_s: data.own, xfer: data.xfer })
            var combo = item("userCombo")
            compare(item("transferRow").visible, data.shown)
            var users = []
            for (var i = 0; i < combo.count; ++i)
                users.push(combo.textAt(i))
            compare(users, data.users)
            compare(combo.currentText, data.selected)
            compare(combo.contentItem.text, data.selected)
            compare(combo.contentItem.textFormat, Text.PlainText)
            // Picking a user picks the choice.
            combo.activated(combo.currentIndex)
            compare(host.screen.choice, 3)
            compare(item("okButton").enabled, true)
        }

        function test_singleOtherUserHidesTheTransfer() {
            iniSettings.remove("staff")
            iniSettings.setValue("staff/S1", "S1:Sue")
            load(order({}), { userName_s: "Sue" })
            compare(item("transferRow").visible, false)
        }

        // ---- dialog

        function test_postcode_data() {
            return [
                { tag: "upper-cased", typed: "sw1a 1aa", shown: "SW1A 1AA", valid: true },
                { tag: "W1A", typed: "W1A 1AA", shown: "W1A 1AA", valid: true },
                { tag: "SWA", typed: "SWA 1AA", shown: "SWA 1AA", valid: true },
                { tag: "text before", typed: "FLAT 2 SW1A 1AA", shown: "FLAT 2 SW1A 1AA",
                  valid: true },
                { tag: "no space", typed: "SW1A1AA", shown: "SW1A1AA", valid: false },
                { tag: "short inward", typed: "SW1A 1A", shown: "SW1A 1A", valid: false }
            ]
        }
        function test_postcode(data) {
            load(order({}), {})
            var dialog = openDialog()
            var field = findChild(dialog, "daPostcode")
            field.text = data.typed
            compare(field.text, data.shown)
            compare(dialog.postcodeValid, data.valid)
            compare(Qt.colorEqual(field.color, data.valid ? "green" : "red"), true)
        }

        function test_postcodeKeepsTheCursor() {
            load(order({}), {})
            var dialog = openDialog()
            var field = findChild(dialog, "daPostcode")
            field.forceActiveFocus()
            keyClick(Qt.Key_S)
            keyClick(Qt.Key_W)
            compare(field.text, "SW")
            compare(field.cursorPosition, 2)
        }

        function test_phone_data() {
            return [
                { tag: "blanks and dash", typed: "07123 456-789", shown: "07123456789",
                  valid: true },
                { tag: "international form", typed: "+447123456789", shown: "447123456789",
                  valid: false },
                { tag: "ten digits", typed: "0712345678", shown: "0712345678", valid: false }
            ]
        }
        function test_phone(data) {
            load(order({}), {})
            var dialog = openDialog()
            var field = findChild(dialog, "daPhone")
            field.text = data.typed
            compare(field.text, data.shown)
            compare(dialog.phoneValid, data.valid)
        }

        function test_dialogOkNeedsNamePostcodeAndPhone_data() {
            return [
                { tag: "all valid", name: "Bob", ok: true },
                { tag: "name too short", name: "Bo", ok: false }
            ]
        }
        function test_dialogOkNeedsNamePostcodeAndPhone(data) {
            load(order({}), {})
            var dialog = openDialog()
            compare(findChild(dialog, "daOk").enabled, false)
            fillDialog(dialog, { da_name: data.name, da_postcode: "W1 1AA",
                                 da_phone: "07123456789" })
            compare(findChild(dialog, "daOk").enabled, data.ok)
        }

        function test_dialogAddressLength_data() {
            return [
                { tag: "69 characters", fields: shortAddress, error: true },
                { tag: "94 characters", fields: longAddress, error: false }
            ]
        }
        function test_dialogAddressLength(data) {
            load(order({}), {})
            var dialog = openDialog()
            fillDialog(dialog, data.fields)
            mouseClick(findChild(dialog, "daOk"))
            tryCompare(host.screen, "addressDialog", null)
            var screen = host.screen
            compare(screen.dropAddrError, data.error)
            var shown = item("dropAddressText").text
            if (data.error)
                compare(shown, "<b><font color='red'>Incomplete delivery address")
            else
                compare(shown, "<b>" + _myOrder.dropAddress().join("<br>"))
            mouseClick(item("sendChoice"))
            compare(item("okButton").enabled, !data.error)
        }

        function test_dialogOkWritesEveryField() {
            load(order({}), { da_counties: "GBR,IRL" })
            var dialog = openDialog()
            var fields = { da_name: "Bob <b>Smith</b>", da_streetnum: "12", da_street: "High Street",
                           da_buildcomp: "Unit 4", da_city: "London", da_postcode: "W1 1AA",
                           da_phone: "07123456789" }
            fillDialog(dialog, fields)
            var country = findChild(dialog, "daCountry")
            country.currentIndex = 1
            mouseClick(findChild(dialog, "daOk"))
            tryCompare(host.screen, "addressDialog", null)
            var p = props()
            for (var key in fields)
                compare(p[key], fields[key], key)
            compare(p.da_country, "IRL")
            compare(p.da_used, true)
            compare(p.da_state, undefined)
            // Markup in a field shows escaped in the bold line.
            var shown = item("dropAddressText").text
            verify(shown.indexOf("Bob &lt;b&gt;Smith&lt;/b&gt;") > 0, shown)
            staticSettings.remove("da_counties")
        }

        function test_dialogCancelChangesNothing() {
            var o = withProps(longAddress)
            o.props.list1sel_s = "Deliver"
            o.props.delAddr = "Main Yard"
            o.props.da_used = true
            load(o, {})
            var before = testFiles.readOrder(orderID)
            mouseClick(item("editAddressButton"))
            var dialog = host.screen.addressDialog
            tryCompare(dialog, "opened", true)
            compare(findChild(dialog, "daName").text, "Bob")
            fillDialog(dialog, { da_name: "Changed", da_postcode: "SW1A 1AA",
                                 da_phone: "07999999999" })
            mouseClick(findChild(dialog, "daCancel"))
            tryCompare(host.screen, "addressDialog", null)
            compare(testFiles.readOrder(orderID), before)
            compare(_myOrder.properties.da_name, "Bob")
        }

        // ---- ending the order

        function test_sendQueuesTheOrder_data() {
            return [
                { tag: "yes", yes: true },
                { tag: "no", yes: false }
            ]
        }
        function test_sendQueuesTheOrder(data) {
            load(withProps({ list1sel_s: "Collect" }), {})
            mouseClick(item("sendChoice"))
            mouseClick(item("okButton"))
            compare(_myOrder.sendEmailToCustomer, false)
            var dialog = item("completeConfirm")
            tryCompare(dialog, "opened", true)
            compare(item("completeConfirmQuestion").text,
                    "Confirm sending this supplier order?\n\nOn sending you will be placing a confirmed order with Quillane so please ensure it is correct before sending.")
            if (data.yes)
                dialog.accept()
            else
                dialog.reject()
            compare(testFiles.exists("post/" + orderID), data.yes)
            compare(testFiles.exists(orderID), !data.yes)
            compare(_myOrder.orderID, data.yes ? "" : orderID)
            compare(host.recorded, data.yes ? ["sendOrdersSig"] : [])
        }

        function test_copyMakesANewOrder() {
            load(order({}), {})
            mouseClick(item("copyChoice"))
            mouseClick(item("okButton"))
            var dialog = item("completeConfirm")
            tryCompare(dialog, "opened", true)
            compare(item("completeConfirmQuestion").text,
                    "Copy this Order?\n(e.g. for an alternate quote)")
            dialog.accept()
            var files = testFiles.files("")
            compare(files.length, 2)
            var copyID = files[0] === orderID ? files[1] : files[0]
            compare(_myOrder.orderID, copyID)
            verify(String(testFiles.readOrder(copyID).orderNotes).indexOf("Copy of:") >= 0)
            compare(host.recorded, ["openCustomerPage"])
        }

        function test_saveForLater() {
            load(withProps({ list1sel_s: "Deliver" }), {})
            mouseClick(item("saveChoice"))
            mouseClick(item("okButton"))
            compare(host.recorded, ["finished"])
            compare(_myOrder.orderID, "")
            compare(props().list1sel_s, "Deliver")
            host.leave()
            compare(testFiles.files(""), [orderID])
        }

        function test_transferMovesTheOrder() {
            load(order({}), { xfer: "Sue" })
            mouseClick(item("transferChoice"))
            mouseClick(item("okButton"))
            compare(host.recorded, ["sendOrdersSig"])
            compare(testFiles.exists(orderID), false)
            compare(testFiles.readOrder("xfer/" + orderID).xto, "S1")
            compare(_myOrder.orderID, "")
        }

        // ---- failures keep the order

        function test_failedEndKeepsTheOrder_data() {
            return [
                { tag: "queue", choice: "sendChoice", block: "post", asFile: true,
                  text: "The order could not be queued for sending." },
                { tag: "save for later", choice: "saveChoice", block: orderID, asFile: false,
                  text: "The order could not be saved." },
                { tag: "copy", choice: "copyChoice", block: orderID, asFile: false,
                  text: "The order could not be saved." },
                { tag: "transfer", choice: "transferChoice", block: "xfer", asFile: true,
                  text: "Could not transfer this order to Sue" }
            ]
        }
        function test_failedEndKeepsTheOrder(data) {
            load(withProps({ list1sel_s: "Collect" }), { xfer: "Sue" })
            var items = orderItemsModel.count
            var before = testFiles.readOrder(orderID)
            if (data.asFile)
                verify(testFiles.makeFile(data.block))
            else
                verify(testFiles.makeFolder(data.block))
            _myOrder.changed = true
            mouseClick(item(data.choice))
            mouseClick(item("okButton"))
            if (data.choice === "sendChoice" || data.choice === "copyChoice") {
                var dialog = item("completeConfirm")
                tryCompare(dialog, "opened", true)
                dialog.accept()
            }
            compare(item("failureText").text, data.text)
            compare(item("failureText").visible, true)
            compare(host.recorded, [])
            compare(_myOrder.orderID, orderID)
            compare(orderItemsModel.count, items)
            compare(testFiles.files("").filter(function(f) {
                return f !== orderID && f !== data.block }), [])
            if (data.asFile) {
                // The root file is as it was: not marked for a transfer that did not happen.
                var after = testFiles.readOrder(orderID)
                compare(after.orderID, before.orderID)
                compare(after.xto, undefined)
                compare(after.props, before.props)
            }
        }
    }
}
