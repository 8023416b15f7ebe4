import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import VeskOrder 1.0
import "qrc:/CustomStyles" 1.0
import "qrc:/qml/comps"
import "SettingFlags.js" as Flags

// The last step of an order: business, delivery and stiles choices, the document, and how the
// order ends (sent, copied, saved for later or transferred).
Item {
    id: screen
    objectName: "completeScreen"

    signal finished()
    signal sendOrdersSig()
    signal openCustomerPage()

    readonly property string orderWord: String(staticSettings.value("order_s", "Order"))
    readonly property string otype: _myOrder.confirmed ? orderWord : "Quote"
    property bool controller: true
    // The order uses a one-off address at opening; the address as shown; it is incomplete.
    property bool dropAddress: false
    property string dropAddressText: ""
    property bool dropAddrError: false
    property string blockingText: ""
    property string failureText: ""
    // 0 send, 1 copy, 2 save for later, 3 transfer.
    property int choice: -1
    property var addressDialog: null

    readonly property bool stilesShown: settingBool("stilesOnlyOpt_b", false)
    readonly property bool businessShown: businessCombo.count > 1
    readonly property bool transferShown: userCombo.count > 1
    readonly property bool deliverShown: String(optionCombo.currentText).indexOf("Deliver") === 0
    readonly property bool viewerOpen: docLoader.active

    readonly property bool sendReady: optionCombo.currentIndex > 0
        && (!deliverShown || addressCombo.currentIndex >= 0)
        && (!businessShown || businessCombo.currentIndex >= 0)
        && !(deliverShown && dropBox.checked && dropAddrError)
        && (!stilesShown || stilesCombo.currentIndex >= 0)
    readonly property bool okEnabled: choice === 1 || choice === 2
        || (choice === 3 && userCombo.currentText !== "")
        || (choice === 0 && controller && blockingText === "" && sendReady)

    readonly property string sendQuestion: "Confirm sending this supplier order?" + "\n\n"
        + "On sending you will be placing a confirmed order with " + Style.adminco
        + " so please ensure it is correct before sending."
    readonly property string queueFailedText: "The order could not be queued for sending."
    readonly property string saveFailedText: "The order could not be saved."
    readonly property string transferFailedText: "Could not transfer this order to "
    readonly property string incompleteText: "<b><font color='red'>Incomplete delivery address"

    BusinessManager {
        id: business
    }

    Component.onCompleted: open()

    function settingBool(key, fallback) {
        return Flags.isTrue(staticSettings.value(key, fallback))
    }
    // values.cfg's comma lists come back as lists; typed settings as text.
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
    function toArray(v) {
        var list = []
        for (var i = 0; v && i < v.length; ++i)
            list.push(String(v[i]))
        return list
    }
    function textOf(v) {
        return v === undefined || v === null ? "" : String(v)
    }

    function open() {
        var props = _myOrder.properties

        // Transfer list without this user.
        savedOrders.setUserList()
        var own = textOf(staticSettings.value("userName_s", ""))
        var mine = usersCBModel.index(own)
        if (mine >= 0)
            usersCBModel.removeElement(mine)
        var users = toArray(usersCBModel.comboList)
        var xfer = textOf(staticSettings.value("xfer", ""))
        userCombo.model = users
        userCombo.currentIndex = xfer === "" ? (users.length > 1 ? 1 : -1) : users.indexOf(xfer)

        var names = toArray(business.busNames())
        businessCombo.model = names
        var at = names.indexOf(textOf(props.AccountName))
        businessCombo.currentIndex = at >= 0 ? at : (names.length > 0 ? 0 : -1)

        // A one-off address too short to be whole is dropped; nothing else is read yet.
        if (Flags.isTrue(props.da_used)) {
            var shown = "<b>" + _myOrder.dropAddress().join("<br>") + "</b>"
            if (shown.length < 90) {
                props.da_used = false
                _myOrder.properties = props
                _myOrder.changed = true
                _myOrder.saveOrder()
            } else {
                dropAddress = true
                dropAddressText = shown
            }
        }

        var options = settingList("list1_sl", "")
        if (options.length > 0) {
            options = [""].concat(options)
            optionCombo.model = options
            optionCombo.currentIndex = options.indexOf(textOf(props.list1sel_s))
        }

        fillAddresses(props)

        controller = settingBool("controller", true)
        if (controller) {
            if (!_myOrder.confirmed)
                blockingText = "You cannot send a quote to " + Style.adminco
            else if (_myOrder.hasWarnings())
                blockingText = "You must correct errors before sending the order"
            else if (String(_myOrder.manOrderID).length < 3)
                blockingText = "You must enter an Order Ref on the Order screen"
        }

        dropBox.checked = Flags.isTrue(props.da_used)
        stilesCombo.currentIndex = props.stilesOnly === undefined ? -1
                                                                  : (Flags.isTrue(props.stilesOnly) ? 1 : 0)
    }

    // The account's delivery addresses, selecting `delAddr` when the order names one.
    function fillAddresses(props) {
        var account = textOf(props.AccountName)
        if (account === "" && businessCombo.count > 0)
            account = String(businessCombo.textAt(0))
        if (account === "") {
            addressCombo.model = []
            addressCombo.currentIndex = -1
            return
        }
        var names = toArray(business.deliveryNames(account))
        addressCombo.model = names
        addressCombo.currentIndex = props.delAddr === undefined
            ? 0 : names.indexOf(textOf(props.delAddr))
    }

    function storeProps(props) {
        _myOrder.properties = props
        _myOrder.changed = true
        _myOrder.saveOrder()
    }

    function saveProps() {
        var props = _myOrder.properties
        props.AccountName = textOf(businessCombo.currentText)
        props.list1sel_s = textOf(optionCombo.currentText)
        if (props.list1sel_s.indexOf("Collect") === 0) {
            delete props.delAddr
            props.da_used = false
        } else {
            props.delAddr = textOf(addressCombo.currentText)
            props.da_used = dropBox.checked && !dropAddrError
        }
        props.stilesOnly = textOf(stilesCombo.currentText).indexOf("Stiles") === 0
        storeProps(props)
    }

    // Before the screen goes: its fields are gone once destruction has begun. A sent, saved
    // or transferred order is already cleared and has nothing left to store.
    function saveOnLeaving() {
        docLoader.active = false
        if (_myOrder.orderID !== "")
            saveProps()
    }

    function businessChosen(index) {
        var props = _myOrder.properties
        props.AccountName = String(businessCombo.textAt(index))
        delete props.delAddr
        fillAddresses(props)
        storeProps(props)
    }

    function optionChosen(index) {
        var props = _myOrder.properties
        props.list1sel_s = String(optionCombo.textAt(index))
        if (props.list1sel_s.indexOf("Collect") === 0)
            delete props.delAddr
        else
            fillAddresses(props)
        storeProps(props)
    }

    function addressChosen(index) {
        var props = _myOrder.properties
        props.delAddr = String(addressCombo.textAt(index))
        _myOrder.properties = props
        _myOrder.changed = true
        dropBox.checked = false
        saveProps()
        resaveTimer.restart()
    }

    function dropBoxClicked() {
        saveProps()
        if (dropBox.checked)
            openAddressDialog()
    }

    function openAddressDialog() {
        addressDialog = addressDialogComponent.createObject(screen)
        addressDialog.open()
    }

    function addressDialogClosed() {
        var lines = _myOrder.dropAddress().join("<br>")
        if (lines.length < 90) {
            dropAddressText = incompleteText
            dropAddrError = true
        } else {
            dropAddressText = "<b>" + lines
            dropAddrError = false
        }
        var dialog = addressDialog
        addressDialog = null
        if (dialog)
            dialog.destroy()
    }

    function viewOrder() {
        docLoader.active = true
        var view = docLoader.item
        view.orderID = _myOrder.orderID
        view.orderState = 2
        view.orderOrWs = 0
        // Last: every change of html reloads the view.
        view.html = _myOrder.documentHTML(2)
    }

    function ok() {
        failureText = ""
        if (choice === 0) {
            _myOrder.sendEmailToCustomer = false
            confirmDialog.action = 0
            confirmDialog.question = sendQuestion
            confirmDialog.open()
        } else if (choice === 1) {
            confirmDialog.action = 1
            confirmDialog.question = "Copy this " + otype + "?\n(e.g. for an alternate quote)"
            confirmDialog.open()
        } else if (choice === 2) {
            saveForLater()
        } else if (choice === 3) {
            transfer(String(userCombo.currentText))
        }
    }

    // Each ends with the signal: the window lets the screen go on it.
    function send() {
        if (!_myOrder.saveOrder(1)) {
            failureText = queueFailedText
            return
        }
        _myOrder.clear()
        sendOrdersSig()
    }

    function copy() {
        if (!_myOrder.saveOrder()) {
            failureText = saveFailedText
            return
        }
        _myOrder.copyOrder()
        openCustomerPage()
    }

    function saveForLater() {
        if (!_myOrder.saveOrder()) {
            failureText = saveFailedText
            return
        }
        _myOrder.clear()
        finished()
    }

    function transfer(user) {
        if (!_myOrder.xferOrderTo(user)) {
            // The failed transfer may have written its mark into the file; take it out again.
            _myOrder.saveOrder()
            failureText = transferFailedText + user
            return
        }
        _myOrder.clear()
        sendOrdersSig()
    }

    // Names, users and addresses come from other people: shown as plain text.
    Component {
        id: plainEntry
        ItemDelegate {
            width: ListView.view ? ListView.view.width : implicitWidth
            contentItem: Text {
                text: modelData
                textFormat: Text.PlainText
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
        }
    }

    Timer {
        id: resaveTimer
        objectName: "resaveTimer"
        interval: 100
        repeat: false
        onTriggered: _myOrder.saveOrder()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: form.implicitHeight + 20
        clip: true

        Flow {
            id: form
            objectName: "completeForm"
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 30

            OButton2 {
                objectName: "viewOrderButton"
                text: "View Order"
                onClicked: screen.viewOrder()
            }

            ColumnLayout {
                id: choices
                objectName: "choicesPanel"
                visible: !screen.viewerOpen
                width: Math.min(420, form.width)
                spacing: 6

                Label {
                    objectName: "blockingMessage"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: screen.blockingText
                    textFormat: Text.PlainText
                    color: "red"
                    font.bold: true
                    wrapMode: Text.Wrap
                }
                ButtonGroup {
                    id: choiceGroup
                }
                RowLayout {
                    visible: screen.controller
                    Layout.fillWidth: true
                    ORadioButton {
                        objectName: "sendChoice"
                        Layout.fillWidth: true
                        text: "Send Order to " + Style.adminco
                        enabled: screen.blockingText === ""
                        ButtonGroup.group: choiceGroup
                        checked: screen.choice === 0
                        onClicked: screen.choice = 0
                    }
                    HelpButton {
                        info: "Sent orders are listed on the View Orders screen available from the Home page"
                    }
                }
                ORadioButton {
                    objectName: "copyChoice"
                    Layout.fillWidth: true
                    text: "Make a copy of this " + screen.otype
                    ButtonGroup.group: choiceGroup
                    checked: screen.choice === 1
                    onClicked: screen.choice = 1
                }
                ORadioButton {
                    objectName: "saveChoice"
                    Layout.fillWidth: true
                    text: "Save for completion later"
                    ButtonGroup.group: choiceGroup
                    checked: screen.choice === 2
                    onClicked: screen.choice = 2
                }
                RowLayout {
                    objectName: "transferRow"
                    visible: screen.transferShown
                    Layout.fillWidth: true
                    ORadioButton {
                        objectName: "transferChoice"
                        text: "Transfer to:"
                        ButtonGroup.group: choiceGroup
                        checked: screen.choice === 3
                        onClicked: screen.choice = 3
                    }
                    ComboBox {
                        id: userCombo
                        implicitHeight: 35
                        delegate: plainEntry
                        contentItem: Text {
                            leftPadding: 8
                            text: userCombo.displayText
                            textFormat: Text.PlainText
                            font: userCombo.font
                            elide: Text.ElideRight
                            verticalAlignment: Text.AlignVCenter
                        }
                        objectName: "userCombo"
                        Layout.preferredWidth: 180
                        onActivated: screen.choice = 3
                    }
                    HelpButton {
                        info: "You can transfer an order to a Surveyor for completion." + "\n"
                              + "Surveyors can transfer orders to an Admin user who can then check and send the order to Quillane"
                    }
                }
                Label {
                    objectName: "failureText"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: screen.failureText
                    textFormat: Text.PlainText
                    color: "red"
                    wrapMode: Text.Wrap
                }
                OButton2 {
                    objectName: "okButton"
                    text: "OK"
                    enabled: screen.okEnabled
                    onClicked: screen.ok()
                }
            }

            GridLayout {
                objectName: "deliveryGrid"
                columns: 3
                columnSpacing: 8
                rowSpacing: 6

                Label {
                    visible: screen.stilesShown
                    text: String(staticSettings.value("optlbl_s", "Shutter Option"))
                    textFormat: Text.PlainText
                }
                ComboBox {
                    id: stilesCombo
                    implicitHeight: 35
                    Layout.preferredWidth: 250
                    delegate: plainEntry
                    contentItem: Text {
                        leftPadding: 8
                        text: stilesCombo.displayText
                        textFormat: Text.PlainText
                        font: stilesCombo.font
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                    }
                    objectName: "stilesCombo"
                    visible: screen.stilesShown
                    model: screen.settingList("optlst_s", "Complete,Stiles Only")
                    onActivated: screen.saveProps()
                }
                HelpButton {
                    visible: screen.stilesShown
                    info: "For manufacturers, where you only require pre-cut stiles, select Styles Only."
                          + "\n" + "Otherwise select Complete." + "\n\n"
                          + "(You can hide this option from the Settings screen if you do not manufacture.)"
                }

                Label {
                    visible: screen.businessShown
                    text: "Business"
                }
                ComboBox {
                    id: businessCombo
                    implicitHeight: 35
                    Layout.preferredWidth: 250
                    delegate: plainEntry
                    contentItem: Text {
                        leftPadding: 8
                        text: businessCombo.displayText
                        textFormat: Text.PlainText
                        font: businessCombo.font
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                    }
                    objectName: "businessCombo"
                    visible: screen.businessShown
                    Layout.columnSpan: 2
                    onActivated: function(index) { screen.businessChosen(index) }
                }

                Label {
                    text: String(staticSettings.value("list1lbl_s", "Select"))
                    textFormat: Text.PlainText
                }
                ComboBox {
                    id: optionCombo
                    implicitHeight: 35
                    Layout.preferredWidth: 250
                    delegate: plainEntry
                    contentItem: Text {
                        leftPadding: 8
                        text: optionCombo.displayText
                        textFormat: Text.PlainText
                        font: optionCombo.font
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                    }
                    objectName: "optionCombo"
                    Layout.columnSpan: 2
                    onActivated: function(index) { screen.optionChosen(index) }
                }

                Label {
                    visible: screen.deliverShown
                    text: "Delivery Address"
                }
                ComboBox {
                    id: addressCombo
                    implicitHeight: 35
                    Layout.preferredWidth: 250
                    delegate: plainEntry
                    contentItem: Text {
                        leftPadding: 8
                        text: addressCombo.displayText
                        textFormat: Text.PlainText
                        font: addressCombo.font
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                    }
                    objectName: "addressCombo"
                    visible: screen.deliverShown
                    Layout.columnSpan: 2
                    onActivated: function(index) { screen.addressChosen(index) }
                }

                CheckBox {
                    id: dropBox
                    objectName: "dropBox"
                    visible: screen.deliverShown
                    Layout.columnSpan: 3
                    text: "Set a delivery address - ONLY USE IF NOT IN ABOVE LIST"
                    onClicked: screen.dropBoxClicked()
                }
                Label {
                    objectName: "dropAddressText"
                    visible: screen.deliverShown && dropBox.checked
                    Layout.columnSpan: 2
                    Layout.maximumWidth: 360
                    text: screen.dropAddressText
                    textFormat: Text.StyledText
                    wrapMode: Text.Wrap
                }
                OButton2 {
                    objectName: "editAddressButton"
                    visible: screen.deliverShown && dropBox.checked
                    text: "Edit address..."
                    onClicked: screen.openAddressDialog()
                }
            }
        }
    }

    Rectangle {
        objectName: "docBackground"
        anchors.fill: parent
        visible: screen.viewerOpen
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
            onClicked: docLoader.active = false
        }
    }

    ConfirmDialog {
        id: confirmDialog
        objectName: "completeConfirm"

        property int action: 0

        // Named apart from the other screens' dialogs, which the window also holds.
        label.objectName: "completeConfirmQuestion"
        label.textFormat: Text.PlainText
        x: (screen.width - width) / 2
        y: screen.height / 2 - height
        onAccepted: {
            close()
            if (action === 0)
                screen.send()
            else
                screen.copy()
        }
    }

    Component {
        id: addressDialogComponent
        DropAddress {
            parent: screen
            onFinished: screen.addressDialogClosed()
        }
    }
}
