.pragma library
.import "SettingFlags.js" as Flags

// The capture screen's field rules that depend only on their inputs, kept apart from the
// screen so they can be checked as tables.

var buildoutSides = [" ", "12mm", "25mm", "37mm", "50mm"]

// A whole number of millimetres from field or file text: decimal digits only, 0 otherwise.
function toInt(value) {
    if (typeof value === "number")
        return isFinite(value) ? Math.trunc(value) : 0
    var text = String(value === undefined || value === null ? "" : value).trim()
    if (!/^[+-]?[0-9]+$/.test(text))
        return 0
    var n = parseInt(text, 10)
    return isFinite(n) ? n : 0
}

function startsWith(text, prefix) {
    return String(text).indexOf(prefix) === 0
}

function contains(text, part) {
    return String(text).indexOf(part) >= 0
}

function endsWith(text, suffix) {
    text = String(text)
    return text.length >= suffix.length && text.slice(text.length - suffix.length) === suffix
}

// What a shutter style calls for.
function styleRules(style) {
    style = String(style || "")
    return {
        cafe: startsWith(style, "Caf"),
        tier: startsWith(style, "Tier"),
        transom: contains(style, "with Transom"),
        split: contains(style, "no Transom"),
        divider: contains(style, "ivider"),
        divider2: contains(style, "ivider") && contains(style, "x 2"),
        // The data-map keys of the rails go by the end of the style's name.
        rail1Key: endsWith(style, "ivider Rail") || endsWith(style, "ivider Rail x 2"),
        rail2Key: endsWith(style, "ivider Rail x 2")
    }
}

// What a frame style calls for.
function frameRules(frame) {
    frame = String(frame || "")
    return {
        zidi: contains(frame, "Zidi"),
        zidiMulti: contains(frame, "Zidi Multi"),
        zidiL: contains(frame, "Zidi L"),
        zidiStyle: contains(frame, "Zidi L") || contains(frame, "Zidi Mini L"),
        noBifold: contains(frame, " Micro") || contains(frame, " Mini"),
        buildOuts: !contains(frame, "Classic")
    }
}

// The group that offers frame styles for a shutter style; "" for no style.
function frameStyleGroup(style) {
    if (!style)
        return ""
    if (startsWith(style, "Caf"))
        return "Frame Style Cafe-"
    return startsWith(style, "Tier") ? "Frame Style Tier-" : "Frame Style"
}

// The group that offers frame applications when the shutter style is chosen; "" for no style.
function applicationGroupForStyle(style, frame) {
    if (!style)
        return ""
    if (startsWith(style, "Caf"))
        return "Frame Application Cafe-"
    return contains(frame, "Zidi") ? "Frame Application Zidi-" : "Frame Application"
}

// The group that offers frame applications when the frame style is chosen: null leaves the
// list as it is (cafe styles), "" empties it (no frame).
function applicationGroupForFrame(style, frame) {
    if (startsWith(style, "Caf"))
        return null
    if (!frame)
        return ""
    return contains(frame, "Zidi L") ? "Frame Application Zidi-" : "Frame Application"
}

// Reduces a typed panel configuration to a valid one. Each character is judged against the
// character before it in the typed text.
function checkPanels(typed, style, frame, transomShown) {
    var text = String(typed || "").toUpperCase()
    var cafe = startsWith(style, "Caf")
    var lLimit = cafe ? "LL" : "LLL"
    var rLimit = cafe ? "RR" : "RRR"
    var noBifold = frameRules(frame).noBifold
    var valid = ""
    var tposts = 0
    var cpanels = 0
    var panels = 0
    for (var i = 0; i < text.length; ++i) {
        var c = text.charAt(i)
        var prev = i > 0 ? text.charAt(i - 1) : ""
        if (cafe && panels >= 4)
            continue
        if (c === "T") {
            if (i > 0 && (prev === "L" || prev === "R") && !transomShown && !cafe) {
                valid += c
                ++tposts
            }
        } else if (c === "R") {
            if (noBifold && prev === "R")
                continue
            if (!endsWith(valid, rLimit)) {
                valid += c
                ++panels
            }
        } else if (c === "L") {
            if (noBifold && prev === "L")
                continue
            if ((i === 0 || (prev !== "R" && prev !== "C")) && !endsWith(valid, lLimit)) {
                valid += c
                ++panels
            }
        } else if (c === "C") {
            if (prev === "L") {
                valid += c
                ++cpanels
            }
        }
    }
    return {
        text: valid,
        tposts: tposts,
        cpanels: cpanels,
        panels: panels,
        panelsText: panels > 0 ? " Panels: " + panels : ""
    }
}

// The area of a width and height in mm as square metres with two decimals; "" for none.
function areaText(width, height) {
    var area = toInt(width) * toInt(height)
    return area === 0 ? "" : (area / 1000000).toFixed(2) + "sqm"
}

// Pre-assembled or flat-packed delivery. `limits` holds mxpaWidth, fpmaxlen and fpmaxarea;
// flat and pre are the choices as they stand.
function flatPack(width, height, widthEdited, flat, pre, limits) {
    var w = toInt(width)
    var area = w * toInt(height)
    var r = { flat: flat, pre: pre, flatEnabled: true, preEnabled: true, areaText: areaText(w, height) }
    if (widthEdited && w > 1750 && w <= 2600) {
        r.flat = true
        r.pre = false
    }
    if (w <= limits.mxpaWidth && area <= limits.fpmaxarea) {
        r.pre = true
        r.flat = false
        r.flatEnabled = false
    } else if (w > limits.fpmaxlen || area > limits.fpmaxarea) {
        r.flat = true
        r.pre = false
        r.preEnabled = false
    } else if (!r.flat && !r.pre) {
        r.flat = true
    }
    return r
}

// The assembly help, from the same three settings.
function assemblyHelp(mxpaWidth, fpmaxlen, fpmaxarea) {
    return "Widths up to " + mxpaWidth + "mm are delivered pre-assembled.\n"
            + "Widths above  " + fpmaxlen + "mm width or " + (fpmaxarea / 1000000).toFixed(1)
            + "sqm are delivered flat packed.\n"
            + "Between " + mxpaWidth + " and " + fpmaxlen
            + " width, default is flat pack\nbut can be selected as pre-assembled."
}

function customBuildoutText(left, right, top, bottom) {
    return "L:" + left + " R:" + right + " T:" + top + " B:" + bottom
}

// The rows of the four side lists (left, right, top, bottom) for a stored custom text.
function customBuildoutRows(text) {
    var parts = String(text || "").split(/L:|R:|T:|B:/)
    var rows = [0, 0, 0, 0]
    if (parts.length <= 3)
        return rows
    for (var side = 0; side < 4; ++side) {
        var part = String(parts[side + 1] === undefined ? "" : parts[side + 1]).trim()
        for (var k = 0; k < buildoutSides.length; ++k) {
            if (buildoutSides[k].trim() === part) {
                rows[side] = k
                break
            }
        }
    }
    return rows
}

// A flag from a settings store, which may hand it back as text.
function toBool(value) {
    return Flags.isTrue(value)
}
