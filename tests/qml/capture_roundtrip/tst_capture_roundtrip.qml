import QtQuick 2.15
import QtTest 1.15
import ".."
import "../captureutil.js" as U

// Showing every item of an order and leaving the screen stores each item as it was.
CaptureHost {
    id: host

    TestCase {
        name: "CaptureRoundTrip"
        when: windowShown

        function initTestCase() {
            // The fixture catalogue has no Snugra tables for these two groups.
            warningWatch.arm(["Snugra Shutter/Extras/Astragal No such file or directory",
                              "Snugra Shutter/Extras/Louvre Size No such file or directory"])
        }
        function cleanup() {
            host.loaded = false
            compare(warningWatch.take(), [], "no warnings")
        }

        function clickTile(name) {
            tryVerify(function() { return U.find(host.screen, name) !== null }, 1000, name)
            mouseClick(U.find(host.screen, name))
        }
        function visitEveryItem() {
            var rooms = U.find(host.screen, "roomList")
            var items = U.find(host.screen, "itemList")
            var visited = 0
            for (var r = 0; r < roomsModel.count; ++r) {
                if (rooms.currentIndex !== r)
                    clickTile("roomTile" + r)
                compare(rooms.currentIndex, r)
                for (var i = 0; i < roomItemsModel.count; ++i) {
                    if (items.currentIndex !== i)
                        clickTile("itemTile" + i)
                    compare(items.currentIndex, i)
                    ++visited
                }
            }
            return visited
        }

        function test_everyItemKeepsItsData_data() {
            return [ { tag: "fixture order", orderID: "240601-1CP-1" } ]
        }
        function test_everyItemKeepsItsData(data) {
            verify(testFiles.loadFixture(data.orderID))
            host.loaded = true
            tryVerify(function() { return host.screen !== null })
            waitForRendering(host.screen)
            var expected = testFiles.fixture(data.orderID).items
            compare(visitEveryItem(), expected.length)
            host.leave()

            var items = testFiles.saved(data.orderID).items
            compare(items.length, expected.length)
            for (var i = 0; i < expected.length; ++i) {
                var tag = "item " + i + " (" + expected[i].room + ")"
                compare(U.canonical(items[i].data || {}), U.canonical(expected[i].data || {}),
                        tag + " data")
                compare(U.canonical(U.options(items[i])), U.canonical(U.options(expected[i])),
                        tag + " options")
                compare(items[i].width, expected[i].width, tag + " width")
                compare(items[i].drop, expected[i].drop, tag + " drop")
            }
        }
    }
}
