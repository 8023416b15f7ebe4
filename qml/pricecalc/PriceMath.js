.pragma library

// The price calculators' arithmetic, kept apart from the dialog so it can be checked as tables.
// Every figure is finite: an empty field, a text that is no decimal number and a value that is
// not finite (a map from another user's file may hold texts or nulls) all count as 0.

var decimalRe = /^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$/

// The number of a field's text or of a map value; 0 when there is none.
function num(value) {
    if (typeof value === "number")
        return isFinite(value) ? value : 0
    if (typeof value !== "string")
        return 0
    var text = value.trim()
    if (!decimalRe.test(text))
        return 0
    var n = Number(text)
    return isFinite(n) ? n : 0
}

// A figure as the panes show it: empty for 0 or no number, else two decimals.
function toFixed(value) {
    if (typeof value !== "number" || !isFinite(value) || value === 0)
        return ""
    return value.toFixed(2)
}

// A value put into an input field: empty for 0, else at most `decimals` decimals.
function fieldText(value, decimals) {
    var n = num(value)
    if (n === 0)
        return ""
    return String(Number(n.toFixed(decimals)))
}

function round(value, decimals) {
    var n = Number(num(value).toFixed(decimals))
    return isFinite(n) ? n : 0
}

// The discount amount of a percentage of a price.
function amountFromPercent(price, percent) {
    var amount = num(price) * num(percent) / 100
    if (!(num(price) > 0))
        amount = -amount
    return isFinite(amount) ? amount : 0
}

// The percentage an amount is of a price; 0 without a price to divide by.
function percentFromAmount(price, amount, decimals) {
    if (!(num(price) > 0))
        return 0
    return round(num(amount) * 100 / num(price), decimals)
}

// The trade pane's figures from the pricing engine's trade steps of its map (tradeMap) and the
// customer's discount, so the pane shows what the priced item gets.
function tradeFigures(map, steps, percent) {
    var keep = 1 - num(percent) / 100
    var discounted = num(steps.discounted)
    var marked = num(steps.marked)
    var withTax = num(steps.retail)
    return {
        tradePrice: num(map.tradePrice),
        discounted: discounted,
        marked: marked,
        withTax: withTax,
        finalPrice: withTax * keep,
        margin: marked * keep - discounted
    }
}

// The trade pane's field values as the map stores them.
function tradeValues(fields) {
    return {
        tradePrice: num(fields.tradePrice),
        tradeDisc: num(fields.tradeDisc),
        markup: num(fields.markup),
        custDiscPcnt: num(fields.custDiscPcnt),
        vatRate: num(fields.vatRate)
    }
}

var tradeKeys = ["tradePrice", "tradeDisc", "markup", "custDiscPcnt", "vatRate"]

// True when the map already holds every value of the trade fields (a missing key counts as 0).
function tradeUnchanged(map, fields) {
    var values = tradeValues(fields)
    for (var i = 0; i < tradeKeys.length; ++i) {
        if (num(map[tradeKeys[i]]) !== values[tradeKeys[i]])
            return false
    }
    return true
}

function copyMap(map) {
    var copy = {}
    if (map) {
        for (var key in map)
            copy[key] = map[key]
    }
    return copy
}

// The map a trade OK stores: the other keys stay.
function tradeMap(map, fields) {
    var result = copyMap(map)
    var values = tradeValues(fields)
    result.trade = true
    for (var i = 0; i < tradeKeys.length; ++i)
        result[tradeKeys[i]] = values[tradeKeys[i]]
    result.applyVat = values.vatRate > 0
    return result
}

// What the retail pane starts from: the retail price and the discount percent.
function retailStart(map, itemPrice) {
    var rrp = num(map.rrp)
    if (rrp === 0)
        return { price: num(itemPrice), percent: 0 }
    if (map.trade)
        return { price: 0, percent: 0 }
    return {
        price: rrp * (1 + num(map.allChange) / 100) * (1 + num(map.bandChange) / 100),
        percent: num(map.custDiscPcnt)
    }
}

// The retail price the map stands for, as OK compares it: 0 without "rrp".
function retailFromMap(map) {
    if (num(map.rrp) === 0)
        return 0
    return round(retailStart(map, 0).price, 2)
}

function retailUnchanged(map, price, percent) {
    return retailFromMap(map) === round(price, 2) && num(map.custDiscPcnt) === num(percent)
}

// The map a retail OK stores; "rrp" only where the user entered the retail price.
function retailMap(map, price, percent, withRrp) {
    var result = copyMap(map)
    result.trade = false
    if (withRrp)
        result.rrp = num(price)
    result.custDiscPcnt = num(percent)
    return result
}

function retailFinal(price, amount) {
    return num(price) - num(amount)
}

// The text handed to the manual price: two decimals of a finite figure.
function priceText(value) {
    return num(value).toFixed(2)
}

// An option's price text: two decimals, empty below 0.001.
function optionPriceText(value) {
    var n = num(value)
    return n < 0.001 ? "" : n.toFixed(2)
}

var namedEntities = { amp: "&", lt: "<", gt: ">", quot: "\"", apos: "'", nbsp: "\u00a0",
                      pound: "\u00a3", euro: "\u20ac", dollar: "$", yen: "\u00a5", cent: "\u00a2" }

// The text of a setting written with HTML entities ("&pound;" is "£"); unknown ones stay.
function decodeEntities(text) {
    return String(text === undefined || text === null ? "" : text).replace(
                /&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[A-Za-z]+);/g, function(whole, name) {
        if (name.charAt(0) === "#") {
            var hex = name.charAt(1) === "x" || name.charAt(1) === "X"
            var code = parseInt(name.slice(hex ? 2 : 1), hex ? 16 : 10)
            return code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : whole
        }
        return namedEntities.hasOwnProperty(name) ? namedEntities[name] : whole
    })
}
