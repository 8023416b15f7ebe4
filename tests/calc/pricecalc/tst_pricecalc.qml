import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/qml/pricecalc/PriceMath.js" as PriceMath

Item {
    id: mainPage
    width: 900
    height: 700

    // The window-level objects the dialog expects.
    property bool touchScreen: false
    FontLoader {
        id: fontAwesome
        source: "qrc:/res/fontawesome-webfont.ttf"
    }

    Loader {
        id: calcLoader
        anchors.centerIn: parent
    }

    TestCase {
        name: "PriceCalc"
        when: windowShown

        readonly property string orderID: "240305-1FX-1"
        // Catalogue items: a trade table with settings, no table price, a table without settings.
        readonly property var items: ({
            trade: { product: "Snugra Shutter", supplier: "Quillane", range: "Glass Door",
                     colour: "White", width: 500, drop: 1000 },
            noTable: { product: "Varlo Shutters", supplier: "Quillane", range: "Hardwood",
                       colour: "Painted", width: 0, drop: 0 },
            retail: { product: "Varlo Shutters", supplier: "Quillane", range: "Hardwood",
                      colour: "Painted", width: 700, drop: 1200 },
            noSettings: { product: "Roller Blind", supplier: "Quillane", range: "Plain",
                          colour: "Grey", width: 2000, drop: 1000 }
        })

        function initTestCase() {
            warningWatch.arm()
        }

        function init() {
            testKit.setShared("tradeDiscount_d", 10)
            testKit.setShared("markup_d", 100)
            testKit.setShared("vat_rate", 20)
            testKit.removeNative("defMarkup_s")
        }
        function cleanup() {
            calcLoader.source = ""
            wait(20)
            compare(warningWatch.take(), [], "no warnings")
        }

        // Loads the fixture order with one item of that kind, priced automatically.
        function makeItem(kind, calc) {
            verify(testKit.copyOrder(orderID))
            verify(_myOrder.loadOrder(orderID, 2, false))
            var item = _myOrder.getVeskOrderItem()
            verify(item)
            var k = items[kind]
            item.bl_product = k.product
            item.bl_supplier = k.supplier
            item.bl_range = k.range
            item.bl_color = k.colour
            item.bl_width = k.width
            item.bl_drop = k.drop
            if (calc !== undefined)
                item.calcMap = calc
            _myOrder.processOrderItem(true)
            return item
        }

        function open(optionIndex) {
            calcLoader.source = ""
            calcLoader.setSource("qrc:/qml/pricecalc/PriceCalc.qml",
                                 { optionIndex: optionIndex === undefined ? -1 : optionIndex })
            var dialog = calcLoader.item
            verify(dialog)
            tryCompare(dialog, "opened", true)
            return dialog
        }

        function field(name) {
            var found = findChild(calcLoader.item.contentItem, name)
            verify(found, name)
            return found
        }
        function text(name) {
            return field(name).text
        }

        // Types as a user does: focus, select all, keys.
        function type(name, value) {
            var f = field(name)
            f.forceActiveFocus()
            f.selectAll()
            keyClick(Qt.Key_Backspace)
            for (var i = 0; i < value.length; ++i)
                keyClick(value.charAt(i))
            compare(f.text, value, name + " takes the keys")
        }
        function pickVat(index) {
            var combo = field("vatCombo")
            combo.currentIndex = index
            combo.activated(index)
        }
        function ok() {
            calcLoader.item.standardButton(Dialog.Ok).clicked()
        }
        function reset() {
            calcLoader.item.standardButton(Dialog.Reset).clicked()
        }
        function fileItem() {
            return testKit.orderFile().items[0]
        }

        function test_tradeItem() {
            makeItem("trade")
            var dialog = open()
            compare(dialog.showTabs, false)
            compare(findChild(dialog, "calcTabs").visible, false)
            compare(field("tradeCalc").visible, true)
            compare(field("retailCalc").visible, false)
            compare(field("tradePriceField").readOnly, true)
            compare(field("vatCombo").currentText, "20")
            compare([text("tradePriceFig"), text("discountedFig"), text("markedFig"),
                     text("withTaxFig")], ["100.00", "90.00", "180.00", "216.00"])
            compare(text("tradeFinalFig"), "216.00")
            compare(text("marginFig"), "90.00")
            compare(field("tradeItemInfo").textFormat, Text.RichText)

            type("tradePercentField", "10")
            compare(text("tradeAmountField"), "21.60")
            compare(text("tradeOtherForm"), "(21.60)")
            compare(text("tradeFinalFig"), "194.40")
            compare(text("marginFig"), "72.00")
            ok()
            // Read at once: the map was stored before the price saved the order.
            var saved = fileItem()
            compare(saved.calc, { applyVat: true, custDiscPcnt: 10, markup: 100, trade: true,
                                  tradeDisc: 10, tradePrice: 100, vatRate: 20 })
            compare(saved.item_price, "194.40")
            compare(saved.man_price, true)
        }

        function test_noTax() {
            makeItem("trade")
            open()
            pickVat(1)
            compare(text("tradeFinalFig"), "180.00")
            ok()
            var saved = fileItem()
            compare(saved.calc.vatRate, 0)
            compare(saved.calc.applyVat, false)
            compare(saved.item_price, "180.00")
            open()
            compare(field("vatCombo").currentText, "0")
        }

        function test_markupAboveTheFieldLimit() {
            testKit.setShared("markup_d", 150)
            makeItem("trade")
            open()
            compare(text("markupField"), "150")
            type("tradePercentField", "5")
            ok()
            var saved = fileItem()
            compare(saved.calc.markup, 150)
            compare(saved.item_price, "256.50")
        }

        function test_retailWithoutTablePrice() {
            makeItem("noTable")
            var dialog = open()
            compare(dialog.showTabs, true)
            compare(findChild(dialog, "calcTabs").visible, true)
            findChild(dialog, "calcTabs").currentIndex = 1
            compare(field("retailPercentField").enabled, false, "no discount without a price")
            type("retailPriceField", "150")
            compare(field("retailPercentField").enabled, true)
            type("retailPercentField", "10")
            compare(text("retailAmountField"), "15.00")
            compare(text("retailFinalFig"), "135.00")
            ok()
            var saved = fileItem()
            compare(saved.calc, { custDiscPcnt: 10, rrp: 150, trade: false })
            compare(saved.item_price, "135.00")
            compare(saved.man_price, true)
        }

        function test_okWithoutEdits_data() {
            return [
                { tag: "trade pane", kind: "trade", tab: 0 },
                { tag: "retail pane of a table price without settings", kind: "noSettings", tab: 1 },
                { tag: "trade pane of a table price without settings", kind: "noSettings", tab: 0 },
                { tag: "retail pane without a price", kind: "noTable", tab: 1 }
            ]
        }
        function test_okWithoutEdits(data) {
            var item = makeItem(data.kind)
            var before = testKit.orderFileText()
            var dialog = open()
            if (dialog.showTabs)
                findChild(dialog, "calcTabs").currentIndex = data.tab
            ok()
            compare(testKit.orderFileText(), before)
            compare(item.manualPrice, false)
        }

        function test_reset_data() {
            return [
                { tag: "trade table", kind: "trade", price: 216,
                  calc: { applyVat: true, markup: 100, trade: true, tradeDisc: 10, tradePrice: 100,
                          vatRate: 20 } },
                { tag: "table without settings", kind: "noSettings", price: 100, calc: undefined }
            ]
        }
        function test_reset(data) {
            var item = makeItem(data.kind)
            _myOrder.manualBlindPrice("77")
            var calc = item.calcMap
            calc.custDiscPcnt = 12
            item.calcMap = calc
            compare(item.manualPrice, true)
            var dialog = open()
            reset()
            compare(dialog.visible, true, "Reset keeps the dialog open")
            compare(item.manualPrice, false)
            compare(item.bl_bandOverride, "")
            compare(item.item_price, data.price)
            var saved = fileItem()
            compare(saved.calc, data.calc)
            compare(saved.man_price, undefined)
            compare(dialog.calcMap.custDiscPcnt, undefined, "populated again")
        }

        // Typing into each field of a pane that starts empty: figures and rows appear as the
        // first digit lands, and nothing may be logged on the way.
        function test_typingIntoEmptyFields_data() {
            return [
                { tag: "trade price", tab: 0, field: "tradePriceField", value: "120",
                  fig: "tradeFinalFig", shown: "144.00", margin: true },
                { tag: "trade discount", tab: 0, field: "tradeDiscField", value: "5",
                  fig: "discountedFig", shown: "", margin: false },
                { tag: "retail price", tab: 1, field: "retailPriceField", value: "80",
                  fig: "retailFinalFig", shown: "80.00" }
            ]
        }
        function test_typingIntoEmptyFields(data) {
            testKit.setNative("defMarkup_s", "20")
            makeItem("noTable")
            var dialog = open()
            findChild(dialog, "calcTabs").currentIndex = data.tab
            waitForRendering(dialog.contentItem)
            type(data.field, data.value)
            waitForRendering(dialog.contentItem)
            compare(text(data.fig), data.shown)
            if (data.margin !== undefined)
                compare(field("marginLabel").opacity === 1, data.margin, "margin shown")
            compare(warningWatch.take(), [], "nothing logged while typing")
        }

        function test_nonFinitePercent() {
            testKit.setNative("defMarkup_s", "50")
            makeItem("noTable")
            open()
            findChild(calcLoader.item, "calcTabs").currentIndex = 0
            field("tradeDiscSwitch").checked = true
            type("tradeAmountField", "10")
            compare(PriceMath.num(text("tradePercentField")), 0)
            compare(text("tradeFinalFig"), "")
            ok()
            var calc = fileItem().calc
            var keys = Object.keys(calc)
            for (var i = 0; i < keys.length; ++i) {
                var v = calc[keys[i]]
                verify(v !== null && (typeof v !== "number" || isFinite(v)), keys[i])
            }
            compare(calc.custDiscPcnt, 0)
            compare(calc.markup, 50)
        }

        function test_hostileMap() {
            makeItem("noTable", { trade: true, tradePrice: "abc", markup: "abc", tradeDisc: null,
                                  custDiscPcnt: "Infinity" })
            var dialog = open()
            compare(dialog.showTabs, false)
            compare([text("tradePriceField"), text("markupField"), text("tradeDiscField"),
                     text("tradePercentField")], ["", "", "", ""])
            compare([text("tradePriceFig"), text("withTaxFig"), text("tradeFinalFig")], ["", "", ""])
        }

        // An option priced from its table with retail settings: only the retail pane.
        function test_optionForm() {
            makeItem("retail")
            _myOrder.addOption("Build Out", "Custom", false)
            var options = _myOrder.getOptionsModel()
            var index = options.count - 1
            var group = options.get(index)
            _myOrder.optionSelected("Build Out", "Custom", index)
            compare(group.price, "60.00")
            var table = { allChange: 20, bandChange: 0, rrp: 50, trade: false }
            compare(group.optsCalcMap, table)

            var dialog = open(index)
            compare(dialog.currOption, group)
            compare(dialog.showTabs, false)
            compare(field("retailCalc").visible, true)
            compare(text("retailPriceField"), "60.00")
            compare(field("retailPriceField").readOnly, true)
            type("retailPercentField", "10")
            compare(text("retailFinalFig"), "54.00")
            ok()
            var edited = { allChange: 20, bandChange: 0, rrp: 50, trade: false, custDiscPcnt: 10 }
            compare(group.optsCalcMap, edited)
            compare(group.price, "54.00")
            compare(group.manualPrice, true)
            var saved = fileItem().options.filter(function(o) { return o.group === "Build Out" })[0]
            compare(saved.calc, edited)
            compare(saved.price, "54.00")
            compare(saved.manualPrice, true)

            dialog = open(index)
            reset()
            compare(group.manualPrice, false)
            compare(group.optsCalcMap, table)
            compare(group.description, "Custom")
            compare(group.price, "60.00")
            compare(text("retailPercentField"), "", "populated again")
        }
    }
}
