.pragma library

// Helpers of the capture tests: finding controls, acting as a user does, reading files.

function holds(list, item) {
    for (var i = 0; i < list.length; ++i) {
        if (list[i] === item)
            return true
    }
    return false
}

function find(root, name) {
    if (!root)
        return null
    if (root.objectName === name)
        return root
    var kids = root.children || []
    var hit = null
    for (var i = 0; i < kids.length; ++i) {
        hit = find(kids[i], name)
        if (hit)
            return hit
    }
    // Popups keep their content outside the visual children.
    if (root.contentItem && root.contentItem !== root && !holds(kids, root.contentItem)) {
        hit = find(root.contentItem, name)
        if (hit)
            return hit
    }
    var data = root.data || []
    for (var k = 0; k < data.length; ++k) {
        if (holds(kids, data[k]))
            continue
        hit = find(data[k], name)
        if (hit)
            return hit
    }
    return null
}

// JSON text with the keys of every object in order, so that equal values give equal texts
// and a number never equals its text.
function canonical(value) {
    if (value === null || typeof value !== "object")
        return JSON.stringify(value)
    if (Array.isArray(value))
        return "[" + value.map(canonical).join(",") + "]"
    var keys = Object.keys(value).sort()
    return "{" + keys.map(function(k) { return JSON.stringify(k) + ":" + canonical(value[k]) }).join(",") + "}"
}

// An item's options as group -> "description|mult".
function options(item) {
    var out = {}
    var list = (item && item.options) || []
    for (var i = 0; i < list.length; ++i)
        out[list[i].group] = list[i].description + "|" + (list[i].mult === undefined ? "" : list[i].mult)
    return out
}
