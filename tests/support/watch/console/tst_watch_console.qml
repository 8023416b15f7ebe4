import QtQuick 2.15
import QtTest 1.15

// Must fail: a console warning is a fault even without a file and line.
TestCase {
    name: "WatchConsole"

    function initTestCase() {
        warningWatch.arm()
    }
    function cleanup() {
        compare(warningWatch.take(), [], "no warnings")
    }

    function test_warn() {
        console.warn("x")
    }
}
