import QtQuick 2.15
import QtTest 1.15
import VeskOrder 1.0

TestCase {
    name: "Order"

    function initTestCase() {
        warningWatch.arm()
    }
    function cleanup() {
        compare(warningWatch.take(), [], "no warnings")
    }

    function test_optionTypes_data() {
        return [
            { tag: "Option", source: "import VeskOrder 1.0; Option {}" },
            { tag: "OptionGroup", source: "import VeskOrder 1.0; OptionGroup {}" }
        ]
    }

    function test_optionTypes(data) {
        var group = Qt.createQmlObject(data.source, this)
        verify(group !== null)
        compare(group.multiple, 0)
        compare(group.descList.length, 0)
        compare(group.optionGroup, "")
        group.description = "64mm"
        compare(group.description, "64mm")
        group.destroy()
    }

    function test_uncreatable_data() {
        return [
            { tag: "VeskOrder", source: "import VeskOrder 1.0; VeskOrder {}" },
            { tag: "VeskOrderItem", source: "import VeskOrder 1.0; VeskOrderItem {}" }
        ]
    }

    function test_uncreatable(data) {
        var message = ""
        try {
            Qt.createQmlObject(data.source, this)
        } catch (e) {
            message = e.qmlErrors.map(function (err) { return err.message }).join(" ")
        }
        verify(message.indexOf("!!") >= 0, message)
    }

    function test_order() {
        _myOrder.clear()
        compare(_myOrder.getOptionsModel(), null)
        compare(_myOrder.getVeskOrderItem(), null)
        compare(VeskOrder.ForPosting, 3)
        compare(VeskOrder.ToSupplier, 8)
        _myOrder.deposit = NaN
        compare(_myOrder.deposit, 0)
        _myOrder.manOrderID = "ref 7"
        _myOrder.clear()
        compare(_myOrder.manOrderID, "")
        compare(_myOrder.apmins, 30)
    }
}
