import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "qrc:/qml/comps"
import "PriceMath.js" as PriceMath

// The retail calculator: a recommended retail price less the customer's discount. Reads the
// dialog (priceCalc) through the enclosing scope.
ColumnLayout {
    id: pane
    objectName: "retailCalc"

    property bool edited: false
    property bool filling: false
    readonly property real retailPrice: PriceMath.num(retailField.text)
    readonly property bool hasPrice: retailPrice !== 0
    readonly property real finalPrice: PriceMath.retailFinal(retailField.text, amountField.text)

    spacing: 6

    Label {
        text: "Price Calculator from RRP"
        font.bold: true
        font.pixelSize: Style.largeSize
    }
    Label {
        objectName: "retailItemInfo"
        // Built by the item from its numbers; wraps rather than widening the dialog.
        textFormat: Text.RichText
        wrapMode: Text.WordWrap
        Layout.preferredWidth: 420
        text: priceCalc.itemText
    }

    GridLayout {
        columns: 3
        columnSpacing: 10

        Label { text: "Retail Price" }
        TextField {
            id: retailField
            objectName: "retailPriceField"
            Layout.preferredWidth: 110
            readOnly: !priceCalc.showTabs
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            validator: DoubleValidator {
                bottom: 0; top: 10000; decimals: 2
                notation: DoubleValidator.StandardNotation; locale: "C"
            }
            onTextChanged: pane.fieldEdited(this)
        }
        Label { objectName: "retailPriceFig"; Layout.preferredWidth: 90; text: PriceMath.toFixed(pane.retailPrice) }

        Label { text: "Discount" }
        // A positioner, not a layout: a nested layout here made the grid re-layout forever.
        Row {
            spacing: 4
            Button {
                id: amountSwitch
                objectName: "retailDiscSwitch"
                checkable: true
                text: checked ? priceCalc.currencySign : "%"
                width: 40
            }
            TextField {
                id: percentField
                objectName: "retailPercentField"
                width: 110
                visible: !amountSwitch.checked
                enabled: pane.hasPrice
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                validator: DoubleValidator {
                    bottom: -100; top: 100; decimals: 4
                    notation: DoubleValidator.StandardNotation; locale: "C"
                }
                onTextChanged: {
                    if (pane.fieldEdited(this))
                        amountField.text = PriceMath.toFixed(
                                    PriceMath.amountFromPercent(pane.retailPrice, text))
                }
            }
            TextField {
                id: amountField
                objectName: "retailAmountField"
                width: 110
                visible: amountSwitch.checked
                enabled: pane.hasPrice
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                validator: DoubleValidator {
                    bottom: -1000; top: 1000; decimals: 2
                    notation: DoubleValidator.StandardNotation; locale: "C"
                }
                onTextChanged: {
                    if (pane.fieldEdited(this))
                        percentField.text = PriceMath.fieldText(
                                    PriceMath.percentFromAmount(pane.retailPrice, text, 4), 4)
                }
            }
            HelpButton {
                info: "You can switch between a % and a value for the customer discount."
            }
        }
        Label {
            objectName: "retailOtherForm"
            Layout.preferredWidth: 90
            text: PriceMath.num(percentField.text) === 0 ? ""
                  : amountSwitch.checked ? "(" + PriceMath.fieldText(percentField.text, 4) + "%)"
                                         : "(" + PriceMath.toFixed(PriceMath.num(amountField.text)) + ")"
        }

        Label { text: "Final Price" }
        Item { Layout.preferredHeight: 1 }
        Label {
            objectName: "retailFinalFig"
            Layout.preferredWidth: 90
            font.bold: true
            text: PriceMath.toFixed(pane.finalPrice)
        }
    }

    function fieldEdited(field) {
        if (filling || !field.activeFocus)
            return false
        edited = true
        return true
    }

    function clear() {
        filling = true
        retailField.text = ""
        percentField.text = ""
        amountField.text = ""
        filling = false
        edited = false
    }

    function populate() {
        clear()
        filling = true
        var start = PriceMath.retailStart(priceCalc.calcMap, priceCalc.origPrice)
        retailField.text = PriceMath.toFixed(start.price)
        percentField.text = PriceMath.fieldText(start.percent, 4)
        amountField.text = PriceMath.toFixed(PriceMath.amountFromPercent(start.price, start.percent))
        filling = false
        edited = false
    }

    // Nothing typed leaves the item alone, even where the field shows the table price.
    function accept() {
        if (!edited || PriceMath.retailUnchanged(priceCalc.calcMap, retailField.text, percentField.text))
            return
        priceCalc.store(PriceMath.retailMap(priceCalc.calcMap, retailField.text, percentField.text,
                                            priceCalc.showTabs), finalPrice)
    }
}
