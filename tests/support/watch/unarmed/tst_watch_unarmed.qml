import QtQuick 2.15
import QtTest 1.15

// Must fail: a test file that never arms the watch would miss every console warning.
TestCase {
    name: "WatchUnarmed"

    function test_warn() {
        console.error("y")
    }
}
