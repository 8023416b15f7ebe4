import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml/pricecalc/PriceMath.js" as PriceMath

TestCase {
    name: "PriceMath"

    function initTestCase() {
        warningWatch.arm()
    }

    function cleanup() {
        wait(20)
        compare(warningWatch.take(), [], "no warnings")
    }

    function test_num_data() {
        return [
            { tag: "decimal text", value: " 12.5 ", n: 12.5 },
            { tag: "empty", value: "", n: 0 },
            { tag: "number", value: 7, n: 7 },
            { tag: "negative text", value: "-3", n: -3 },
            { tag: "exponent", value: "1e2", n: 100 },
            { tag: "word", value: "abc", n: 0 },
            { tag: "hex", value: "0x10", n: 0 },
            { tag: "infinity text", value: "Infinity", n: 0 },
            { tag: "comma decimal", value: "12,5", n: 0 },
            { tag: "infinite number", value: Infinity, n: 0 },
            { tag: "NaN", value: NaN, n: 0 },
            { tag: "null", value: null, n: 0 },
            { tag: "missing", value: undefined, n: 0 },
            { tag: "boolean", value: true, n: 0 }
        ]
    }
    function test_num(data) {
        compare(PriceMath.num(data.value), data.n)
    }

    function test_toFixed_data() {
        return [
            { tag: "zero", value: 0, text: "" },
            { tag: "NaN", value: NaN, text: "" },
            { tag: "infinity", value: -Infinity, text: "" },
            { tag: "text", value: "5", text: "" },
            { tag: "two decimals", value: 194.4, text: "194.40" },
            { tag: "negative", value: -21.6, text: "-21.60" }
        ]
    }
    function test_toFixed(data) {
        compare(PriceMath.toFixed(data.value), data.text)
    }

    function test_tradeFigures_data() {
        return [
            { tag: "table item", tp: "100", td: "10", mu: "100", vat: 20, pct: "",
              figures: ["100.00", "90.00", "180.00", "216.00", "216.00", "90.00"] },
            { tag: "ten percent off", tp: "100", td: "10", mu: "100", vat: 20, pct: "10",
              figures: ["100.00", "90.00", "180.00", "216.00", "194.40", "72.00"] },
            { tag: "no tax", tp: "100", td: "10", mu: "100", vat: 0, pct: "",
              figures: ["100.00", "90.00", "180.00", "180.00", "180.00", "90.00"] },
            { tag: "markup above the field limit", tp: "100", td: "10", mu: "150", vat: 20,
              pct: "5", figures: ["100.00", "90.00", "225.00", "270.00", "256.50", "123.75"] },
            { tag: "no trade price", tp: "", td: "10", mu: "100", vat: 20, pct: "10",
              figures: ["", "", "", "", "", ""] },
            { tag: "junk from a file", tp: "abc", td: null, mu: "Infinity", vat: undefined,
              pct: "NaN", figures: ["", "", "", "", "", ""] },
            // A stored map that leaves tax out while it holds a rate: the engine adds none.
            { tag: "stored map without tax but with a rate", pct: "",
              map: { trade: true, tradePrice: 100, tradeDisc: 10, markup: 100, vatRate: 20,
                     applyVat: false },
              figures: ["100.00", "90.00", "180.00", "180.00", "180.00", "90.00"] }
        ]
    }
    function test_tradeFigures(data) {
        var map = data.map || PriceMath.tradeMap({}, { tradePrice: data.tp, tradeDisc: data.td,
                                                       markup: data.mu, vatRate: data.vat,
                                                       custDiscPcnt: data.pct })
        var f = PriceMath.tradeFigures(map, _myOrder.tradeSteps(map), data.pct)
        var shown = [f.tradePrice, f.discounted, f.marked, f.withTax, f.finalPrice, f.margin]
        compare(shown.map(PriceMath.toFixed), data.figures)
    }

    function test_percentAndAmount_data() {
        return [
            { tag: "percent of a price", price: 216, percent: "10", amount: 21.6 },
            { tag: "percent without a price", price: 0, percent: "10", amount: -0 },
            { tag: "percent of a negative price", price: -50, percent: "10", amount: 5 },
            { tag: "empty percent", price: 216, percent: "", amount: 0 }
        ]
    }
    function test_percentAndAmount(data) {
        compare(PriceMath.amountFromPercent(data.price, data.percent), data.amount)
    }

    function test_percentFromAmount_data() {
        return [
            { tag: "trade, five decimals", price: 216, amount: "20", decimals: 5, percent: 9.25926 },
            { tag: "retail, four decimals", price: 216, amount: "20", decimals: 4, percent: 9.2593 },
            { tag: "no price gives 0", price: 0, amount: "10", decimals: 5, percent: 0 },
            { tag: "negative price gives 0", price: -5, amount: "10", decimals: 5, percent: 0 },
            { tag: "junk amount", price: 150, amount: "x", decimals: 4, percent: 0 }
        ]
    }
    function test_percentFromAmount(data) {
        var p = PriceMath.percentFromAmount(data.price, data.amount, data.decimals)
        compare(p, data.percent)
        verify(isFinite(p))
    }

    function test_fieldText_data() {
        return [
            { tag: "whole", value: 100, decimals: 2, text: "100" },
            { tag: "zero is empty", value: 0, decimals: 2, text: "" },
            { tag: "missing is empty", value: undefined, decimals: 2, text: "" },
            { tag: "text from a file", value: "abc", decimals: 2, text: "" },
            { tag: "rounded", value: 0.1 + 0.2, decimals: 2, text: "0.3" },
            { tag: "percent", value: 9.259259, decimals: 5, text: "9.25926" }
        ]
    }
    function test_fieldText(data) {
        compare(PriceMath.fieldText(data.value, data.decimals), data.text)
    }

    function test_tradeUnchanged_data() {
        var map = { trade: true, tradePrice: 100, tradeDisc: 10, markup: 100, vatRate: 20,
                    applyVat: true }
        var fields = { tradePrice: "100.00", tradeDisc: "10", markup: "100", custDiscPcnt: "",
                       vatRate: "20" }
        return [
            { tag: "same values", map: map, fields: fields, same: true },
            { tag: "a discount", map: map,
              fields: { tradePrice: "100.00", tradeDisc: "10", markup: "100", custDiscPcnt: "10",
                        vatRate: "20" }, same: false },
            { tag: "missing keys count as 0", map: {},
              fields: { tradePrice: "", tradeDisc: "", markup: "", custDiscPcnt: "", vatRate: "0" },
              same: true },
            { tag: "prefilled markup differs", map: {},
              fields: { tradePrice: "", tradeDisc: "", markup: "150", custDiscPcnt: "",
                        vatRate: "0" }, same: false }
        ]
    }
    function test_tradeUnchanged(data) {
        compare(PriceMath.tradeUnchanged(data.map, data.fields), data.same)
    }

    function test_tradeMap() {
        var map = { trade: false, rrp: 150, allChange: 10, markup: "abc" }
        var result = PriceMath.tradeMap(map, { tradePrice: "100", tradeDisc: "10", markup: "100",
                                               custDiscPcnt: "10", vatRate: "0" })
        compare(result, { trade: true, rrp: 150, allChange: 10, tradePrice: 100, tradeDisc: 10,
                          markup: 100, custDiscPcnt: 10, vatRate: 0, applyVat: false })
        compare(map.trade, false, "the map given is left alone")
    }

    function test_retailStart_data() {
        return [
            { tag: "no rrp takes the item price", map: {}, itemPrice: 216, price: 216, percent: 0 },
            { tag: "rrp 0 takes the item price", map: { rrp: 0, custDiscPcnt: 5 }, itemPrice: 80,
              price: 80, percent: 0 },
            { tag: "rrp with changes", map: { trade: false, rrp: 100, allChange: 10,
              bandChange: -5, custDiscPcnt: 5 }, itemPrice: 0, price: 104.5, percent: 5 },
            { tag: "junk changes", map: { trade: false, rrp: 100, allChange: "abc",
              bandChange: null, custDiscPcnt: "x" }, itemPrice: 0, price: 100, percent: 0 }
        ]
    }
    function test_retailStart(data) {
        var start = PriceMath.retailStart(data.map, data.itemPrice)
        compare(start.price, data.price)
        compare(start.percent, data.percent)
    }

    function test_retailUnchanged_data() {
        return [
            { tag: "rrp and percent as stored", map: { trade: false, rrp: 150, custDiscPcnt: 10 },
              price: "150", percent: "10", same: true },
            { tag: "changes rounded to cents", map: { trade: false, rrp: 100, allChange: 10,
              bandChange: -5 }, price: "104.5", percent: "", same: true },
            { tag: "no rrp compares with 0", map: {}, price: "216", percent: "", same: false },
            { tag: "another percent", map: { trade: false, rrp: 150, custDiscPcnt: 10 },
              price: "150", percent: "5", same: false }
        ]
    }
    function test_retailUnchanged(data) {
        compare(PriceMath.retailUnchanged(data.map, data.price, data.percent), data.same)
    }

    function test_retailMap_data() {
        return [
            { tag: "with the retail price", withRrp: true,
              result: { trade: false, rrp: 150, custDiscPcnt: 10, allChange: 5 } },
            { tag: "table retail price kept", withRrp: false,
              result: { trade: false, rrp: 100, custDiscPcnt: 10, allChange: 5 } }
        ]
    }
    function test_retailMap(data) {
        compare(PriceMath.retailMap({ rrp: 100, allChange: 5 }, "150", "10", data.withRrp),
                data.result)
    }

    function test_priceTexts_data() {
        return [
            { tag: "final price", value: 194.4, manual: "194.40", option: "194.40" },
            { tag: "zero", value: 0, manual: "0.00", option: "" },
            { tag: "below a tenth of a cent", value: 0.0004, manual: "0.00", option: "" },
            { tag: "not finite", value: NaN, manual: "0.00", option: "" }
        ]
    }
    function test_priceTexts(data) {
        compare(PriceMath.priceText(data.value), data.manual)
        compare(PriceMath.optionPriceText(data.value), data.option)
    }

    function test_decodeEntities_data() {
        return [
            { tag: "pound", text: "&pound;", decoded: "\u00a3" },
            { tag: "euro by number", text: "&#8364;", decoded: "\u20ac" },
            { tag: "hex", text: "&#xA3;", decoded: "\u00a3" },
            { tag: "plain sign", text: "$", decoded: "$" },
            { tag: "unknown entity", text: "&bogus;", decoded: "&bogus;" },
            { tag: "out of range", text: "&#99999999;", decoded: "&#99999999;" }
        ]
    }
    function test_decodeEntities(data) {
        compare(PriceMath.decodeEntities(data.text), data.decoded)
    }
}
