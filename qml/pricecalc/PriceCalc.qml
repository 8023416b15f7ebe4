import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "PriceMath.js" as PriceMath

// Works out a selling price for the current item (or one of its options) from a trade price
// or a retail price. Nothing reaches the item before OK, except Reset, which returns it to its
// table price. The panes read this dialog's properties through the enclosing scope.
Dialog {
    id: priceCalc
    objectName: "priceCalc"

    // -1 for the item; a row of the item's option list for that option.
    property int optionIndex: -1
    property var orderItem: null
    property var currOption: null
    property var calcMap: ({})
    property real origPrice: 0
    // False when the map says which kind of price the table holds.
    property bool showTabs: true
    property string itemText: ""
    readonly property string currencySign: PriceMath.decodeEntities(Style.currency)

    modal: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: parent
    padding: 10
    standardButtons: Dialog.Ok | Dialog.Cancel | Dialog.Reset

    Component.onCompleted: {
        populate()
        open()
    }
    onAccepted: {
        if (calcTabs.currentIndex === 0)
            tradeCalc.accept()
        else
            retailCalc.accept()
    }
    onReset: resetPrice()

    header: TabBar {
        id: calcTabs
        objectName: "calcTabs"
        visible: priceCalc.showTabs
        TabButton { objectName: "tradeTab"; text: "Trade to Retail" }
        TabButton { objectName: "retailTab"; text: "Retail" }
    }

    contentItem: StackLayout {
        currentIndex: calcTabs.currentIndex
        TradeCalc { id: tradeCalc }
        RetailCalc { id: retailCalc }
    }

    function populate() {
        orderItem = _myOrder.getVeskOrderItem()
        if (optionIndex >= 0) {
            var options = _myOrder.getOptionsModel()
            currOption = options ? options.get(optionIndex) : null
            calcMap = PriceMath.copyMap(currOption ? currOption.optsCalcMap : null)
            origPrice = PriceMath.num(currOption ? currOption.price : 0)
        } else {
            calcMap = PriceMath.copyMap(orderItem ? orderItem.calcMap : null)
            origPrice = PriceMath.num(orderItem ? orderItem.item_price : 0)
        }
        itemText = orderItem ? orderItem.itemInfo(optionIndex) : ""
        // A table whose settings decided the kind of price leaves only that calculator.
        showTabs = !calcMap.hasOwnProperty("trade")
        if (showTabs) {
            tradeCalc.populate()
            retailCalc.populate()
        } else if (calcMap.trade === true) {
            calcTabs.currentIndex = 0
            tradeCalc.populate()
            retailCalc.clear()
        } else {
            calcTabs.currentIndex = 1
            retailCalc.populate()
            tradeCalc.clear()
        }
    }

    // The map goes in before the price: setting the price validates and saves the order.
    function store(map, price) {
        if (optionIndex >= 0) {
            if (!currOption)
                return
            currOption.optsCalcMap = map
            currOption.price = PriceMath.optionPriceText(price)
            currOption.manualPrice = true
            _myOrder.optionPriceEdited(currOption.optionGroup)
        } else if (orderItem) {
            orderItem.calcMap = map
            _myOrder.manualBlindPrice(PriceMath.priceText(price))
        }
    }

    function resetPrice() {
        if (optionIndex >= 0) {
            if (currOption)
                _myOrder.optionSelected(currOption.optionGroup, currOption.description, optionIndex)
        } else if (orderItem) {
            orderItem.manualPrice = false
            orderItem.bl_bandOverride = ""
            orderItem.calcMap = {}
            _myOrder.processOrderItem(true)
        }
        populate()
    }
}
