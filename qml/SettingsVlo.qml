import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import VeskOrder 1.0
import "qrc:/CustomStyles" 1.0
import "qrc:/qml/comps"
import "HtmlText.js" as HtmlText
import "SettingFlags.js" as Flags

Page {
    id: settingsPage
    objectName: "settingsPage"

    signal accepted()
    signal rejected()
    signal exitApp()

    // Read once: the account-wide group exists only on the controller device.
    readonly property bool controller: settingBool("controller", false)
    readonly property string userID: String(staticSettings.value("userID_s", ""))
    readonly property string regem: String(staticSettings.value("regem_s", ""))
    readonly property string fullName: staffManager.fullNameFromShortName(userID)
    readonly property string cuoPrefix: String(staticSettings.value("cuo_pre", ""))
    readonly property string termsUrl: String(staticSettings.value("termsurl", ""))
    readonly property string defaultRooms: "Living Room,Conservatory,Dining Room,Kitchen,Bedroom1,Bedroom2,"
        + "Bedroom3,Bedroom4,Study,Hall,Bathroom,Bathroom2,Cloakroom,Study"
    readonly property string retentionRule: "Days to keep must be from 60 to 365."
    readonly property color goodColour: "#62aa46"

    property var accounts: [""]
    // A new number's addresses are being fetched: the call waits in a nested loop, so nothing
    // may leave the screen (and delete its manager) until it returns.
    property bool fetching: false
    property bool testMode: settingBool("multCustNums_b", false)
    property bool numberingShown: false
    property bool vatYes: true
    // True while the log mail is being posted: the screen must not close under its own handler.
    property bool sendingLogs: false
    readonly property bool retentionValid: /^[0-9]+$/.test(retentionField.text)
        && parseInt(retentionField.text, 10) >= 60 && parseInt(retentionField.text, 10) <= 365

    readonly property string businessFormUrl: "qrc:/qml/BusinessFormVLO.qml"
    readonly property string staffFormUrl: "qrc:/qml/StaffForm.qml"

    Keys.onPressed: function(event) {
        // Shift is left out: many layouts need it for "*".
        if (event.key === Qt.Key_Asterisk && (event.modifiers & Qt.ControlModifier)) {
            toggleTestMode()
            event.accepted = true
        }
    }

    BusinessManager {
        id: businessManager
    }
    StaffManager {
        id: staffManager
    }

    Flickable {
        id: flick
        objectName: "settingsFlick"
        anchors.fill: parent
        enabled: !settingsPage.fetching
        contentWidth: width
        contentHeight: content.implicitHeight + 40
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: 20
            y: 20
            width: flick.width - 40
            spacing: 10

            OButton2 {
                id: saveButton
                objectName: "saveButton"
                text: settingsPage.controller ? "\uf060 Save and Exit" : "\uf060 Exit"
                font.family: fontAwesome.name
                font.pixelSize: Style.textSize
                implicitWidth: 180
                enabled: !settingsPage.sendingLogs
                onClicked: {
                    settingsPage.enabled = false
                    settingsPage.save()
                }
            }

            Label {
                objectName: "settingsHeading"
                Layout.fillWidth: true
                textFormat: Text.StyledText
                wrapMode: Text.Wrap
                font.pixelSize: Style.largeSize
                text: "Varlo Shutters Settings for user: <i>" + HtmlText.escapeHtml(settingsPage.fullName)
            }

            GridLayout {
                id: controllerGroup
                objectName: "controllerGroup"
                visible: settingsPage.controller
                Layout.fillWidth: true
                columns: 4
                columnSpacing: 10
                rowSpacing: 8

                Label {
                    text: Style.adminco + " Customer Num"
                }
                ComboBox {
                    id: accountCombo
                    objectName: "accountCombo"
                    Layout.preferredWidth: 220
                    model: settingsPage.accounts
                    editable: settingsPage.testMode
                    validator: RegularExpressionValidator {
                        regularExpression: /C\d\d\d\d\d\d$|M\d\d\d\d\d\d\d$/
                    }
                    onActivated: function(index) {
                        businessManager.setSuppAccnt(textAt(index))
                        settingsPage.readValues()
                    }
                    onAccepted: settingsPage.enterAccount(editText)
                }
                Item {
                    Layout.fillWidth: true
                }
                HelpButton {
                    info: "Contact Quillane If you need to place orders for more than one customer number."
                }

                Label {
                    text: "Delivery Address\nNames"
                }
                OTextArea2 {
                    id: deliveryNames
                    objectName: "deliveryNames"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 90
                    readOnly: true
                    textFormat: TextEdit.PlainText
                }
                OButton2 {
                    objectName: "businessDetailsButton"
                    text: "Details..."
                    onClicked: formLoader.source = settingsPage.businessFormUrl
                }
                HelpButton {
                    info: "The delivery addresses of this customer number."
                }

                Label {
                    text: "Users and Surveyors"
                }
                TextField {
                    id: staffField
                    objectName: "staffField"
                    Layout.fillWidth: true
                    readOnly: true
                    text: staffManager.staffList.join(",")
                    TapHandler {
                        onTapped: formLoader.source = settingsPage.staffFormUrl
                    }
                }
                OButton2 {
                    objectName: "staffEditButton"
                    text: "Edit..."
                    onClicked: formLoader.source = settingsPage.staffFormUrl
                }
                HelpButton {
                    info: "The people who may use this account on their own devices."
                }

                Label {
                    text: "Rooms List"
                }
                TextField {
                    id: roomsField
                    objectName: "roomsField"
                    Layout.fillWidth: true
                    readOnly: true
                    TapHandler {
                        onTapped: settingsPage.openRoomEditor()
                    }
                }
                OButton2 {
                    objectName: "roomsEditButton"
                    text: "Edit..."
                    onClicked: settingsPage.openRoomEditor()
                }
                HelpButton {
                    info: "You can select from this list or enter a new room name when adding a room to a survey"
                }

                Label {
                    text: "Email for confirmations"
                }
                OTextField {
                    id: emailField
                    objectName: "emailField"
                    property bool edited: false
                    Layout.fillWidth: true
                    Layout.columnSpan: 2
                    text: String(staticSettings.value("emailconf_s", settingsPage.regem))
                    color: edited && !Style.emailRe.test(text) ? "red" : "black"
                    onTextEdited: edited = true
                }
                HelpButton {
                    info: "The email to receive order confirmations."
                }

                Label {
                    visible: cuoTest.visible
                    text: "Check Us Out Review Link"
                }
                OTextField {
                    id: cuoField
                    objectName: "cuoField"
                    visible: cuoTest.visible
                    Layout.fillWidth: true
                    text: String(iniSettings.value("cuo_s", ""))
                    onEditingFinished: settingsPage.checkReviewLink()
                }
                OButton2 {
                    id: cuoTest
                    objectName: "cuoTestButton"
                    visible: settingsPage.settingBool("cuo_b", false)
                    text: "Test..."
                    enabled: cuoField.text.length > settingsPage.cuoPrefix.length
                    onClicked: {
                        if (settingsPage.checkReviewLink())
                            platformServices.openExternally(cuoField.text)
                    }
                }
                HelpButton {
                    visible: cuoTest.visible
                    info: "The address of your page on the review site."
                }

                Label {
                    objectName: "retentionLabel"
                    text: "Days to keep sent orders on this " + platform.deviceLabel
                }
                TextFieldInteger {
                    id: retentionField
                    objectName: "retentionField"
                    Layout.preferredWidth: 100
                    bottomValue: 60
                    topValue: 365
                    text: String(iniSettings.value("d2r_i", "180"))
                }
                Label {
                    objectName: "retentionHint"
                    text: settingsPage.retentionValid ? "" : settingsPage.retentionRule
                    color: "red"
                }
                HelpButton {
                    info: "Sent orders older than this are removed from this device."
                }

                CheckBox {
                    id: betaCheck
                    objectName: "betaCheck"
                    Layout.columnSpan: 3
                    text: String(staticSettings.value("betaTest_lbl", "Enable beta testing option."))
                    checked: settingsPage.settingBool("stilesOnlyOpt_b", false)
                    contentItem: Text {
                        leftPadding: betaCheck.indicator.width + betaCheck.spacing
                        text: betaCheck.text
                        textFormat: Text.PlainText
                        font: betaCheck.font
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: staticSettings.setValue("stilesOnlyOpt_b", checked)
                }
                HelpButton {
                    info: "Options that are still being tried out."
                }
            }

            Rectangle {
                visible: settingsPage.controller
                Layout.fillWidth: true
                height: 1
                color: Style.midGrey
            }

            OButton2 {
                objectName: "numberingButton"
                text: "Set my own order numbering..."
                implicitWidth: 260
                onClicked: settingsPage.numberingShown = !settingsPage.numberingShown
            }
            RowLayout {
                objectName: "numberingRow"
                visible: settingsPage.numberingShown
                spacing: 10
                Label {
                    text: "Prefix"
                }
                OTextField {
                    id: prefixField
                    objectName: "prefixField"
                    Layout.preferredWidth: 110
                    maximumLength: 8
                    validator: RegularExpressionValidator {
                        regularExpression: /[0-9A-Za-z _-]+/
                    }
                    text: String(staticSettings.value("ordpre", ""))
                }
                Label {
                    text: "Next number"
                }
                OTextField {
                    id: numberField
                    objectName: "orderNumberField"
                    Layout.preferredWidth: 150
                    maximumLength: 12
                    inputMethodHints: Qt.ImhDigitsOnly
                    validator: RegularExpressionValidator {
                        regularExpression: /\d+/
                    }
                    text: String(staticSettings.value("ordnum", ""))
                }
                Label {
                    text: "Suffix"
                }
                OTextField {
                    id: suffixField
                    objectName: "suffixField"
                    Layout.preferredWidth: 110
                    maximumLength: 8
                    validator: RegularExpressionValidator {
                        regularExpression: /[0-9A-Za-z _-]+/
                    }
                    text: String(staticSettings.value("orderpost", ""))
                }
            }

            CheckBox {
                objectName: "backupCheck"
                text: "Show backup of orders on the View Orders Screen."
                checked: settingsPage.settingBool("back_b", false)
                onClicked: staticSettings.setValue("back_b", checked)
            }
            CheckBox {
                id: showPricesCheck
                objectName: "showPricesCheck"
                text: "Show prices (only to be used as a guide to pricing)"
                checked: applicationWindow.showPrices
                onClicked: {
                    applicationWindow.showPrices = checked
                    staticSettings.setValue("showPrices_b", checked)
                    if (!checked)
                        reviewDetailsCheck.checked = false
                    staticSettings.sync()
                }
            }
            CheckBox {
                id: reviewDetailsCheck
                objectName: "reviewDetailsCheck"
                visible: showPricesCheck.checked
                text: "Default to show details on Review screen."
                checked: settingsPage.settingBool("revDet_b", true)
                onClicked: {
                    staticSettings.setValue("revDet_b", checked)
                    staticSettings.sync()
                }
            }

            GridLayout {
                objectName: "priceGroup"
                visible: showPricesCheck.checked
                columns: 3
                columnSpacing: 10
                rowSpacing: 8

                Label {
                    text: "Trade to Retail Markup %"
                }
                TextFieldInteger {
                    id: markupField
                    objectName: "markupField"
                    Layout.preferredWidth: 100
                    topValue: 900
                }
                HelpButton {
                    info: "The percentage markup over trade prices to create your selling price."
                }

                Label {
                    text: "Trade discount  %"
                }
                OTextField {
                    id: discountField
                    objectName: "discountField"
                    Layout.preferredWidth: 100
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    // A point as the decimal separator whatever the locale; 90 at most.
                    validator: RegularExpressionValidator {
                        regularExpression: /([1-8]?[0-9](\.[0-9]{0,2})?|90(\.0{0,2})?)?/
                    }
                }
                HelpButton {
                    info: "A discount off the trade prices, if you have one."
                }

                Label {
                    text: "VAT Registered"
                }
                ComboBox {
                    id: vatCombo
                    objectName: "vatCombo"
                    Layout.preferredWidth: 100
                    model: ["Yes", "No"]
                    currentIndex: settingsPage.vatYes ? 0 : 1
                    onActivated: function(index) { settingsPage.vatYes = index === 0 }
                }
                HelpButton {
                    info: "If Yes, VAT will be included in your selling (retail) prices."
                }

                CheckBox {
                    objectName: "incExtrasCheck"
                    Layout.columnSpan: 2
                    text: "Include extras prices"
                    checked: settingsPage.settingBool("incExtras_b", true)
                    onClicked: staticSettings.setValue("incExtras_b", checked)
                }
                Item {
                    width: 1
                }
                CheckBox {
                    objectName: "marginsCheck"
                    Layout.columnSpan: 2
                    text: "Show price margins"
                    checked: settingsPage.settingBool("margins_b", true)
                    onClicked: staticSettings.setValue("margins_b", checked)
                }
                Item {
                    width: 1
                }
            }

            Rectangle {
                Layout.fillWidth: true
                height: 1
                color: Style.midGrey
            }

            GridLayout {
                objectName: "factsGroup"
                columns: 3
                columnSpacing: 10
                rowSpacing: 6

                Label {
                    text: Style.apptitle + " Version"
                }
                Label {
                    objectName: "versionFact"
                    Layout.columnSpan: 2
                    text: vlo_version
                    textFormat: Text.PlainText
                }

                Label {
                    text: "Varlo Shutters Account:"
                }
                RowLayout {
                    Layout.columnSpan: 2
                    spacing: 10
                    Label {
                        objectName: "accountFact"
                        text: settingsPage.regem
                        textFormat: Text.PlainText
                    }
                    LinkButton {
                        objectName: "changePasswordLink"
                        visible: settingsPage.controller
                        text: "Change admin password..."
                        onClicked: passwordDialog.open()
                    }
                }

                Label {
                    text: "User Name"
                }
                Label {
                    objectName: "userNameFact"
                    Layout.columnSpan: 2
                    text: settingsPage.fullName + " (ID=" + settingsPage.userID + ")"
                    textFormat: Text.PlainText
                }

                Label {
                    text: "Last Product Data Update"
                }
                Label {
                    objectName: "productDateFact"
                    Layout.columnSpan: 2
                    text: String(staticSettings.value("V3VeskData", "")).substring(0, 22)
                    textFormat: Text.PlainText
                }

                Label {
                    text: "Last Config Update"
                }
                Label {
                    objectName: "configDateFact"
                    Layout.columnSpan: 2
                    text: String(staticSettings.value("VeskCfg", "")).substring(0, 22)
                    textFormat: Text.PlainText
                }

                Label {
                    text: "Network:"
                }
                Label {
                    objectName: "networkFact"
                    Layout.columnSpan: 2
                    text: dcloudComms.syncResult
                    textFormat: Text.PlainText
                }
            }

            LinkButton {
                objectName: "termsLink"
                text: "<i>Purchasing Terms and Conditions..."
                enabled: settingsPage.termsUrl !== ""
                onClicked: platformServices.openExternally(settingsPage.termsUrl)
            }
            LinkButton {
                objectName: "openLogsLink"
                visible: platform.desktop
                text: "<i>Open logs folder..."
                onClicked: _myOrder.openLogs()
            }
            RowLayout {
                LinkButton {
                    objectName: "logoutButton"
                    text: "Log out of Varlo Shutters..."
                    onClicked: logoutDialog.open()
                }
                HelpButton {
                    info: "Logout If you want to login as a different user or business"
                }
            }
            OButton2 {
                objectName: "closeAppButton"
                text: "Close the app"
                implicitWidth: 180
                onClicked: settingsPage.exitApp()
            }
            RowLayout {
                visible: settingsPage.settingBool("logs_b", true)
                OButton2 {
                    id: sendLogsButton
                    objectName: "sendLogsButton"
                    text: "Send diagnostic logs if requested by Support"
                    implicitWidth: 420
                    // The failure text comes from the cloud services.
                    contentItem: Text {
                        text: sendLogsButton.text
                        textFormat: Text.PlainText
                        font: sendLogsButton.font
                        color: Style.textColor
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: {
                        enabled = false
                        settingsPage.sendingLogs = true
                        var sent = veskData.sendLogs()
                        settingsPage.sendingLogs = false
                        if (sent) {
                            text = "Logs sent OK"
                        } else {
                            text = "Send logs to Vesk Support failed: " + veskData.lastMessage()
                            enabled = true
                        }
                    }
                }
                HelpButton {
                    info: "These internal logs may be requested by support for diagnostic purposes."
                }
            }
        }
    }

    BusyIndicator {
        objectName: "fetchBusy"
        anchors.centerIn: parent
        running: settingsPage.fetching
        visible: running
    }

    Popup {
        id: messagePopup
        objectName: "settingsMessage"
        parent: Overlay.overlay
        x: Math.round((parent.width - width) / 2)
        y: Math.round((parent.height - height) / 2)
        width: Math.min(implicitWidth, 500)
        padding: 20
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        contentItem: Label {
            id: messageText
            objectName: "settingsMessageText"
            color: "red"
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font.pixelSize: Style.textSize
        }
    }

    Dialog {
        id: roomsDialog
        objectName: "roomsDialog"
        parent: Overlay.overlay
        x: Math.round((parent.width - width) / 2)
        y: Math.round((parent.height - height) / 2)
        width: 400
        modal: true
        closePolicy: Popup.NoAutoClose
        contentItem: ColumnLayout {
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: "You can edit this list of rooms shown when selecting a new room."
            }
            ScrollView {
                Layout.fillWidth: true
                Layout.preferredHeight: 250
                TextArea {
                    id: roomsEdit
                    objectName: "roomsEdit"
                    textFormat: TextEdit.PlainText
                }
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                OButton2 {
                    objectName: "roomsOk"
                    text: "OK"
                    onClicked: {
                        roomsField.text = settingsPage.joinRooms(roomsEdit.text.split("\n"))
                        roomsField.cursorPosition = 0
                        roomsDialog.close()
                    }
                }
                OButton2 {
                    objectName: "roomsCancel"
                    text: "Cancel"
                    onClicked: roomsDialog.close()
                }
            }
        }
    }

    Dialog {
        id: passwordDialog
        objectName: "passwordDialog"
        parent: Overlay.overlay
        x: Math.round((parent.width - width) / 2)
        y: Math.round((parent.height - height) / 2)
        width: 480
        modal: true
        closePolicy: Popup.NoAutoClose
        title: "Change your " + Style.apptitle + " Password"

        readonly property var strongRe: /^(?=.*\d)(?=.*[a-z])(?=.*[A-Z]).{8,16}$/
        readonly property bool strong: strongRe.test(newPassword.text)
        readonly property bool canConfirm: currentPassword.text !== "" && newPassword.text !== ""
            && reenterPassword.text === newPassword.text
        property bool confirming: false
        property bool forgotRunning: false
        property bool forgotUsed: false

        onAboutToShow: {
            currentPassword.text = ""
            newPassword.text = ""
            reenterPassword.text = ""
            passwordMessage.text = ""
            forgotUsed = false
        }
        onOpened: currentPassword.forceActiveFocus()

        contentItem: ColumnLayout {
            spacing: 6
            Label {
                text: "Current password"
            }
            TextField {
                id: currentPassword
                objectName: "currentPassword"
                Layout.fillWidth: true
                echoMode: TextInput.Password
                // Enter confirms only what OK would.
                onAccepted: {
                    if (passwordOk.enabled)
                        settingsPage.confirmPassword()
                }
            }
            Label {
                text: "New Password"
            }
            RowLayout {
                Layout.fillWidth: true
                TextField {
                    id: newPassword
                    objectName: "newPassword"
                    Layout.fillWidth: true
                    echoMode: TextInput.Password
                    color: passwordDialog.strong ? settingsPage.goodColour : "red"
                }
                Label {
                    objectName: "weakHint"
                    text: newPassword.text !== "" && !passwordDialog.strong ? "weak" : ""
                    font.italic: true
                    color: "red"
                }
            }
            Label {
                text: "Re-enter New Password"
            }
            TextField {
                id: reenterPassword
                objectName: "reenterPassword"
                Layout.fillWidth: true
                echoMode: TextInput.Password
                color: text === newPassword.text ? settingsPage.goodColour : "red"
            }
            RowLayout {
                LinkButton {
                    objectName: "forgotPassword"
                    text: "Forgotten password..."
                    enabled: !passwordDialog.forgotUsed
                    onClicked: {
                        passwordDialog.forgotUsed = true
                        passwordDialog.forgotRunning = true
                        passwordMessage.text = cloudComms.forgotPassword(settingsPage.regem)
                        passwordDialog.forgotRunning = false
                    }
                }
                BusyIndicator {
                    objectName: "forgotBusy"
                    running: passwordDialog.forgotRunning
                    visible: running
                    implicitWidth: 30
                    implicitHeight: 30
                }
            }
            Label {
                id: passwordMessage
                objectName: "passwordMessage"
                Layout.fillWidth: true
                color: "red"
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                OButton2 {
                    id: passwordOk
                    objectName: "passwordOk"
                    text: "OK"
                    enabled: passwordDialog.canConfirm && !passwordDialog.confirming
                    onClicked: settingsPage.confirmPassword()
                }
                OButton2 {
                    objectName: "passwordCancel"
                    text: "Cancel"
                    onClicked: passwordDialog.close()
                }
            }
        }
    }

    ConfirmDialog {
        id: logoutDialog
        objectName: "logoutDialog"
        parent: Overlay.overlay
        x: Math.round((parent.width - width) / 2)
        y: Math.round((parent.height - height) / 2)
        labelwidth: 350
        question: "Logout from Varlo Shutters for this user?"
            + "\nThe app will close and you will need to login or create a new account on re-starting."
        onAccepted: veskData.unregister(true)
    }

    Loader {
        id: formLoader
        objectName: "settingsFormLoader"
        anchors.fill: parent
        z: 10
    }
    Connections {
        target: formLoader.item
        ignoreUnknownSignals: true
        function onFinished() {
            var wasBusiness = String(formLoader.source) === settingsPage.businessFormUrl
            formLoader.source = ""
            if (wasBusiness)
                settingsPage.readValues()
        }
    }

    Component.onCompleted: {
        businessManager.initController()
        readValues()
        if (controller)
            deliveryNames.textarea.forceActiveFocus()
        else
            settingsPage.forceActiveFocus()
    }

    // Stored flags come back as booleans or as the texts "true" and "false".
    function settingBool(key, fallback) {
        return Flags.isTrue(staticSettings.value(key, fallback))
    }

    // A stored list is an array, or a plain text when it has one entry.
    function storedList(value) {
        return String(value).split(",").map(function(s) { return s.trim() })
    }

    function joinRooms(parts) {
        return parts.map(function(s) { return s.trim() })
            .filter(function(s) { return s !== "" }).join(",")
    }

    function readValues() {
        accounts = storedList(iniSettings.value("suppAccnts_sl", ""))
        if (accounts.length > 1 && controller)
            accountCombo.currentIndex = Math.max(0, accounts.indexOf(businessManager.suppAccnt))
        if (controller)
            deliveryNames.text = businessManager.delAddressList.join("\n")

        var rate = Number(iniSettings.value("vat_rate", 20))
        vatYes = !isNaN(rate) && rate !== 0
        markupField.text = String(iniSettings.value("markup_d", "100"))
        discountField.text = String(iniSettings.value("tradeDiscount_d", ""))
        roomsField.text = storedList(iniSettings.value("rms_sl", defaultRooms)).join(",")
        roomsField.cursorPosition = 0
    }

    function enterAccount(text) {
        if (accounts.indexOf(text) >= 0) {
            businessManager.setSuppAccnt(text)
            readValues()
            return
        }
        var previous = accountCombo.currentText
        fetching = true
        businessManager.fetchAccountAddresses(text)
        fetching = false
        if (businessManager.error !== "") {
            showMessage(businessManager.error)
            accountCombo.currentIndex = accounts.indexOf(previous)
            accountCombo.editText = previous
            businessManager.suppAccnt = previous
            return
        }
        if (text.indexOf("M") !== 0)
            businessManager.setSuppAccnt(text)
        readValues()
    }

    function toggleTestMode() {
        if (!settingBool("multCustNums_b", false) && controller) {
            staticSettings.setValue("multCustNums_b", true)
            testMode = true
            showMessage("Test mode enabled")
        } else {
            staticSettings.setValue("multCustNums_b", false)
            testMode = false
            showMessage("Test mode disabled")
        }
    }

    function showMessage(text) {
        console.info(text)
        messageText.text = text
        messagePopup.open()
    }

    function openRoomEditor() {
        roomsEdit.text = roomsField.text.split(",").join("\n")
        roomsDialog.open()
        roomsEdit.forceActiveFocus()
    }

    // True when the link may be opened; otherwise says what it must start with.
    function checkReviewLink() {
        var lower = cuoField.text.toLowerCase()
        if (lower !== "" && lower.indexOf(cuoPrefix) !== 0) {
            showMessage("The link should start with: " + cuoPrefix)
            return false
        }
        return true
    }

    function confirmPassword() {
        passwordMessage.text = ""
        if (currentPassword.text === "" || newPassword.text === "")
            return
        passwordDialog.confirming = true
        var result = cloudComms.resetPassword(currentPassword.text, newPassword.text, false)
        passwordDialog.confirming = false
        if (result !== "")
            passwordMessage.text = result
        else
            passwordDialog.close()
    }

    function save() {
        iniSettings.setValue("vat_rate", vatYes ? Number(staticSettings.value("vr_d", 20)) : 0)
        var markup = parseInt(markupField.text, 10)
        iniSettings.setValue("markup_d", isNaN(markup) ? 0 : markup)
        iniSettings.setValue("tradeDiscount_d", discountField.text)
        iniSettings.setArray("rms_sl", roomsField.text)
        var cuo = cuoField.text
        iniSettings.setValue("cuo_s", cuo.indexOf(cuoPrefix) === 0 ? cuo : "")
        // An unfinished retention value must never shorten how long sent orders are kept.
        if (retentionValid)
            iniSettings.setValue("d2r_i", String(parseInt(retentionField.text, 10)))

        staticSettings.setValue("ordpre", prefixField.text)
        staticSettings.setValue("orderpost", suffixField.text)
        staticSettings.setValue("ordnum", numberField.text)
        staticSettings.setValue("revDet_b", reviewDetailsCheck.checked)
        staticSettings.setValue("vr_b", vatYes)
        staticSettings.setValue("emailconf_s", emailField.text)

        iniSettings.sync()
        applicationWindow.prevSync = 0
        accepted()
    }
}
