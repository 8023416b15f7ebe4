import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "qrc:/qml/comps"
import "PriceMath.js" as PriceMath

// The trade calculator: trade price, trade discount, markup and tax give the selling price,
// less the customer's discount. Reads the dialog (priceCalc) through the enclosing scope.
ColumnLayout {
    id: pane
    objectName: "tradeCalc"

    property bool edited: false
    // False while the fields are filled from the map, so filling is no edit.
    property bool filling: false
    readonly property var tradeMap: PriceMath.tradeMap({}, fields)
    readonly property var figures: PriceMath.tradeFigures(tradeMap, _myOrder.tradeSteps(tradeMap),
        percentField.text)
    readonly property bool marginShown: figures.tradePrice !== 0
    readonly property string vatRate: vatCombo.currentIndex < 0 ? "" : vatCombo.currentText
    readonly property var fields: ({
        tradePrice: tradePriceField.text, tradeDisc: tradeDiscField.text,
        markup: markupField.text, custDiscPcnt: percentField.text, vatRate: pane.vatRate
    })

    spacing: 6

    Label {
        text: "Trade to Retail Price Calculator"
        font.bold: true
        font.pixelSize: Style.largeSize
    }
    Label {
        objectName: "tradeItemInfo"
        // Built by the item from its numbers; wraps rather than widening the dialog.
        textFormat: Text.RichText
        wrapMode: Text.WordWrap
        Layout.preferredWidth: 420
        text: priceCalc.itemText
    }

    GridLayout {
        columns: 3
        columnSpacing: 10

        Label { text: "Trade Price" }
        TextField {
            id: tradePriceField
            objectName: "tradePriceField"
            Layout.preferredWidth: 110
            readOnly: !priceCalc.showTabs
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            validator: DoubleValidator {
                bottom: 0; top: 10000; decimals: 2
                notation: DoubleValidator.StandardNotation; locale: "C"
            }
            onTextChanged: pane.fieldEdited(this)
        }
        Label { objectName: "tradePriceFig"; Layout.preferredWidth: 90; text: PriceMath.toFixed(pane.figures.tradePrice) }

        Label { text: "Trade Discount %" }
        TextField {
            id: tradeDiscField
            objectName: "tradeDiscField"
            Layout.preferredWidth: 110
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            validator: DoubleValidator {
                bottom: 0; top: 100; decimals: 2
                notation: DoubleValidator.StandardNotation; locale: "C"
            }
            onTextChanged: pane.fieldEdited(this)
        }
        Label { objectName: "discountedFig"; Layout.preferredWidth: 90; text: PriceMath.toFixed(pane.figures.discounted) }

        Label { text: "Markup %" }
        TextField {
            id: markupField
            objectName: "markupField"
            Layout.preferredWidth: 110
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            validator: DoubleValidator {
                bottom: 0; top: 100; decimals: 2
                notation: DoubleValidator.StandardNotation; locale: "C"
            }
            onTextChanged: pane.fieldEdited(this)
        }
        Label { objectName: "markedFig"; Layout.preferredWidth: 90; text: PriceMath.toFixed(pane.figures.marked) }

        Label { text: "VAT %" }
        ComboBox {
            id: vatCombo
            objectName: "vatCombo"
            // The two choices stay whatever the account's tax rate is.
            model: ["20", "0"]
            currentIndex: -1
            onActivated: pane.edited = true
        }
        Label { objectName: "withTaxFig"; Layout.preferredWidth: 90; text: PriceMath.toFixed(pane.figures.withTax) }

        Label { text: "Discount" }
        // A positioner, not a layout: a nested layout here made the grid re-layout forever.
        Row {
            spacing: 4
            Button {
                id: amountSwitch
                objectName: "tradeDiscSwitch"
                checkable: true
                text: checked ? priceCalc.currencySign : "%"
                width: 40
            }
            TextField {
                id: percentField
                objectName: "tradePercentField"
                width: 110
                visible: !amountSwitch.checked
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                validator: DoubleValidator {
                    bottom: -100; top: 100; decimals: 4
                    notation: DoubleValidator.StandardNotation; locale: "C"
                }
                onTextChanged: {
                    if (pane.fieldEdited(this))
                        amountField.text = PriceMath.toFixed(
                                    PriceMath.amountFromPercent(pane.figures.withTax, text))
                }
            }
            TextField {
                id: amountField
                objectName: "tradeAmountField"
                width: 110
                visible: amountSwitch.checked
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                validator: DoubleValidator {
                    bottom: -1000; top: 1000; decimals: 2
                    notation: DoubleValidator.StandardNotation; locale: "C"
                }
                onTextChanged: {
                    if (pane.fieldEdited(this))
                        percentField.text = PriceMath.fieldText(
                                    PriceMath.percentFromAmount(pane.figures.withTax, text, 5), 5)
                }
            }
            HelpButton {
                info: "You can switch between a % and a value for the customer discount."
            }
        }
        Label {
            objectName: "tradeOtherForm"
            Layout.preferredWidth: 90
            text: PriceMath.num(percentField.text) === 0 ? ""
                  : amountSwitch.checked ? "(" + PriceMath.fieldText(percentField.text, 5) + "%)"
                                         : "(" + PriceMath.toFixed(PriceMath.num(amountField.text)) + ")"
        }

        Label { text: "Final Price" }
        Item { Layout.preferredHeight: 1 }
        Label {
            objectName: "tradeFinalFig"
            Layout.preferredWidth: 90
            font.bold: true
            text: PriceMath.toFixed(pane.figures.finalPrice)
        }

        // The row keeps its place while hidden: a row appearing with the first digit of the
        // trade price made the grid and the dialog lay each other out in a loop.
        Label {
            objectName: "marginLabel"
            text: "Margin"
            opacity: pane.marginShown ? 1 : 0
        }
        Item { Layout.preferredHeight: 1 }
        Label {
            objectName: "marginFig"
            Layout.preferredWidth: 90
            opacity: pane.marginShown ? 1 : 0
            text: PriceMath.toFixed(pane.figures.margin)
        }
    }

    // Only what the user types counts, and only the field being typed drives its partner.
    function fieldEdited(field) {
        if (filling || !field.activeFocus)
            return false
        edited = true
        return true
    }

    function clear() {
        filling = true
        tradePriceField.text = ""
        tradeDiscField.text = ""
        markupField.text = ""
        percentField.text = ""
        amountField.text = ""
        vatCombo.currentIndex = -1
        filling = false
        edited = false
    }

    function populate() {
        clear()
        filling = true
        var map = priceCalc.calcMap
        if (map.trade === true) {
            tradePriceField.text = PriceMath.toFixed(PriceMath.num(map.tradePrice))
            tradeDiscField.text = PriceMath.fieldText(map.tradeDisc, 2)
            markupField.text = PriceMath.fieldText(map.markup, 2)
            percentField.text = PriceMath.fieldText(map.custDiscPcnt, 5)
            vatCombo.currentIndex = map.applyVat === true ? 0 : 1
        } else {
            markupField.text = String(staticSettings.value("defMarkup_s", ""))
        }
        amountField.text = PriceMath.toFixed(
                    PriceMath.amountFromPercent(figures.withTax, percentField.text))
        filling = false
        edited = false
    }

    function accept() {
        if (!edited || PriceMath.tradeUnchanged(priceCalc.calcMap, fields))
            return
        priceCalc.store(PriceMath.tradeMap(priceCalc.calcMap, fields), figures.finalPrice)
    }
}
