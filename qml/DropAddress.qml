import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0

// The one-off delivery address of the order, used instead of a registered one. Made for each
// opening; `finished()` follows both OK and Cancel.
Dialog {
    id: dialog
    objectName: "dropAddressDialog"

    signal finished()

    readonly property bool postcodeValid: Style.pcodeRe.test(postcodeField.text)
    readonly property bool phoneValid: /^07[0-9]{9}$/.test(phoneField.text)
    readonly property bool okEnabled: nameField.text.length > 2 && postcodeValid && phoneValid

    title: "Order Delivery Address"
    modal: true
    closePolicy: Popup.NoAutoClose
    x: parent ? (parent.width - width) / 2 : 0
    y: 10
    width: Math.min(parent ? parent.width - 20 : 480, 480)

    Component.onCompleted: fill()

    function settingList(key, fallback) {
        var v = staticSettings.value(key, fallback)
        if (v === undefined || v === null)
            return []
        if (typeof v === "object" && v.length !== undefined) {
            var list = []
            for (var i = 0; i < v.length; ++i)
                list.push(String(v[i]))
            return list
        }
        var text = String(v)
        return text === "" ? [] : text.split(",")
    }
    function textOf(v) {
        return v === undefined || v === null ? "" : String(v)
    }

    function fill() {
        var props = _myOrder.properties
        nameField.text = textOf(props.da_name)
        streetNumField.text = textOf(props.da_streetnum)
        streetField.text = textOf(props.da_street)
        buildingField.text = textOf(props.da_buildcomp)
        cityField.text = textOf(props.da_city)
        postcodeField.text = textOf(props.da_postcode)
        phoneField.text = textOf(props.da_phone)
        var countries = settingList("da_counties", "GBR")
        countryCombo.model = countries
        var at = countries.indexOf(textOf(props.da_country))
        countryCombo.currentIndex = at >= 0 ? at : (countries.length > 0 ? 0 : -1)
    }

    onAccepted: store()
    onRejected: finished()

    function store() {
        var props = _myOrder.properties
        props.da_used = true
        props.da_name = nameField.text
        props.da_streetnum = streetNumField.text
        props.da_street = streetField.text
        props.da_buildcomp = buildingField.text
        props.da_city = cityField.text
        props.da_postcode = postcodeField.text
        props.da_phone = phoneField.text
        props.da_country = String(countryCombo.currentText)
        _myOrder.properties = props
        _myOrder.changed = true
        _myOrder.saveOrder()
        finished()
    }

    // Assigns only a changed text, keeping the cursor where the typing was; an equal
    // assignment would run the change handler again.
    function upperCase(field) {
        var upper = field.text.toUpperCase()
        if (upper === field.text)
            return
        var cursor = field.cursorPosition
        field.text = upper
        field.cursorPosition = Math.min(cursor, upper.length)
    }
    function digitsOnly(field) {
        var digits = field.text.replace(/[^0-9]/g, "")
        if (digits === field.text)
            return
        var cursor = field.cursorPosition
        var removed = field.text.slice(0, cursor).replace(/[0-9]/g, "").length
        field.text = digits
        field.cursorPosition = Math.max(0, Math.min(cursor - removed, digits.length))
    }

    component FieldLabel: Label {
        property bool required: false
        property string caption: ""
        text: caption + (required ? "<font color='red'>*</font>" : "")
        textFormat: Text.StyledText
    }

    header: Label {
        text: dialog.title
        font.bold: true
        padding: 12
    }

    contentItem: ColumnLayout {
        spacing: 6
        Label {
            objectName: "dropAddressIntro"
            Layout.fillWidth: true
            text: "This will be used instead of a registered delivery address for your account.<br>Items marked <font color='red'>*</font> must be completed and valid."
            textFormat: Text.StyledText
            wrapMode: Text.Wrap
        }
        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: 8
            rowSpacing: 4

            FieldLabel { caption: "Name"; required: true }
            TextField {
                id: nameField
                objectName: "daName"
                Layout.fillWidth: true
                selectByMouse: true
            }
            FieldLabel { caption: "Street Number" }
            TextField {
                id: streetNumField
                objectName: "daStreetNum"
                Layout.fillWidth: true
                selectByMouse: true
            }
            FieldLabel { caption: "Address Line1" }
            TextField {
                id: streetField
                objectName: "daStreet"
                Layout.fillWidth: true
                selectByMouse: true
            }
            FieldLabel { caption: "Address Line2" }
            TextField {
                id: buildingField
                objectName: "daBuildComp"
                Layout.fillWidth: true
                selectByMouse: true
            }
            FieldLabel { caption: "Town/City" }
            TextField {
                id: cityField
                objectName: "daCity"
                Layout.fillWidth: true
                selectByMouse: true
            }
            FieldLabel { caption: "Postcode"; required: true }
            TextField {
                id: postcodeField
                objectName: "daPostcode"
                Layout.fillWidth: true
                selectByMouse: true
                color: dialog.postcodeValid ? "green" : "red"
                onTextChanged: dialog.upperCase(postcodeField)
            }
            FieldLabel { caption: "Mobile Phone"; required: true }
            TextField {
                id: phoneField
                objectName: "daPhone"
                Layout.fillWidth: true
                selectByMouse: true
                inputMethodHints: Qt.ImhDigitsOnly
                color: dialog.phoneValid ? "green" : "red"
                onTextChanged: dialog.digitsOnly(phoneField)
            }
            FieldLabel { caption: "Country" }
            ComboBox {
                id: countryCombo
                objectName: "daCountry"
                Layout.fillWidth: true
                implicitHeight: 35
            }
        }
    }

    // Two plain buttons side by side: a button box lets wide buttons overlap here.
    footer: Item {
        implicitHeight: buttonRow.implicitHeight + 24
        RowLayout {
            id: buttonRow
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Button {
                objectName: "daOk"
                text: "OK"
                enabled: dialog.okEnabled
                onClicked: dialog.accept()
            }
            Button {
                objectName: "daCancel"
                text: "Cancel"
                onClicked: dialog.reject()
            }
        }
    }
}
