import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15

Item {
    id: root
    width: 400
    height: 400

    ListView {
        id: listView
        width: 200
        height: 200
        model: objectModel
        delegate: Text {
            property var item: qtObject
            text: a
        }
    }

    Column {
        y: 200
        Repeater {
            id: repeater
            model: variantModel
            delegate: Text { text: qtVariant }
        }
    }

    ComboBox {
        id: combo
        x: 200
        model: comboModel.comboList
    }

    TestCase {
        name: "Models"
        when: windowShown

        function initTestCase() {
            warningWatch.arm()
        }
        function cleanup() {
            compare(warningWatch.take(), [], "no warnings")
        }

        function init() {
            fixture.reset()
        }

        function test_listViewReadsRoles() {
            compare(listView.count, 2)
            listView.forceLayout()
            var row = listView.itemAtIndex(1)
            verify(row !== null)
            compare(row.text, "A2")
            compare(row.item, objectModel.get(1))
            objectModel.get(1).a = "changed"
            compare(row.text, "changed")
        }

        function test_overloads() {
            var first = objectModel.get(0)
            verify(first !== null)
            compare(first.objectName, "first")
            var second = objectModel.get(1)
            objectModel.remove(second)
            compare(objectModel.count, 1)
            compare(objectModel.get(0), first)
            objectModel.remove(0)
            compare(objectModel.count, 0)
        }

        function test_refusals() {
            compare(objectModel.get(99), null)
            compare(objectModel.get(-1), null)
            objectModel.append(comboModel)
            objectModel.append(null)
            objectModel.insert(99, objectModel.get(0))
            objectModel.remove(99)
            objectModel.remove(comboModel)
            compare(objectModel.count, 2)
            compare(objectModel.indexOf(comboModel), -1)
        }

        function test_repeaterFollowsValues() {
            compare(repeater.count, 2)
            compare(repeater.itemAt(1).text, "kitchen")
            variantModel.append("landing")
            compare(variantModel.count, 3)
            compare(repeater.count, 3)
            compare(repeater.itemAt(2).text, "landing")
        }

        function test_comboBoxFollowsList() {
            compare(combo.count, 2)
            comboModel.addElement("Lounge")
            compare(comboModel.count, 3)
            compare(combo.count, 3)
            compare(combo.textAt(1), "Lounge")
            compare(combo.textAt(2), "add...")
        }

        function test_notCreatable_data() {
            return [
                { tag: "ObjectListModel", source: "import VeskOrder 1.0; ObjectListModel {}" },
                { tag: "ComboBoxModel", source: "import ComboBoxModel 1.0; ComboBoxModel {}" }
            ]
        }

        function test_notCreatable(data) {
            var message = ""
            try {
                Qt.createQmlObject(data.source, root, "created")
            } catch (e) {
                message = e.message
            }
            verify(message.indexOf("!!") >= 0, message)
        }
    }
}
