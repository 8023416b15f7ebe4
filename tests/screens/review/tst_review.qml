import QtQuick 2.15
import QtTest 1.15
import "../host"

// The real review screen on the real order: prices, rows and what goes back on leaving.
ScreenHost {
    id: host
    source: "qrc:/qml/ReviewVLO.qml"

    TestCase {
        name: "Review"
        when: windowShown

        readonly property string orderID: "260101-REV-1"
        readonly property var settingKeys: ["showPrices_b", "revDet_b", "margins_b", "maxd_d",
            "payments_sl"]

        // Parts 1000 over the first two items; the third (250) starts excluded.
        function pricedOrder() {
            return {
                confirm: true,
                manOrderID: "Ref 1",
                items: [
                    { room: "Lounge", width: 1000, drop: 1200, product: "Varlo Classic",
                      item_price: "300.00", extras_price: "100.00" },
                    { room: "Hall", width: 900, drop: 1200, product: "Varlo Classic",
                      item_price: "500.00", extras_price: "100.00",
                      warnings: ["Too wide <b>for</b> the frame"] },
                    { room: "Lounge", width: 800, drop: 1000, product: "Varlo Classic",
                      item_price: "200.00", extras_price: "50.00", excl: true }
                ]
            }
        }

        function load(order, settings) {
            for (var key in settings)
                staticSettings.setValue(key, settings[key])
            verify(testFiles.placeOrder("", orderID, order))
            verify(_myOrder.loadOrder(orderID, 2, false))
            var screen = host.open()
            verify(screen !== null)
            waitForRendering(host)
            return screen
        }
        function loadPriced(extra) {
            var settings = { showPrices_b: true, revDet_b: true }
            for (var key in extra)
                settings[key] = extra[key]
            return load(pricedOrder(), settings)
        }

        function item(name) {
            var found = findChild(host.screen, name)
            verify(found !== null, "no control " + name)
            return found
        }
        function finishEdit(name, text) {
            var field = item(name)
            field.text = text
            field.editingFinished()
        }
        // The rows in list order.
        function rows() {
            var list = item("reviewList")
            var found = []
            var children = list.contentItem.children
            for (var i = 0; i < children.length; ++i) {
                if (children[i].objectName === "reviewRow")
                    found.push(children[i])
            }
            found.sort(function(a, b) { return a.y - b.y })
            return found
        }
        function rowOf(title) {
            var all = rows()
            for (var i = 0; i < all.length; ++i) {
                if (findChild(all[i], "rowTitle").text === title)
                    return all[i]
            }
            fail("no row " + title)
        }
        function lineColours(row) {
            var colours = []
            var lines = findChild(row, "rowLines")
            for (var i = 0; i < lines.children.length; ++i) {
                var text = findChild(lines.children[i], "lineText")
                if (text)
                    colours.push(String(text.color))
            }
            return colours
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
            host.showPrices = false
            _myOrder.clear()
            testFiles.clearOrders()
            for (var i = 0; i < settingKeys.length; ++i)
                staticSettings.remove(settingKeys[i])
        }

        function cleanup() {
            host.loaded = false
            _myOrder.clear()
            checkWarnings()
        }

        function test_pricesFromAdditionsDiscountAndDeposit() {
            loadPriced({})
            compare(item("totalField").text, "1000.00")
            finishEdit("additionsField", "50")
            finishEdit("discountField", "10")
            finishEdit("depositField", "100")
            compare(item("totalField").text, "1050.00")
            compare(item("balanceField").text, "845.00")
            item("detailsBox").checked = false
            compare(item("priceField").text, "945.00")
            compare(item("priceField").visible, true)
            compare(item("totalField").visible, false)
        }

        function test_balanceWorksTheDiscountBack_data() {
            return [
                { tag: "a round discount", balance: "900", discount: "10" },
                { tag: "four decimals", balance: "333.33", discount: "66.667" },
                { tag: "the same balance changes nothing", balance: "1000.00", discount: "" },
                { tag: "no discount is not taken", balance: "1,000", discount: "" }
            ]
        }
        function test_balanceWorksTheDiscountBack(data) {
            var screen = loadPriced({})
            finishEdit("balanceField", data.balance)
            compare(item("discountField").text, data.discount)
            if (data.discount === "")
                compare(screen.discount, 0)
        }

        function test_moneyTextReadsLeadingNumber_data() {
            return [
                { tag: "first comma dropped", text: "1,250.50", value: 1250.5, shown: "1250.50" },
                { tag: "only the first comma", text: "1,250,000", value: 1250, shown: "1250.00" },
                { tag: "rounded to cents", text: "12.345abc", value: 12.35, shown: "12.35" },
                { tag: "not a number", text: "abc", value: 0, shown: "" },
                { tag: "infinite", text: "Infinity", value: 0, shown: "" },
                { tag: "out of range", text: "1e999", value: 0, shown: "" },
                { tag: "empty", text: "", value: 0, shown: "" }
            ]
        }
        function test_moneyTextReadsLeadingNumber(data) {
            var screen = loadPriced({})
            finishEdit("depositField", data.text)
            compare(screen.deposit, data.value)
            compare(item("depositField").text, data.shown)
            verify(isFinite(screen.balance))
            verify(item("balanceField").text.indexOf("NaN") < 0)
        }

        function test_discountAboveTheMaximum_data() {
            return [
                { tag: "25 over the default 20", maxd: undefined, discount: "25", over: true },
                { tag: "20 is not over", maxd: undefined, discount: "20", over: false },
                { tag: "25 under a maximum of 30", maxd: "30", discount: "25", over: false }
            ]
        }
        function test_discountAboveTheMaximum(data) {
            var screen = loadPriced(data.maxd === undefined ? {} : { maxd_d: data.maxd })
            finishEdit("discountField", data.discount)
            var label = item("discountLabel")
            compare(label.text, data.over ? "DISCOUNT %" : "Discount %")
            compare(Qt.colorEqual(label.color, "red"), data.over)
            compare(screen.discount, Number(data.discount))
            compare(item("discountField").text, data.discount)
        }

        function test_zeroTotalKeepsTheDiscount() {
            var order = pricedOrder()
            for (var i = 0; i < order.items.length; ++i) {
                order.items[i].item_price = "0.00"
                order.items[i].extras_price = "0.00"
            }
            order.discount = "5.00"
            var screen = load(order, { showPrices_b: true, revDet_b: true })
            finishEdit("balanceField", "100")
            compare(screen.discount, 5)
            compare(item("discountField").text, "5")
            compare(item("balanceField").text, "")
            host.leave()
            var file = testFiles.readOrder(orderID)
            compare(Number(file.discount), 5)
            // A zero balance is left out of the file.
            verify(isFinite(Number(file.finalPrice || 0)))
        }

        function test_leavingWritesTheOrderBack_data() {
            return [
                { tag: "with prices", prices: true, fitting: 50, discount: 10, deposit: 100,
                  finalPrice: 845 },
                // The file's money fields stay as they were.
                { tag: "without prices", prices: false, fitting: 20, discount: 5, deposit: 10,
                  finalPrice: 123.45 }
            ]
        }
        function test_leavingWritesTheOrderBack(data) {
            var order = pricedOrder()
            order.fitting = "20.00"
            order.discount = "5.00"
            order.deposit = "10.00"
            order.finalPrice = "123.45"
            order.confirm = false
            load(order, { showPrices_b: data.prices, revDet_b: true })
            if (data.prices) {
                finishEdit("additionsField", "50")
                finishEdit("discountField", "10")
                finishEdit("depositField", "100")
            }
            // An unconfirmed order with a deposit leaves as confirmed.
            compare(item("quoteBox").checked, false)
            host.leave()
            var file = testFiles.readOrder(orderID)
            compare(Number(file.fitting), data.fitting)
            compare(Number(file.discount), data.discount)
            compare(Number(file.deposit), data.deposit)
            compare(Number(file.finalPrice), data.finalPrice)
            compare(file.confirm, true)
            compare(orderItemsProxyModel.dynamicSortFilter, true)
        }

        function test_quoteBox_data() {
            return [
                { tag: "unconfirmed without deposit", confirm: false, deposit: undefined,
                  checked: true, enabled: true, leaves: false },
                { tag: "unconfirmed with deposit", confirm: false, deposit: "100.00",
                  checked: false, enabled: false, leaves: true },
                { tag: "confirmed", confirm: true, deposit: undefined, checked: false,
                  enabled: true, leaves: true }
            ]
        }
        function test_quoteBox(data) {
            var order = pricedOrder()
            order.confirm = data.confirm
            if (data.deposit !== undefined)
                order.deposit = data.deposit
            load(order, { showPrices_b: true })
            var box = item("quoteBox")
            compare(box.checked, data.checked)
            compare(box.enabled, data.enabled)
            host.leave()
            compare(testFiles.readOrder(orderID).confirm === true, data.leaves)
        }

        function test_depositDisablesTheQuoteBox() {
            var order = pricedOrder()
            order.confirm = false
            load(order, { showPrices_b: true })
            var box = item("quoteBox")
            finishEdit("depositField", "100")
            compare(box.enabled, false)
            compare(item("payTypeCombo").visible, true)
            finishEdit("depositField", "0")
            compare(box.enabled, true)
        }

        function test_quoteClickStampsTheOrder() {
            load(pricedOrder(), { showPrices_b: true })
            var before = _myOrder.date
            mouseClick(item("quoteBox"))
            compare(_myOrder.confirmed, false)
            verify(_myOrder.date.getTime() !== before.getTime())
        }

        function test_paymentTypes_data() {
            return [
                { tag: "default list", setting: undefined, first: "cash", count: 7 },
                { tag: "one entry is too few", setting: "card", first: "cash", count: 7 },
                { tag: "text list", setting: "card,voucher", first: "card", count: 2 },
                { tag: "stored list", setting: ["card", "voucher", "cash"], first: "card",
                  count: 3 }
            ]
        }
        function test_paymentTypes(data) {
            var order = pricedOrder()
            order.deposit = "50.00"
            order.paytype = "voucher"
            var settings = { showPrices_b: true }
            if (data.setting !== undefined)
                settings.payments_sl = data.setting
            load(order, settings)
            var combo = item("payTypeCombo")
            compare(combo.count, data.count)
            compare(combo.textAt(0), data.first)
            compare(combo.currentText, data.count === 7 ? "" : "voucher")
        }

        function test_titlesByRoomPosition() {
            loadPriced({})
            var titles = rows().map(function(r) { return findChild(r, "rowTitle").text })
            compare(titles, ["Hall #1", "Lounge #1", "Lounge #2"])
        }

        function test_multipleInTitle() {
            var order = pricedOrder()
            order.items[1].mult = 3
            load(order, { showPrices_b: true, revDet_b: true })
            compare(findChild(rows()[0], "rowTitle").text, "Hall #1 x 3")
            compare(findChild(rows()[0], "rowTotal").text, "1800.00")
        }

        function test_excludingAnItem_data() {
            return [
                { tag: "exclude Hall", title: "Hall #1", total: "400.00", grey: true },
                { tag: "include the excluded Lounge", title: "Lounge #2", total: "1250.00",
                  grey: false }
            ]
        }
        function test_excludingAnItem(data) {
            loadPriced({})
            var row = rowOf(data.title)
            var before = lineColours(row)
            verify(before.length > 0)
            mouseClick(findChild(row, "includeBox"))
            compare(item("totalField").text, data.total)
            compare(Qt.colorEqual(findChild(row, "rowTitle").color, "grey"), data.grey)
            var colours = lineColours(row)
            compare(colours.length, before.length)
            for (var i = 0; i < colours.length; ++i)
                compare(Qt.colorEqual(colours[i], "grey"), data.grey)
            // And back.
            mouseClick(findChild(row, "includeBox"))
            compare(item("totalField").text, "1000.00")
            compare(lineColours(row), before)
        }

        function test_withoutPricesNoMoney() {
            load(pricedOrder(), { revDet_b: true })
            compare(host.showPrices, false)
            compare(item("priceGrid").visible, false)
            compare(item("detailsBox").visible, false)
            var row = rows()[0]
            compare(findChild(row, "includeBox").visible, false)
            compare(findChild(row, "rowTotal").visible, false)
            compare(item("priceHeader").visible, false)
        }

        function test_priceColumns_data() {
            return [
                { tag: "without margins", margins: false, header: 3 },
                { tag: "with margins", margins: true, header: 4 }
            ]
        }
        function test_priceColumns(data) {
            var order = pricedOrder()
            order.items[0].calc = { rrp: 100, custDiscPcnt: 5 }
            load(order, { showPrices_b: true, revDet_b: true, margins_b: data.margins })
            var row = rowOf("Lounge #1")
            var line = findChild(row, "reviewLine")
            verify(line !== null)
            // The heading has no cells: nothing, not a lone "%".
            var discount = findChild(line, "lineCell2")
            compare(discount.text, "")
            compare(findChild(line, "lineCell3") !== null, data.margins)
        }

        function test_warningsShowOnTheirRow() {
            loadPriced({})
            var hall = rowOf("Hall #1")
            var button = findChild(hall, "warningButton")
            compare(button.visible, true)
            compare(button.contentItem.text, "\uf071 1")
            compare(findChild(rowOf("Lounge #1"), "warningButton").visible, false)
        }

        function test_markupRoomNameShowsLiterally() {
            var order = pricedOrder()
            order.items[1].room = "<img src=x>"
            load(order, { showPrices_b: true, revDet_b: true })
            var title = findChild(rows()[0], "rowTitle")
            compare(title.text, "<img src=x> #1")
            compare(title.textFormat, Text.PlainText)
        }
    }
}
