.pragma library

// A flag from a settings store, which may hand it back as text.
function isTrue(value) {
    return value === true || value === "true"
}
