import QtQuick 2.15
import QtTest 1.15

// Must fail: a binding that throws a TypeError.
TestCase {
    name: "WatchTypeError"

    property var missing: null
    property int broken: 0

    function initTestCase() {
        warningWatch.arm()
    }
    function cleanup() {
        compare(warningWatch.take(), [], "no warnings")
    }

    function test_typeError() {
        broken = Qt.binding(function() { return missing.length })
    }
}
