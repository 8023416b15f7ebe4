import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml/CaptureRules.js" as Rules

TestCase {
    name: "CaptureRules"

    readonly property var defaults: ({ mxpaWidth: 1750, fpmaxlen: 2600, fpmaxarea: 3900000 })

    function initTestCase() {
        warningWatch.arm()
    }
    function cleanup() {
        compare(warningWatch.take(), [], "no warnings")
    }

    function test_checkPanels_data() {
        var full = "Full Height"
        var frame = "Standard L Frame"
        return [
            { tag: "lower case", typed: "lrtlr", style: full, frame: frame, transom: false,
              text: "LRTLR", tposts: 1, cpanels: 0, panels: " Panels: 4", astragal: true },
            { tag: "leading T", typed: "TLR", style: full, frame: frame, transom: false,
              text: "LR", tposts: 0, cpanels: 0, panels: " Panels: 2", astragal: true },
            { tag: "fourth L", typed: "LLLL", style: full, frame: frame, transom: false,
              text: "LLL", tposts: 0, cpanels: 0, panels: " Panels: 3", astragal: false },
            { tag: "L after R", typed: "LRL", style: full, frame: frame, transom: false,
              text: "LR", tposts: 0, cpanels: 0, panels: " Panels: 2", astragal: true },
            { tag: "micro frame bars bi-folds", typed: "LLRR", style: full,
              frame: "Standard Micro Frame", transom: false,
              text: "LR", tposts: 0, cpanels: 0, panels: " Panels: 2", astragal: true },
            { tag: "mini frame bars bi-folds", typed: "LLRR", style: full, frame: "Zidi Mini L",
              transom: false, text: "LR", tposts: 0, cpanels: 0, panels: " Panels: 2", astragal: true },
            { tag: "micro without the blank allows bi-folds", typed: "LLRR", style: full,
              frame: "StandardMicro", transom: false,
              text: "LLRR", tposts: 0, cpanels: 0, panels: " Panels: 4", astragal: true },
            { tag: "cafe limits", typed: "LLLRRR", style: "Cafe Style", frame: frame, transom: false,
              text: "LLRR", tposts: 0, cpanels: 0, panels: " Panels: 4", astragal: true },
            { tag: "cafe drops T", typed: "LTR", style: "Cafe Style", frame: frame, transom: false,
              text: "LR", tposts: 0, cpanels: 0, panels: " Panels: 2", astragal: true },
            { tag: "cafe stops at four panels", typed: "LRTLRLR", style: "Cafe Style", frame: frame,
              transom: false, text: "LRLR", tposts: 0, cpanels: 0, panels: " Panels: 4",
              astragal: true },
            { tag: "transom drops T", typed: "LTR", style: "Tier on Tier with Transom", frame: frame,
              transom: true, text: "LR", tposts: 0, cpanels: 0, panels: " Panels: 2", astragal: true },
            { tag: "custom positions", typed: "LCRTLCR", style: "Divider Rail x 2",
              frame: "Zidi Multi L Frame", transom: false,
              text: "LCRTLCR", tposts: 1, cpanels: 2, panels: " Panels: 4", astragal: true },
            { tag: "C and then L after C", typed: "RCL", style: full, frame: frame, transom: false,
              text: "R", tposts: 0, cpanels: 0, panels: " Panels: 1", astragal: false },
            { tag: "junk from a file", typed: "x1?l <b>r", style: full, frame: frame, transom: false,
              text: "LR", tposts: 0, cpanels: 0, panels: " Panels: 2", astragal: true },
            { tag: "empty", typed: "", style: full, frame: frame, transom: false,
              text: "", tposts: 0, cpanels: 0, panels: "", astragal: false },
            { tag: "six T-posts", typed: "LTLTLTLTLTLTL", style: full, frame: frame, transom: false,
              text: "LTLTLTLTLTLTL", tposts: 6, cpanels: 0, panels: " Panels: 7", astragal: false }
        ]
    }
    function test_checkPanels(data) {
        var r = Rules.checkPanels(data.typed, data.style, data.frame, data.transom)
        compare(r.text, data.text)
        compare(r.tposts, data.tposts)
        compare(r.cpanels, data.cpanels)
        compare(r.panelsText, data.panels)
        compare(_myOrder.takesAstragal(r.text), data.astragal)
    }

    function test_flatPack_data() {
        return [
            { tag: "typed width between the limits", w: 1800, h: 2000, edited: true,
              flat: false, pre: true, outFlat: true, outPre: false, flatOn: true, preOn: true,
              area: "3.60sqm" },
            { tag: "narrow and small", w: 1700, h: 2000, edited: true,
              flat: true, pre: false, outFlat: false, outPre: true, flatOn: false, preOn: true,
              area: "3.40sqm" },
            { tag: "narrow but large", w: 1700, h: 2400, edited: false,
              flat: false, pre: true, outFlat: true, outPre: false, flatOn: true, preOn: false,
              area: "4.08sqm" },
            { tag: "wide", w: 2700, h: 1000, edited: true,
              flat: false, pre: true, outFlat: true, outPre: false, flatOn: true, preOn: false,
              area: "2.70sqm" },
            { tag: "area above the limit", w: 1900, h: 2100, edited: false,
              flat: false, pre: true, outFlat: true, outPre: false, flatOn: true, preOn: false,
              area: "3.99sqm" },
            { tag: "restored pre-assembled kept", w: 1800, h: 2000, edited: false,
              flat: false, pre: true, outFlat: false, outPre: true, flatOn: true, preOn: true,
              area: "3.60sqm" },
            { tag: "neither chosen", w: 1800, h: 2000, edited: false,
              flat: false, pre: false, outFlat: true, outPre: false, flatOn: true, preOn: true,
              area: "3.60sqm" },
            { tag: "width at the pre-assembled limit", w: 1750, h: 2000, edited: true,
              flat: true, pre: false, outFlat: false, outPre: true, flatOn: false, preOn: true,
              area: "3.50sqm" },
            { tag: "width at the flat-pack limit", w: 2600, h: 1000, edited: true,
              flat: false, pre: true, outFlat: true, outPre: false, flatOn: true, preOn: true,
              area: "2.60sqm" },
            { tag: "nothing measured", w: 0, h: 0, edited: false,
              flat: true, pre: false, outFlat: false, outPre: true, flatOn: false, preOn: true,
              area: "" },
            { tag: "text that is no number", w: "12abc", h: "Infinity", edited: true,
              flat: true, pre: false, outFlat: false, outPre: true, flatOn: false, preOn: true,
              area: "" }
        ]
    }
    function test_flatPack(data) {
        var r = Rules.flatPack(data.w, data.h, data.edited, data.flat, data.pre, defaults)
        compare(r.flat, data.outFlat, "Flat-Pack")
        compare(r.pre, data.outPre, "Pre-assembled")
        compare(r.flatEnabled, data.flatOn, "Flat-Pack enabled")
        compare(r.preEnabled, data.preOn, "Pre-assembled enabled")
        compare(r.areaText, data.area)
    }

    function test_assemblyHelp() {
        compare(Rules.assemblyHelp(1750, 2600, 3900000),
                "Widths up to 1750mm are delivered pre-assembled.\n"
                + "Widths above  2600mm width or 3.9sqm are delivered flat packed.\n"
                + "Between 1750 and 2600 width, default is flat pack\nbut can be selected as pre-assembled.")
    }

    function test_customBuildout_data() {
        return [
            { tag: "left and bottom", sides: [2, 0, 0, 1], text: "L:25mm R:  T:  B:12mm" },
            { tag: "all sides", sides: [1, 2, 3, 4], text: "L:12mm R:25mm T:37mm B:50mm" },
            { tag: "none", sides: [0, 0, 0, 0], text: "L:  R:  T:  B: " }
        ]
    }
    function test_customBuildout(data) {
        var s = Rules.buildoutSides
        var text = Rules.customBuildoutText(s[data.sides[0]], s[data.sides[1]], s[data.sides[2]],
                                            s[data.sides[3]])
        compare(text, data.text)
        // Reopening selects the same sides, so OK stores the same text again.
        var rows = Rules.customBuildoutRows(text)
        compare(rows, data.sides)
        compare(Rules.customBuildoutText(s[rows[0]], s[rows[1]], s[rows[2]], s[rows[3]]), text)
    }

    function test_customBuildoutRows_data() {
        return [
            { tag: "empty", text: "", rows: [0, 0, 0, 0] },
            { tag: "too few parts", text: "L:25mm R:12mm", rows: [0, 0, 0, 0] },
            { tag: "four parts", text: "L:25mm R:12mm T:50mm", rows: [2, 1, 4, 0] },
            { tag: "unknown size", text: "L:99mm R:12mm T: B:", rows: [0, 1, 0, 0] },
            { tag: "extra blanks", text: "L: 37mm R:   T:12mm  B:  50mm ", rows: [3, 0, 1, 4] }
        ]
    }
    function test_customBuildoutRows(data) {
        compare(Rules.customBuildoutRows(data.text), data.rows)
    }

    function test_toInt_data() {
        return [
            { tag: "digits", value: "1800", n: 1800 },
            { tag: "blanks", value: " 7 ", n: 7 },
            { tag: "empty", value: "", n: 0 },
            { tag: "undefined", value: undefined, n: 0 },
            { tag: "exponent", value: "1e3", n: 0 },
            { tag: "hexadecimal", value: "0x10", n: 0 },
            { tag: "trailing letters", value: "12abc", n: 0 },
            { tag: "leading zero is decimal", value: "010", n: 10 },
            { tag: "infinite text", value: "Infinity", n: 0 },
            { tag: "infinite number", value: Infinity, n: 0 },
            { tag: "not a number", value: NaN, n: 0 },
            { tag: "number", value: 450, n: 450 }
        ]
    }
    function test_toInt(data) {
        compare(Rules.toInt(data.value), data.n)
    }

    function test_styleRules_data() {
        return [
            { tag: "full height", style: "Full Height", cafe: false, tier: false, transom: false,
              split: false, divider: false, divider2: false, rail1: false, rail2: false,
              frames: "Frame Style" },
            { tag: "tier with transom", style: "Tier on Tier with Transom", cafe: false, tier: true,
              transom: true, split: false, divider: false, divider2: false, rail1: false,
              rail2: false, frames: "Frame Style Tier-" },
            { tag: "tier no transom", style: "Tier on Tier no Transom", cafe: false, tier: true,
              transom: false, split: true, divider: false, divider2: false, rail1: false,
              rail2: false, frames: "Frame Style Tier-" },
            { tag: "divider rail", style: "Divider Rail", cafe: false, tier: false, transom: false,
              split: false, divider: true, divider2: false, rail1: true, rail2: false,
              frames: "Frame Style" },
            { tag: "divider rail x 2", style: "Divider Rail x 2", cafe: false, tier: false,
              transom: false, split: false, divider: true, divider2: true, rail1: true, rail2: true,
              frames: "Frame Style" },
            // The row shows for any divider style; the keys only for the names' endings.
            { tag: "divider rail premium", style: "Divider Rail x 2 Premium", cafe: false,
              tier: false, transom: false, split: false, divider: true, divider2: true,
              rail1: false, rail2: false, frames: "Frame Style" },
            { tag: "cafe", style: "Cafe Style", cafe: true, tier: false, transom: false,
              split: false, divider: false, divider2: false, rail1: false, rail2: false,
              frames: "Frame Style Cafe-" },
            { tag: "no style", style: "", cafe: false, tier: false, transom: false, split: false,
              divider: false, divider2: false, rail1: false, rail2: false, frames: "" }
        ]
    }
    function test_styleRules(data) {
        var r = Rules.styleRules(data.style)
        compare(r.cafe, data.cafe, "cafe")
        compare(r.tier, data.tier, "tier")
        compare(r.transom, data.transom, "transom")
        compare(r.split, data.split, "split")
        compare(r.divider, data.divider, "divider")
        compare(r.divider2, data.divider2, "divider2")
        compare(r.rail1Key, data.rail1, "rail 1 key")
        compare(r.rail2Key, data.rail2, "rail 2 key")
        compare(Rules.frameStyleGroup(data.style), data.frames)
    }

    function test_frameRules_data() {
        return [
            { tag: "standard", frame: "Standard L Frame", multi: false, zidiStyle: false,
              noBifold: false, buildOuts: true, byStyle: "Frame Application",
              byFrame: "Frame Application" },
            { tag: "zidi multi", frame: "Zidi Multi L Frame", multi: true, zidiStyle: false,
              noBifold: false, buildOuts: true, byStyle: "Frame Application Zidi-",
              byFrame: "Frame Application" },
            { tag: "zidi l", frame: "Zidi L Frame", multi: false, zidiStyle: true,
              noBifold: false, buildOuts: true, byStyle: "Frame Application Zidi-",
              byFrame: "Frame Application Zidi-" },
            { tag: "zidi mini l", frame: "Zidi Mini L", multi: false, zidiStyle: true,
              noBifold: true, buildOuts: true, byStyle: "Frame Application Zidi-",
              byFrame: "Frame Application" },
            { tag: "micro", frame: "Standard Micro Frame", multi: false, zidiStyle: false,
              noBifold: true, buildOuts: true, byStyle: "Frame Application",
              byFrame: "Frame Application" },
            { tag: "classic", frame: "Classic Frame", multi: false, zidiStyle: false,
              noBifold: false, buildOuts: false, byStyle: "Frame Application",
              byFrame: "Frame Application" },
            { tag: "no frame", frame: "", multi: false, zidiStyle: false, noBifold: false,
              buildOuts: true, byStyle: "Frame Application", byFrame: "" }
        ]
    }
    function test_frameRules(data) {
        var r = Rules.frameRules(data.frame)
        compare(r.zidiMulti, data.multi, "zidi multi")
        compare(r.zidiStyle, data.zidiStyle, "zidi style")
        compare(r.noBifold, data.noBifold, "no bi-folds")
        compare(r.buildOuts, data.buildOuts, "build-outs")
        compare(Rules.applicationGroupForStyle("Full Height", data.frame), data.byStyle)
        compare(Rules.applicationGroupForFrame("Full Height", data.frame), data.byFrame)
        // Cafe styles keep their own applications whatever the frame.
        compare(Rules.applicationGroupForStyle("Cafe Style", data.frame), "Frame Application Cafe-")
        compare(Rules.applicationGroupForFrame("Cafe Style", data.frame), null)
        compare(Rules.applicationGroupForStyle("", data.frame), "")
    }
}
