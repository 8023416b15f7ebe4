import QtQuick 2.15
import QtQuick.Controls 2.15

// A combo box whose "add..." entry asks for a new entry. It runs over a ComboBoxModel given as
// `cbmodel`, or over a plain list of texts given as its model.
ComboBox {
    id: control

    property var cbmodel: null
    // 0 to 3: the entries are products, suppliers, ranges or colours of the catalogue.
    property int level: -1
    property string newItemLabel: ""
    readonly property alias addDialog: newItemDialog

    readonly property string addEntry: "add..."
    readonly property var levelKinds: ["product", "supplier", "range", "colour"]
    readonly property var levelSelections: ["productSelected", "supplierSelected",
        "rangeSelected", "colourSelected"]

    implicitHeight: 35
    model: cbmodel ? cbmodel.comboList : []
    popup.width: Math.max(control.width, popup.implicitWidth)

    // Only a user's choice opens the dialog: a refill that lands on the entry must not.
    onActivated: function(index) {
        if (String(control.textAt(index)).toLowerCase() !== control.addEntry)
            return
        control.currentIndex = -1
        newItemDialog.newtext = ""
        newItemDialog.open()
    }

    function addText(text) {
        text = String(text).trim()
        if (text === "")
            return
        if (cbmodel) {
            cbmodel.addElement(text)
            // Set after the refill, which may have moved or reset the selection.
            control.currentIndex = cbmodel.index(text)
        } else {
            var list = []
            for (var i = 0; i < control.count; ++i)
                list.push(String(control.textAt(i)))
            if (list.indexOf(text) < 0) {
                var at = list.indexOf(control.addEntry)
                if (at < 0)
                    list.push(text)
                else
                    list.splice(at, 0, text)
                control.model = list
            }
            control.currentIndex = list.indexOf(text)
        }
        _myOrder.changed = true
        if (level >= 0 && level < levelKinds.length) {
            _myOrder.addProductDbItem(text, levelKinds[level])
            _myOrder[levelSelections[level]](control.currentIndex)
        }
    }

    NewItemDialog {
        id: newItemDialog
        objectName: "newItemDialog"
        parent: typeof mainPage !== "undefined" ? mainPage : Overlay.overlay
        x: parent ? (parent.width - width) / 2 : 0
        y: 10
        itemLabel: control.newItemLabel
        onAccepted: control.addText(newtext)
    }
}
