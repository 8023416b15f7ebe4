import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "qrc:/qml/comps"
import "SettingFlags.js" as Flags

// The order's items by room with their review lines, the quote flag and, with prices, the
// additions, discount, deposit and balance. Everything goes back to the order on leaving.
Item {
    id: screen
    objectName: "reviewScreen"

    property double partsCost: _myOrder.partsPrice
    property double fittingCost: _myOrder.fittingCost
    property double deposit: _myOrder.deposit
    property double discount: _myOrder.discount
    readonly property double totalCost: partsCost + fittingCost
    property double balance: 0
    property double maxDiscount: settingNumber("maxd_d", 20)
    property bool showMargins: false
    property int priceWidth: 150
    property int priceColWidth: 70

    // Rows are made only once the proxy is sorted and frozen.
    property bool opened: false
    // The item's number within its room, by source row; the items do not change here.
    property var roomPositions: []

    readonly property bool showPrices: applicationWindow.showPrices
    readonly property bool details: showPrices && detailsBox.checked
    readonly property real bodySize: 14

    readonly property var defaultPayments: ["cash", "debit card", "credit card", "cheque",
        "bank transfer", "online", "paypal"]

    Component.onCompleted: open()

    // Stored settings come back as text from the INI store, as lists from values.cfg.
    function settingBool(key, fallback) {
        return Flags.isTrue(staticSettings.value(key, fallback))
    }
    function settingNumber(key, fallback) {
        var n = parseFloat(staticSettings.value(key, fallback))
        return isFinite(n) ? n : fallback
    }
    function settingList(key) {
        var v = staticSettings.value(key, "")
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

    function format(n) {
        return n === 0 || !isFinite(n) ? "" : n.toFixed(2)
    }
    function format4(n) {
        return n === 0 || !isFinite(n) ? "" : String(parseFloat(n.toFixed(4)))
    }
    // Only the first ',' goes (a thousands separator); the leading number counts.
    function validateText(text) {
        var n = parseFloat(String(text).replace(",", ""))
        return isFinite(n) ? Math.round(n * 100) / 100 : 0
    }

    function paymentTypes() {
        var list = settingList("payments_sl")
        return list.length < 2 ? defaultPayments : list
    }

    function open() {
        _myOrder.sortOrdersBy("room")
        orderItemsProxyModel.dynamicSortFilter = false
        showMargins = settingBool("margins_b", false)
        applicationWindow.showPrices = settingBool("showPrices_b", false)
        detailsBox.checked = settingBool("revDet_b", false)
        quoteBox.checked = !_myOrder.confirmed && _myOrder.deposit === 0
        roomPositions = countRoomPositions()
        if (showPrices) {
            var payments = paymentTypes()
            payCombo.model = payments
            payCombo.currentIndex = payments.indexOf(_myOrder.paytype)
            _myOrder.sumPartsPrice()
            calcPrices()
        }
        opened = true
    }

    // Before the screen goes: its fields are gone once destruction has begun.
    function saveOnLeaving() {
        if (showPrices) {
            _myOrder.balance = balance
            _myOrder.deposit = deposit
            _myOrder.discount = discount
            _myOrder.fittingCost = fittingCost
        }
        _myOrder.confirmed = !quoteBox.checked
        _myOrder.changed = true
        _myOrder.saveOrder()
        orderItemsProxyModel.dynamicSortFilter = true
    }

    function countRoomPositions() {
        var counts = {}
        var positions = []
        for (var row = 0; row < orderItemsModel.count; ++row) {
            var item = orderItemsModel.get(row)
            var room = item ? String(item.room) : ""
            counts[room] = (counts[room] || 0) + 1
            positions.push(counts[room])
        }
        return positions
    }

    function sourceRow(proxyRow) {
        return orderItemsProxyModel.mapToSource(orderItemsProxyModel.index(proxyRow, 0)).row
    }

    function proxyIndexToRoomIndex(proxyRow) {
        var row = sourceRow(proxyRow)
        return row >= 0 && row < roomPositions.length ? roomPositions[row] : 0
    }

    function calcPrices() {
        balance = Math.round((totalCost - totalCost * discount / 100 - deposit) * 100) / 100
        balanceField.text = format(balance)
    }

    function calcDiscount() {
        balance = validateText(balanceField.text)
        var p = (totalCost - (balance + deposit)) * 100 / totalCost
        if (!isFinite(p)) {
            // No total to work a percentage from: the discount stays.
            calcPrices()
            return
        }
        if (p !== 0) {
            discount = p
            discountField.text = format4(discount)
        }
    }

    function touchDate() {
        _myOrder.date = new Date()
    }

    onPartsCostChanged: {
        if (opened)
            calcPrices()
    }

    component MoneyField: TextField {
        implicitWidth: screen.priceWidth
        horizontalAlignment: Text.AlignRight
        selectByMouse: true
        inputMethodHints: Qt.ImhFormattedNumbersOnly
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 20

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                RowLayout {
                    CheckBox {
                        id: quoteBox
                        objectName: "quoteBox"
                        text: "Customer quote only"
                        enabled: screen.deposit === 0
                        onClicked: {
                            _myOrder.confirmed = !checked
                            screen.touchDate()
                        }
                    }
                    CheckBox {
                        id: detailsBox
                        objectName: "detailsBox"
                        text: "Details"
                        visible: screen.showPrices
                    }
                }
                RowLayout {
                    readonly property string value: screen.format(_myOrder.optsMargin
                        + _myOrder.itemsMargin - screen.discount / 100 * screen.partsCost)
                    objectName: "totalMarginLine"
                    visible: screen.details && screen.showMargins && value !== ""
                    Label {
                        text: "Total Margin"
                    }
                    Label {
                        objectName: "totalMargin"
                        text: parent.value
                        textFormat: Text.PlainText
                        font.bold: true
                    }
                    HelpButton {
                        info: "This should only be used as a guide."
                    }
                }
            }
            Item {
                Layout.fillWidth: true
            }
            GridLayout {
                objectName: "priceGrid"
                Layout.alignment: Qt.AlignTop
                visible: screen.showPrices
                columns: 3
                columnSpacing: 8
                rowSpacing: 4

                Item { visible: screen.details; width: 1; height: 1 }
                Label {
                    visible: screen.details
                    text: "Additions (+/-)"
                }
                MoneyField {
                    id: additionsField
                    objectName: "additionsField"
                    visible: screen.details
                    text: screen.format(screen.fittingCost)
                    onEditingFinished: {
                        screen.fittingCost = screen.validateText(text)
                        text = screen.format(screen.fittingCost)
                        screen.touchDate()
                        screen.calcPrices()
                    }
                }

                Item { visible: screen.details; width: 1; height: 1 }
                Label {
                    visible: screen.details
                    text: "Total"
                }
                MoneyField {
                    objectName: "totalField"
                    visible: screen.details
                    readOnly: true
                    color: "grey"
                    text: screen.format(screen.totalCost)
                }

                Item { visible: screen.details; width: 1; height: 1 }
                Label {
                    id: discountLabel
                    objectName: "discountLabel"
                    readonly property bool over:
                        screen.validateText(discountField.text) > screen.maxDiscount
                    visible: screen.details
                    text: over ? "DISCOUNT %" : "Discount %"
                    color: over ? "red" : "black"
                }
                MoneyField {
                    id: discountField
                    objectName: "discountField"
                    visible: screen.details
                    text: screen.format4(screen.discount)
                    onEditingFinished: {
                        screen.discount = screen.validateText(text)
                        screen.touchDate()
                        screen.calcPrices()
                    }
                }

                Item { visible: !screen.details; width: 1; height: 1 }
                Label {
                    visible: !screen.details
                    text: "Price"
                }
                MoneyField {
                    objectName: "priceField"
                    visible: !screen.details
                    readOnly: true
                    text: screen.format(screen.balance + screen.deposit)
                }

                ComboBox {
                    id: payCombo
                    objectName: "payTypeCombo"
                    visible: screen.deposit > 0
                    Layout.preferredWidth: 150
                    implicitHeight: 35
                    model: []
                    onActivated: function(index) { _myOrder.paytype = textAt(index) }
                }
                Label {
                    text: "Deposit"
                }
                MoneyField {
                    objectName: "depositField"
                    text: screen.format(screen.deposit)
                    onEditingFinished: {
                        screen.deposit = screen.validateText(text)
                        text = screen.format(screen.deposit)
                        screen.touchDate()
                        screen.calcPrices()
                    }
                }

                Item { width: 1; height: 1 }
                Label {
                    text: "Balance"
                }
                MoneyField {
                    id: balanceField
                    objectName: "balanceField"
                    onEditingFinished: {
                        if (screen.validateText(text) === screen.balance)
                            return
                        screen.touchDate()
                        screen.calcDiscount()
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            border.color: Style.midGrey
            color: "white"

            RowLayout {
                id: header
                objectName: "priceHeader"
                visible: screen.details
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 6
                spacing: 4
                Item {
                    Layout.fillWidth: true
                }
                Repeater {
                    model: screen.showMargins ? ["RRP", "Discount", "Margin", "Price"]
                                              : ["RRP", "Discount", "Price"]
                    delegate: Label {
                        Layout.minimumWidth: screen.priceColWidth
                        horizontalAlignment: Text.AlignRight
                        text: modelData
                        font.italic: true
                        font.bold: true
                    }
                }
            }

            ListView {
                id: list
                objectName: "reviewList"
                anchors.fill: parent
                anchors.margins: 6
                anchors.topMargin: header.visible ? header.height + 12 : 6
                clip: true
                model: screen.opened ? orderItemsProxyModel : null
                delegate: Rectangle {
                    id: row
                    objectName: "reviewRow"

                    readonly property var item: model.qtObject
                    readonly property bool excluded: item ? item.bl_exclude : false
                    readonly property int multiple: item ? item.bl_multiple : 1
                    // No change signal: read once, when the row is made.
                    property var warnings: []
                    property int roomIndex: 0

                    width: list.width
                    height: rowColumn.implicitHeight + 8
                    color: index % 2 ? "#eee" : "#fff"

                    Component.onCompleted: {
                        warnings = item ? item.m_warnings : []
                        roomIndex = screen.proxyIndexToRoomIndex(index)
                        rowLines.reviewLines = _myOrder.reviewData(screen.sourceRow(index))
                    }

                    ColumnLayout {
                        id: rowColumn
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 4
                        spacing: 2

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 6
                            Label {
                                objectName: "rowNumber"
                                text: index + 1
                            }
                            CheckBox {
                                objectName: "includeBox"
                                visible: screen.showPrices
                                checked: !row.excluded
                                onClicked: {
                                    enabled = false
                                    row.item.bl_exclude = !checked
                                    _myOrder.sumPartsPrice()
                                    enabled = true
                                }
                            }
                            Button {
                                id: warningButton
                                objectName: "warningButton"
                                visible: row.warnings.length > 0
                                flat: true
                                contentItem: Text {
                                    text: "\uf071 " + row.warnings.length
                                    font.family: fontAwesome.name
                                    color: "red"
                                    verticalAlignment: Text.AlignVCenter
                                }
                                ToolTip {
                                    objectName: "warningTip"
                                    visible: warningButton.hovered || warningButton.pressed
                                    contentItem: Text {
                                        text: row.warnings.join("\n")
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                    }
                                }
                            }
                            Label {
                                objectName: "rowTitle"
                                Layout.fillWidth: true
                                text: (row.item ? row.item.room : "") + " #" + row.roomIndex
                                      + (row.multiple > 1 ? " x " + row.multiple : "")
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.bold: true
                                font.pixelSize: screen.bodySize + 1
                                color: row.excluded ? "grey" : "black"
                            }
                            Label {
                                objectName: "rowTotal"
                                visible: screen.details
                                text: row.item ? screen.format((row.item.extras_price
                                    + row.item.item_price) * row.multiple) : ""
                                font.bold: true
                                color: row.excluded ? "grey" : "black"
                            }
                        }
                        ReviewItem {
                            id: rowLines
                            objectName: "rowLines"
                            Layout.fillWidth: true
                            excluded: row.excluded
                            showDetails: screen.details
                            showMargins: screen.showMargins
                            priceColWidth: screen.priceColWidth
                            bodySize: screen.bodySize
                        }
                    }
                }
            }
        }
    }
}
