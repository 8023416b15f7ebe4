import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "qrc:/qml/comps"

// The customer screen: order reference, the customer block, e-mail, phone, notes and passing
// the order to another user.
Rectangle {
    id: page
    objectName: "customerPage"

    // 0 while the e-mail address is empty or well formed, -2 after a failed form check.
    property int emailCheckRet: 0

    readonly property string invalidFormatText: "Invalid email format"
    readonly property string invalidEmailText: "Invalid email please correct or remove"
    readonly property string unconfirmedEmailText: "Cannot confirm the email is correct. Use anyway?"
    readonly property string transferFailedText: "Could not transfer this order to "

    signal capture()
    signal finished()
    signal sendOrdersSig()
    signal tradeChanged()

    color: Style.lightGrey

    onVisibleChanged: {
        if (visible)
            pageShown()
        else
            pageHidden()
    }
    Component.onCompleted: {
        if (visible)
            pageShown()
    }

    Connections {
        target: veskData
        function onAsyncResult(text) { warningPopup.text = text }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: Math.max(width, grid.implicitWidth + 40)
        contentHeight: grid.implicitHeight + 40
        clip: true
        ScrollBar.vertical: ScrollBar {}

        GridLayout {
            id: grid
            x: 20
            y: 20
            columns: 2
            columnSpacing: 30
            rowSpacing: 10

            RowLayout {
                Layout.columnSpan: 2
                spacing: 10

                Label {
                    text: "<font color='red'>*</font> Order Ref:"
                    textFormat: Text.StyledText
                    font.pixelSize: Style.textSize
                }
                OTextField {
                    id: orderRefField
                    objectName: "orderRefField"
                    Layout.preferredWidth: 200
                    text: _myOrder.manOrderID
                    onTextChanged: _myOrder.manOrderID = text
                    onEditingFinished: _myOrder.manOrderID = text
                }
                HelpButton {
                    info: "You must enter your order ref."
                }
                OButton2 {
                    id: nextButton
                    objectName: "nextButton"
                    text: "Next..."
                    Layout.preferredHeight: 40
                    enabled: _myOrder.manOrderID.length > 2
                    onClicked: page.next()
                }
            }

            Rectangle {
                Layout.columnSpan: 2
                Layout.fillWidth: true
                height: 1
                color: Style.midGrey
            }

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                spacing: 10

                RowLayout {
                    Label {
                        text: "Customer Information"
                        font.pixelSize: Style.textSize
                    }
                    HelpButton {
                        info: "This field and the customer telephone and email is local information only and is not sent to the supplier"
                    }
                }
                Rectangle {
                    Layout.preferredWidth: 350
                    Layout.preferredHeight: notesBox.height
                    color: "white"
                    border.color: Style.midGrey

                    OTextArea2 {
                        id: customerBox
                        objectName: "customerBox"
                        anchors.fill: parent
                        anchors.margins: 1
                        focus: true
                        onEditingFinished: page.customerEdited()
                    }
                }
                OTextField {
                    id: emailField
                    objectName: "customerEmailField"
                    Layout.preferredWidth: 350
                    placeholderText: "Customer Email"
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText
                    color: "black"
                    onTextEdited: color = "black"
                    onEditingFinished: page.emailEdited()
                }
                OTextField {
                    id: phoneField
                    objectName: "phoneField"
                    Layout.preferredWidth: 350
                    placeholderText: "Customer Phone Number"
                    inputMethodHints: Qt.ImhDialableCharactersOnly
                    text: _myOrder.custPhone
                    onEditingFinished: _myOrder.custPhone = text
                }
                RowLayout {
                    id: transferRow
                    objectName: "transferRow"
                    visible: usersCBModel.count > 1
                    spacing: 10

                    Label {
                        text: "Transfer to:"
                        font.pixelSize: Style.textSize
                    }
                    ComboBox {
                        id: transferCombo
                        objectName: "transferCombo"
                        Layout.minimumWidth: 200
                        model: usersCBModel.comboList
                    }
                    HelpButton {
                        info: "Transfer this order to the selected user.\nThe order will appear in the Inbox list of their View Orders screen"
                    }
                    OButton2 {
                        objectName: "transferSend"
                        text: "Send"
                        enabled: transferCombo.currentText !== ""
                        onClicked: {
                            transferDialog.user = transferCombo.currentText
                            transferDialog.open()
                        }
                    }
                }
            }

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                spacing: 10

                RowLayout {
                    Label {
                        text: "Customer Order notes:"
                        font.pixelSize: Style.textSize
                    }
                    HelpButton {
                        info: "Notes about this customer order. (Not sent to the supplier.)"
                    }
                }
                Rectangle {
                    id: notesBox
                    Layout.preferredWidth: 350
                    Layout.preferredHeight: 120
                    height: 120
                    color: "white"
                    border.color: Style.midGrey

                    OTextArea2 {
                        id: notesArea
                        objectName: "notesArea"
                        anchors.fill: parent
                        anchors.margins: 1
                        text: _myOrder.orderNotes
                        onEditingFinished: _myOrder.orderNotes = text
                    }
                }
            }
        }
    }

    Popup {
        id: warningPopup
        objectName: "warningPopup"

        property string text: ""

        modal: true
        anchors.centerIn: parent
        width: Math.min(page.width - 40, 400)
        padding: 16

        contentItem: RowLayout {
            spacing: 10
            Label {
                objectName: "warningText"
                Layout.fillWidth: true
                text: warningPopup.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
            RoundButton {
                objectName: "warningClose"
                text: "x"
                onClicked: warningPopup.close()
            }
        }
    }

    Dialog {
        id: emailDialog
        objectName: "emailDialog"

        // The form-check result the dialog was opened for.
        property int checkRet: 0
        readonly property bool invalid: checkRet === -2

        modal: true
        anchors.centerIn: parent
        width: Math.min(page.width - 40, 400)
        standardButtons: invalid ? Dialog.Ok : (Dialog.No | Dialog.Yes)
        onAccepted: {
            if (!invalid) {
                _myOrder.mailCheckResult = 4
                page.capture()
            }
        }

        contentItem: Label {
            objectName: "emailDialogText"
            text: emailDialog.invalid ? page.invalidEmailText : page.unconfirmedEmailText
            wrapMode: Text.Wrap
        }
    }

    Dialog {
        id: transferDialog
        objectName: "transferDialog"

        property string user: ""

        modal: true
        anchors.centerIn: parent
        width: Math.min(page.width - 40, 400)
        standardButtons: Dialog.Ok | Dialog.Cancel
        onAccepted: page.transfer(user)

        contentItem: Label {
            objectName: "transferQuestion"
            text: "Transfer this order to " + transferDialog.user + "? "
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
    }

    function pageShown() {
        customerBox.text = _myOrder.custAddress
        emailField.text = _myOrder.custEmail
        emailField.color = "black"
        savedOrders.setUserList()
        if (usersCBModel.count > 1) {
            var me = usersCBModel.index(String(staticSettings.value("userName_s", "")))
            if (me >= 0)
                usersCBModel.removeElement(me)
            transferCombo.currentIndex = usersCBModel.index(String(staticSettings.value("xfer", "")))
        }
        customerBox.textarea.forceActiveFocus()
    }

    function pageHidden() {
        if (_myOrder.orderID === "")
            return
        // Moving the focus finishes the editing of the field in use, which writes its value.
        nextButton.forceActiveFocus()
        _myOrder.changed = true
        _myOrder.saveOrder()
    }

    function customerEdited() {
        _myOrder.processAddress(customerBox.text)
        customerBox.text = _myOrder.custAddress
        if (_myOrder.custEmail !== emailField.text) {
            emailField.text = _myOrder.custEmail
            if (emailField.text !== "")
                checkEmail()
        }
    }

    function emailEdited() {
        var address = emailField.text.trim()
        emailField.text = address
        _myOrder.custEmail = address
        if (address === "")
            emailCheckRet = 0
        else if (page.visible)
            checkEmail()
    }

    function checkEmail() {
        if (!Style.emailRe.test(emailField.text)) {
            emailField.color = "red"
            emailCheckRet = -2
            warningPopup.text = invalidFormatText
            warningPopup.open()
            return false
        }
        warningPopup.text = ""
        emailCheckRet = 0
        emailField.color = "black"
        return true
    }

    function next() {
        if (emailField.text === "")
            emailCheckRet = 0
        if (emailCheckRet === 0) {
            capture()
            return
        }
        warningPopup.close()
        emailDialog.checkRet = emailCheckRet
        emailDialog.open()
    }

    function transfer(user) {
        // Passing on saves and moves the file; only then may the window clear the order.
        if (_myOrder.xferOrderTo(user)) {
            mainPage.sendOrders()
            return
        }
        warningPopup.text = transferFailedText + user
        warningPopup.open()
    }
}
