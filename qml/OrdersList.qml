import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "qrc:/qml/comps"
import "SettingFlags.js" as Flags

// The saved-orders screen: the orders on this device by state, with search, sort, the row
// menu and the sending of queued orders.
Item {
    id: page
    objectName: "ordersPage"

    property int smallFontPx: Style.largeSize - 2
    property string today: ""
    property bool showBackup: settingBool("back_b", false)
    property real mincolwidth: Math.min(256, applicationWindow.width)
    property bool oldest: settingBool("srtOrder_b", true)
    property bool sending: false
    property string resultText: ""
    readonly property int columns: showBackup ? 5 : 4
    readonly property real colWidth: Math.max(mincolwidth, width / 4)

    readonly property string openFailedText: "Could not open this order."
    readonly property string saveFailedText: "The order could not be saved for sending."
    readonly property string invalidFormatText: "Invalid email format"
    readonly property string noInternetText: "No Internet Connection"

    signal openCustomerPage()
    signal posting()
    signal endPosting()

    // A refresh asked for while the screen is still hidden, run once it shows.
    property bool refreshPending: false
    property bool pendingPostNow: false
    // True while a refresh asks for transfers right after reading every list: an answer that
    // comes at once finds the lists as they are and need not read them again.
    property bool listsJustRead: false

    onVisibleChanged: {
        searchField.text = ""
        resultText = ""
        infoPopup.close()
        if (!visible) {
            closeDocument()
            return
        }
        showBackup = settingBool("back_b", false)
        if (refreshPending) {
            refreshPending = false
            refresh(pendingPostNow)
        }
    }
    Component.onDestruction: {
        transferTimer.stop()
        connectivityTimer.stop()
    }

    // Stored flags come back from the INI store as text.
    function settingBool(key, fallback) {
        return Flags.isTrue(staticSettings.value(key, fallback))
    }

    function refresh(postNow) {
        // The window may ask before it shows the screen; the results of this refresh must
        // neither be ignored as those of a hidden screen nor cleared by the showing.
        if (!visible) {
            refreshPending = true
            pendingPostNow = postNow
            return
        }
        _myOrder.clear()
        resultText = ""
        savedOrders.getReceived()
        savedOrders.getInProgress()
        savedOrders.getToPost()
        savedOrders.getPosted()
        if (showBackup)
            savedOrders.getBackup()
        if (postNow)
            postOrders()
        listsJustRead = true
        veskData.asyncGetTransfers()
        listsJustRead = false
        today = new Date().toLocaleDateString(Qt.locale("en_GB"), "ddd d MMM")
    }

    function postOrders() {
        if (toPostOrdersModel.count === 0)
            return
        resultText = ""
        posting()
        sending = true
        veskData.asyncPostOrders()
    }

    function cancelSending() {
        sending = false
        veskData.stopPosting()
        endPosting()
    }

    function refillState(orderState) {
        switch (orderState) {
        case 1: savedOrders.getReceived(); break
        case 2: savedOrders.getInProgress(); break
        case 3:
        case 5: savedOrders.getToPost(); break
        case 4: savedOrders.getPosted(); break
        case 7: savedOrders.getBackup(); break
        }
    }

    function handleResult(str) {
        if (!visible)
            return
        var text = str
        if (str.indexOf("ucces") >= 0)
            text = ""
        resultText = str
        // While sending, the chain may end during the refresh's transfer fetch: the lists
        // read before posting are stale then.
        if (!listsJustRead || sending) {
            savedOrders.getToPost()
            savedOrders.getPosted()
            savedOrders.getReceived()
        }
        if (str.indexOf("ccount") > 0) {
            sending = false
            endPosting()
            return
        }
        if (toPostOrdersModel.count === 0 || text !== "") {
            sending = false
            endPosting()
            if (str.indexOf("mail") > 0 && _myOrder.mailCheckResult < 2)
                emailDialog.openFor(false)
        }
    }

    function checkConnectivity() {
        if (veskData.checkInternet()) {
            resultText = ""
            connectivityTimer.stop()
        } else {
            resultText = noInternetText
        }
    }

    function addrlblColour(orderState, fitting, supplierRcpt, pif) {
        if (Style.theme === 1 && orderState > 3)
            return supplierRcpt !== "" ? Style.supplierClr : Style.darkGrey
        if (pif)
            return "darkgreen"
        return fitting ? Style.fittingClr : Style.notafitting
    }

    function showInfoPopup(orderID, pos, orderState) {
        infoPopup.text = savedOrders.infoText(orderID, orderState)
        var x
        if (orderState === 2) {
            x = pos.x - infoPopup.width - 20
            if (x < 0)
                x = 10
        } else if (orderState > 1) {
            x = pos.x - infoPopup.width - 20
        } else {
            x = pos.x + 20
        }
        var y = pos.y
        if (y + infoPopup.height > page.height - 20)
            y = page.height - infoPopup.height - 20
        infoPopup.x = x
        infoPopup.y = y
        infoPopup.open()
    }

    function openMenu(row, model) {
        if (sending)
            return
        rowMenu.oid = model.orderID
        rowMenu.orderState = model.orderState
        rowMenu.fitting = model.fitting
        rowMenu.confirmed = model.confirmed
        rowMenu.pif = model.pif
        rowMenu.popup(row, 0, row.height)
    }

    function openOrder(oid, orderState) {
        if (!_myOrder.loadOrder(oid, orderState, true)) {
            resultText = openFailedText
            return
        }
        openCustomerPage()
    }

    // Shows the stored order's document as a worksheet without moving its file. A failed load
    // shows no document: an empty one would pass for that order.
    function viewOrder(oid, orderState) {
        if (!_myOrder.loadOrder(oid, orderState, false)) {
            resultText = openFailedText
            return
        }
        docBackground.visible = true
        docLoader.active = true
        var view = docLoader.item
        view.orderID = oid
        view.orderState = orderState
        view.orderOrWs = 1
        // Last: every change of html reloads the view.
        view.html = _myOrder.documentHTML(2)
        _myOrder.clear()
    }

    function closeDocument() {
        docLoader.active = false
        docBackground.visible = false
    }

    function copyOrder(oid, orderState) {
        if (!_myOrder.loadOrder(oid, orderState, false)) {
            resultText = openFailedText
            return
        }
        _myOrder.copyOrder()
        rowMenu.close()
        openCustomerPage()
    }

    function deleteOrder(oid, orderState) {
        _myOrder.deleteOrder(oid, orderState)
        _myOrder.clear()
        refillState(orderState)
    }

    function ask(question, action, oid, orderState) {
        confirmDialog.question = question
        confirmDialog.action = action
        confirmDialog.oid = oid
        confirmDialog.orderState = orderState
        confirmDialog.open()
    }

    FontMetrics {
        id: headingMetrics
        font.pixelSize: Style.largeSize
    }

    Timer {
        id: transferTimer
        objectName: "transferTimer"
        interval: 10
        repeat: false
        onTriggered: {
            veskData.asyncGetTransfers()
            savedOrders.getReceived()
            connectivityTimer.start()
        }
    }
    Timer {
        id: connectivityTimer
        objectName: "connectivityTimer"
        interval: 30000
        repeat: true
        onTriggered: page.checkConnectivity()
    }

    Connections {
        target: veskData
        function onAsyncResult(text) { page.handleResult(text) }
    }

    RowLayout {
        id: topRow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 6
        spacing: 10

        OButton2 {
            objectName: "sortButton"
            text: page.oldest ? "Oldest \uf063" : "Newest \uf063"
            font.family: fontAwesome.name
            Layout.preferredHeight: 35
            onClicked: {
                page.oldest = !page.oldest
                savedOrders.sortLists(page.oldest)
                staticSettings.setValue("srtOrder_b", page.oldest)
            }
        }
        Label {
            objectName: "resultText"
            Layout.fillWidth: true
            visible: page.resultText !== ""
            text: page.resultText
            textFormat: Text.PlainText
            color: "red"
            font.bold: true
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "caption"
            Layout.fillWidth: true
            visible: page.resultText === ""
            text: "Orders on this " + (touchScreen ? "device" : deviceType)
            textFormat: Text.PlainText
            font.pixelSize: Style.largeSize
        }
        OTextField {
            id: searchField
            objectName: "searchField"
            Layout.preferredWidth: 220
            placeholderText: "type search text  "
            inputMethodHints: Qt.ImhSensitiveData
            onTextChanged: savedOrders.search(text)
        }
        HelpButton {
            info: "Search for match in Name, Address, Email, Phone or Order number"
        }
    }

    Flickable {
        id: listsFlick
        objectName: "listsFlick"
        anchors.top: topRow.bottom
        anchors.topMargin: 6
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        flickableDirection: Flickable.HorizontalFlick
        contentWidth: page.columns * page.colWidth
        contentHeight: height
        clip: true

        Row {
            height: listsFlick.height

            OrderColumn {
                id: inboxColumn
                objectName: "inboxColumn"
                title: "Inbox"
                listModel: receivedOrdersProxyModel
                viewName: "receivedView"
                RoundButton {
                    objectName: "inboxRefresh"
                    flat: true
                    text: "\uf021"
                    font.family: fontAwesome.name
                    onClicked: transferTimer.start()
                }
            }
            OrderColumn {
                title: "In Progress"
                listModel: inProgressOrdersProxyModel
                viewName: "inProgressView"
            }
            OrderColumn {
                id: queuedColumn
                title: "Queued"
                listModel: toPostOrdersProxyModel
                viewName: "queuedView"
                OButton2 {
                    objectName: "sendButton"
                    text: page.sending ? "Cancel" : "Send"
                    enabled: queuedColumn.view.count > 0
                    implicitHeight: 30
                    onClicked: {
                        if (page.sending)
                            page.cancelSending()
                        else
                            page.postOrders()
                    }
                }
                ProgressBar {
                    objectName: "sendProgress"
                    Layout.preferredWidth: 50
                    indeterminate: true
                    visible: page.sending
                }
            }
            OrderColumn {
                title: Style.theme === 1 ? "Sent To:" : "Sent"
                listModel: postedOrdersProxyModel
                viewName: "postedView"
                ComboBox {
                    objectName: "sentFilter"
                    visible: Style.theme === 1
                    model: ["All", "Supplier", "Other User"]
                    onActivated: savedOrders.postedFilter(currentIndex)
                }
            }
            OrderColumn {
                visible: page.showBackup
                title: "Backup"
                listModel: page.showBackup ? backupOrdersProxyModel : null
                viewName: "backupView"
            }
        }
    }

    component OrderColumn: ColumnLayout {
        id: column

        property string title: ""
        property var listModel: null
        property string viewName: ""
        property alias view: listView
        default property alias headingItems: heading.data

        width: page.colWidth
        height: parent.height
        spacing: 2

        RowLayout {
            id: heading
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            Label {
                text: column.title
                font.pixelSize: Style.largeSize
                font.bold: true
            }
        }
        ListView {
            id: listView
            objectName: column.viewName
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: column.listModel
            delegate: rowDelegate
            section.property: "sortDate_s"
            section.criteria: ViewSection.FullString
            section.delegate: Rectangle {
                readonly property string sectionName: section
                width: ListView.view ? ListView.view.width : 0
                height: sectionText.implicitHeight + 4
                color: sectionName === page.today ? Style.todaycolor : Style.darkBase
                Text {
                    id: sectionText
                    objectName: "sectionText"
                    anchors.verticalCenter: parent.verticalCenter
                    x: 4
                    text: parent.sectionName
                    textFormat: Text.PlainText
                    font.pixelSize: 18
                    color: parent.sectionName === page.today ? "black" : "white"
                }
            }
        }
    }

    Component {
        id: rowDelegate

        Rectangle {
            id: row
            objectName: "row_" + model.orderID

            readonly property int rowIndex: index

            width: ListView.view ? ListView.view.width : 0
            height: headingMetrics.height * 3
            color: index % 2 ? "#eee" : "#fff"
            border.width: rowMouse.containsMouse ? 2 : 0
            border.color: "orange"

            MouseArea {
                id: rowMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: function(mouse) {
                    row.ListView.view.currentIndex = row.rowIndex
                    page.showInfoPopup(model.orderID, mapToItem(page, mouse.x, mouse.y),
                                       model.orderState)
                }
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 4
                spacing: 6

                ToolButton {
                    objectName: "rowMenuButton"
                    text: "\uf0c9"
                    font.family: fontAwesome.name
                    font.pixelSize: 20
                    flat: true
                    onClicked: page.openMenu(row, model)
                }
                Text {
                    objectName: "rowAppTime"
                    text: model.appTime
                    textFormat: Text.PlainText
                    font.pixelSize: page.smallFontPx
                }
                Text {
                    objectName: "rowAddress"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    text: (model.pif ? "\uf00c " : "")
                          + (model.custAddr === "" ? model.orderID : model.custAddr)
                    textFormat: Text.PlainText
                    font.family: fontAwesome.name
                    font.pixelSize: page.smallFontPx
                    font.underline: Style.theme === 0 && model.confirmed && !model.fitting
                    horizontalAlignment: Text.AlignLeft
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    color: page.addrlblColour(model.orderState, model.fitting,
                                              model.supplierRcpt, model.pif)
                }
            }
        }
    }

    Menu {
        id: rowMenu
        objectName: "rowMenu"

        property string oid: ""
        property int orderState: 0
        property bool fitting: false
        property bool confirmed: false
        property bool pif: false

        onAboutToShow: {
            var full = menuCopy.implicitHeight
            menuResend.height = 0
            menuSep3.height = 0
            menuMap.height = 0
            menuSep7.height = 0
            menuOpen.height = full
            menuDelete.height = full
            if (orderState === 4) {
                menuOpen.text = "Re-open Sent Order"
                menuOpen.height = 0
            } else if (orderState !== 2 && fitting) {
                menuOpen.text = "Open - Fitting "
            } else if (orderState === 7) {
                menuOpen.text = "Open"
                menuDelete.height = 0
            } else {
                menuOpen.text = "Open"
            }
        }

        MenuItem {
            id: menuOpen
            objectName: "menuOpen"
            visible: height > 0
            text: "Open"
            onTriggered: page.openOrder(rowMenu.oid, rowMenu.orderState)
        }
        MenuItem {
            id: menuCopy
            objectName: "menuCopyOpen"
            text: "Copy and open"
            onTriggered: page.ask("Make a copy of this order with a new order ref?", 1,
                                  rowMenu.oid, rowMenu.orderState)
        }
        MenuSeparator {}
        MenuSeparator {
            id: menuSep3
            visible: height > 0
        }
        MenuItem {
            objectName: "menuView"
            text: rowMenu.confirmed ? "View Order" : "View Quote"
            onTriggered: page.viewOrder(rowMenu.oid, rowMenu.orderState)
        }
        MenuSeparator {}
        MenuItem {
            id: menuMap
            objectName: "menuMap"
            visible: height > 0
            text: "View on map"
        }
        MenuSeparator {
            id: menuSep7
            visible: height > 0
        }
        MenuItem {
            id: menuDelete
            objectName: "menuDelete"
            visible: height > 0
            text: "Delete"
            onTriggered: page.ask("Do you really want to delete this order?", 0,
                                  rowMenu.oid, rowMenu.orderState)
        }
        MenuItem {
            id: menuResend
            objectName: "menuResend"
            visible: height > 0
            text: "Resend..."
            onTriggered: {
                if (_myOrder.loadOrder(rowMenu.oid, rowMenu.orderState, false))
                    emailDialog.openFor(true)
                else
                    page.resultText = page.openFailedText
            }
        }
    }

    ConfirmDialog {
        id: confirmDialog
        objectName: "confirmDialog"

        property string oid: ""
        property int orderState: 0
        property int action: 0

        // Named apart from the other screens' dialogs, which the window also holds.
        label.objectName: "ordersConfirmQuestion"
        x: (mainPage.width - width) / 2
        y: mainPage.height / 2 - height
        onAccepted: {
            close()
            if (action === 0)
                page.deleteOrder(oid, orderState)
            else
                page.copyOrder(oid, orderState)
        }
    }

    Popup {
        id: infoPopup
        objectName: "infoPopup"

        property string text: ""

        width: Math.min(infoLabel.implicitWidth + closeInfo.width + 30, inboxColumn.width - 50)
        padding: 8

        contentItem: RowLayout {
            spacing: 6
            Label {
                id: infoLabel
                objectName: "infoText"
                Layout.fillWidth: true
                text: infoPopup.text
                textFormat: Text.RichText
                wrapMode: Text.Wrap
            }
            RoundButton {
                id: closeInfo
                objectName: "infoClose"
                Layout.alignment: Qt.AlignTop
                text: "x"
                onClicked: infoPopup.close()
            }
        }
    }

    Rectangle {
        id: docBackground
        objectName: "docBackground"
        anchors.fill: parent
        visible: false
        color: Style.midGrey

        MouseArea {
            anchors.fill: parent
        }
        Loader {
            id: docLoader
            objectName: "docLoader"
            anchors.fill: parent
            anchors.topMargin: 60
            active: false
            source: "qrc:/qml/OWebView.qml"
        }
        Button {
            objectName: "docClose"
            x: 10
            y: 10
            text: "Close"
            onClicked: page.closeDocument()
        }
    }

    Dialog {
        id: emailDialog
        objectName: "emailDialog"

        property bool resending: false
        property string info: ""
        property string resultLine: ""

        // The order is still loaded while its result is delivered; its address is read now.
        function openFor(resend) {
            resending = resend
            emailDialogField.text = _myOrder.custEmail
            emailDialogField.color = "black"
            open()
        }

        function tryAgain() {
            var before = _myOrder.custEmail
            var address = emailDialogField.text.trim()
            _myOrder.custEmail = address
            if (!/^\w+([\.-]?\w+)*@\w+([\.-]?\w+)*(\.\w{2,})+$/.test(address)) {
                emailDialogField.color = "red"
                _myOrder.mailCheckResult = -2
                resultLine = page.invalidFormatText
                return
            }
            emailDialogField.color = "black"
            _myOrder.mailCheckResult = (address === before && _myOrder.mailCheckResult === 1) ? 4 : 0
            // A sending step may have cleared the order already: then nothing can be queued.
            if (!_myOrder.saveOrder(resending ? 2 : 1)) {
                resultLine = page.saveFailedText
                return
            }
            close()
            if (resending) {
                savedOrders.getToPost()
                savedOrders.getPosted()
            }
            page.postOrders()
        }

        modal: true
        closePolicy: Popup.NoAutoClose
        width: page.width / 2
        x: (page.width - width) / 2
        y: 20
        onClosed: {
            info = ""
            resultLine = ""
        }

        contentItem: ColumnLayout {
            spacing: 8
            Label {
                objectName: "emailDialogTitle"
                text: emailDialog.resending ? "Resend the Quote/Order" : "Send the Quote/Order"
                font.bold: true
                font.pixelSize: Style.largeSize
            }
            Label {
                objectName: "emailDialogInfo"
                Layout.fillWidth: true
                visible: emailDialog.info !== ""
                text: emailDialog.info
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "emailDialogResult"
                Layout.fillWidth: true
                text: emailDialog.resultLine
                textFormat: Text.PlainText
                color: "red"
                wrapMode: Text.Wrap
            }
            OTextField {
                id: emailDialogField
                objectName: "emailDialogField"
                Layout.fillWidth: true
                placeholderText: "customer email"
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText
            }
            RowLayout {
                spacing: 10
                OButton2 {
                    objectName: "emailTryAgain"
                    text: emailDialog.resending ? "Send" : "Try again"
                    enabled: _myOrder.mailCheckResult === 1 || emailDialog.resending
                             || emailDialogField.text !== _myOrder.custEmail
                    onClicked: emailDialog.tryAgain()
                }
                OButton2 {
                    objectName: "emailCancel"
                    text: "Cancel"
                    onClicked: emailDialog.close()
                }
            }
            Label {
                objectName: "emailCheckHint"
                visible: _myOrder.mailCheckResult === 1
                text: "Please check and correct the email."
            }
        }
    }
}
