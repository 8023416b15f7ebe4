import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/qml/comps"
import "qrc:/CustomStyles" 1.0

// The way into an account: a new account, the account password, or a staff member's code.
Item {
    id: registerDlg

    property bool emailOK: true
    property bool custnumOK: true
    property string appname: Style.apptitle
    readonly property bool narrow: width < 600
    // A call to the cloud is running: the form takes no input and says what it waits for.
    property bool busy: false
    property string progressText: ""

    signal registered()
    signal loginSignal()
    signal exitapp()

    anchors.fill: parent
    anchors.leftMargin: 50
    state: "selectActionState"

    readonly property var custnumRe: /C\d\d\d\d\d\d$|M\d\d\d\d\d\d\d$/
    readonly property var strengthRe: /^(?=.*\d)(?=.*[a-z])(?=.*[A-Z\W]).{7,16}$/

    states: [
        State { name: "selectActionState" },
        State { name: "newAccountState" },
        State { name: "loginCurrentState" },
        State { name: "staffAccountState" }
    ]

    // Lower case as typed, keeping the cursor; the pattern decides the colour.
    function editEmail(field) {
        var t = field.text.toLowerCase()
        if (t !== field.text) {
            var c = field.cursorPosition
            field.text = t
            field.cursorPosition = Math.min(c, t.length)
        }
        emailOK = Style.emailRe.test(t)
    }

    function startBusy(text) {
        progressText = text
        busy = true
    }

    function endBusy() {
        busy = false
        progressText = ""
    }

    function showResult(text, act) {
        resultDlg.text = text
        resultDlg.act = act
        resultDlg.open()
    }

    function showCreated() {
        resultDlg.title = appname + " Account Created OK"
        showResult("You have now created your " + appname + " account\nThis device"
                   + " is where you can manage your " + appname + " settings.", "registered")
    }

    function createAccount() {
        startBusy("Creating a new " + appname + " account...")
        var msg = veskData.registerAtVLO(regem_s.text, suppID_tf.text, passwd.text, false)
        endBusy()
        loginMsg.text = ""
        if (msg.indexOf("Company ") === 0) {
            confirmDlg.title = msg
            confirmDlg.open()
        } else if (msg !== "") {
            showResult(msg, "")
        } else {
            showCreated()
        }
    }

    function confirmBusiness() {
        startBusy("Creating a new " + appname + " account...")
        var msg = veskData.confirmedBusiness(regem_s.text, suppID_tf.text, passwd.text)
        endBusy()
        if (msg !== "")
            showResult(msg, "registered")
        else
            showCreated()
    }

    function loginAccount() {
        loginMsg.text = ""
        startBusy("Please wait while your " + appname + " account data is downloaded...")
        var msg = veskData.registerAtVLO(regem_s2.text, "", acntpasswd.text, true)
        endBusy()
        loginMsg.text = ""
        if (msg !== "")
            loginMsg.text = msg
        else
            registerDlg.loginSignal()
    }

    function loginWithCode() {
        startBusy("Downloading your data...")
        var msg = cloudComms.registerStaff(staffCode.text)
        endBusy()
        if (msg.indexOf("Connected") !== 0) {
            showResult(msg, "")
            return
        }
        resultDlg.title = appname + " Connected OK"
        showResult(msg, "staff")
    }

    function back() {
        loginMsg.text = ""
        acntpasswd.text = ""
        passwd2.text = ""
        state = "selectActionState"
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: content.height + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            objectName: "registerForm"
            width: flick.width - 20
            y: 20
            spacing: 16
            enabled: !registerDlg.busy

            Label {
                objectName: "topLabel"
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: Style.largeSize
                text: {
                    switch (registerDlg.state) {
                    case "newAccountState":
                        return "Setup your company to use the " + appname + " ordering application"
                    case "loginCurrentState":
                        return "Login to your " + appname + " system"
                    case "staffAccountState":
                        return "Login to an existing " + appname + " system"
                    default:
                        return "Welcome to the " + appname + " ordering application"
                    }
                }
            }

            // The choice of the way in.
            Column {
                objectName: "choiceGroup"
                visible: registerDlg.state === "selectActionState"
                spacing: 8
                ButtonGroup { id: choice }
                RadioButton {
                    id: newChoice
                    objectName: "newChoice"
                    ButtonGroup.group: choice
                    text: "Register your company to use the " + appname + " ordering application"
                }
                RadioButton {
                    id: loginChoice
                    objectName: "loginChoice"
                    ButtonGroup.group: choice
                    text: "Login to your " + appname + " system"
                }
                RadioButton {
                    id: codeChoice
                    objectName: "codeChoice"
                    ButtonGroup.group: choice
                    text: "Login using a code supplied by your adminstrator"
                }
                Row {
                    spacing: 20
                    OButton2 {
                        objectName: "nextButton"
                        text: "Next >>"
                        enabled: choice.checkedButton !== null
                        onClicked: registerDlg.state = newChoice.checked ? "newAccountState"
                                 : loginChoice.checked ? "loginCurrentState" : "staffAccountState"
                    }
                    OButton2 {
                        objectName: "exitButton"
                        text: "Exit"
                        onClicked: registerDlg.exitapp()
                    }
                }
            }

            // A new account.
            GridLayout {
                objectName: "newAccountForm"
                visible: registerDlg.state === "newAccountState"
                columns: registerDlg.narrow ? 1 : 2
                columnSpacing: 16
                rowSpacing: 8

                Row {
                    spacing: 4
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Your " + Style.adminco + " customer number"
                    }
                    HelpButton {
                        info: "Your " + Style.adminco + " customer (account) number: 'C' followed by 6 digits e.g. 'C123456'\nThis will found be on an invoice from "
                              + Style.adminco + "\nIf you can place orders for multiple Quillane accounts, enter: 'M' followed by 7 digits.\nContact Quillane to get your multiple account number."
                    }
                }
                OTextField {
                    id: suppID_tf
                    objectName: "suppID_tf"
                    Layout.preferredWidth: 250
                    Layout.maximumWidth: 250
                    color: registerDlg.custnumOK ? "green" : "red"
                    onTextEdited: {
                        var t = text.toUpperCase().trim()
                        if (t !== text) {
                            var c = cursorPosition
                            text = t
                            cursorPosition = Math.min(c, t.length)
                        }
                        registerDlg.custnumOK = registerDlg.custnumRe.test(t)
                    }
                }

                Row {
                    spacing: 4
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Account Email"
                    }
                    HelpButton {
                        info: "Please use a business email rather than a personal email.\n(it is used for resetting your pasword)"
                    }
                }
                OTextField {
                    id: regem_s
                    objectName: "regem_s"
                    Layout.preferredWidth: 250
                    Layout.maximumWidth: 250
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText
                    EnterKey.type: Qt.EnterKeyDone
                    color: registerDlg.emailOK ? "black" : "red"
                    onTextEdited: registerDlg.editEmail(regem_s)
                }

                Row {
                    spacing: 4
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Create admin password"
                    }
                    HelpButton {
                        info: "This adminstrator password for your " + appname + " system"
                    }
                }
                OTextField {
                    id: passwd
                    objectName: "passwd"
                    property bool strong: false
                    Layout.preferredWidth: 250
                    Layout.maximumWidth: 250
                    echoMode: TextInput.Password
                    color: strong ? "#62aa46" : "red"
                    onTextEdited: strong = registerDlg.strengthRe.test(text)
                    Label {
                        objectName: "weakMarker"
                        anchors.right: parent.right
                        anchors.rightMargin: 6
                        anchors.verticalCenter: parent.verticalCenter
                        font.italic: true
                        color: "red"
                        text: passwd.strong ? "" : "weak"
                        visible: passwd.text !== ""
                    }
                }

                Label { text: "Re-enter Password" }
                OTextField {
                    id: passwd2
                    objectName: "passwd2"
                    Layout.preferredWidth: 250
                    Layout.maximumWidth: 250
                    echoMode: TextInput.Password
                    color: text === passwd.text ? "#62aa46" : "red"
                }

                Item { visible: !registerDlg.narrow; width: 1; height: 1 }
                OButton2 {
                    objectName: "createButton"
                    text: "Create  account..."
                    enabled: suppID_tf.text !== "" && regem_s.text !== "" && passwd.text !== ""
                             && passwd2.text === passwd.text && registerDlg.emailOK
                             && registerDlg.custnumOK
                    onClicked: registerDlg.createAccount()
                }
            }

            // The account password.
            GridLayout {
                objectName: "loginForm"
                visible: registerDlg.state === "loginCurrentState"
                columns: 2
                columnSpacing: 16
                rowSpacing: 8

                Row {
                    spacing: 4
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: appname + " Account Email"
                    }
                    HelpButton {
                        info: "The email used when first registering to use " + appname
                    }
                }
                OTextField {
                    id: regem_s2
                    objectName: "regem_s2"
                    Layout.minimumWidth: 200
                    Layout.preferredWidth: 300
                    Layout.maximumWidth: 400
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText
                    EnterKey.type: Qt.EnterKeyDone
                    color: registerDlg.emailOK ? "black" : "red"
                    onTextEdited: registerDlg.editEmail(regem_s2)
                }

                Label { text: "Password" }
                OTextField {
                    id: acntpasswd
                    objectName: "acntpasswd"
                    Layout.minimumWidth: 200
                    Layout.preferredWidth: 300
                    Layout.maximumWidth: 400
                    echoMode: TextInput.Password
                }

                ToolButton {
                    objectName: "forgotButton"
                    text: "Forgotten password..."
                    font.italic: true
                    enabled: registerDlg.emailOK && regem_s2.text !== ""
                    onClicked: forgotDlg.open()
                }
                Label {
                    id: loginMsg
                    objectName: "loginMsg"
                    Layout.preferredWidth: 250
                    color: "red"
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                }

                Item { width: 1; height: 1 }
                OButton2 {
                    objectName: "loginButton"
                    text: "Login..."
                    enabled: regem_s2.text !== "" && acntpasswd.text !== "" && registerDlg.emailOK
                    onClicked: registerDlg.loginAccount()
                }
            }

            // A staff member's code.
            Column {
                objectName: "codeForm"
                visible: registerDlg.state === "staffAccountState"
                spacing: 8
                Label {
                    width: Math.min(700, content.width)
                    wrapMode: Text.Wrap
                    text: "Enter the code provided by your " + appname + " administrator"
                }
                OTextField {
                    id: staffCode
                    objectName: "staffCode"
                    width: 200
                }
                OButton2 {
                    objectName: "codeLoginButton"
                    text: "Login..."
                    enabled: staffCode.text.length > 4
                    onClicked: registerDlg.loginWithCode()
                }
            }

            OButton2 {
                objectName: "backButton"
                visible: registerDlg.state !== "selectActionState"
                text: "\uf060 Back"
                font.family: fontAwesome.name
                onClicked: registerDlg.back()
            }
        }

        Row {
            objectName: "busyRow"
            x: 0
            y: content.y + content.height + 10
            spacing: 10
            visible: registerDlg.busy
            BusyIndicator {
                objectName: "busyIndicator"
                running: registerDlg.busy
                width: 32
                height: 32
            }
            Label {
                objectName: "progressText"
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: registerDlg.progressText
            }
        }
    }

    Dialog {
        id: resultDlg
        objectName: "resultDlg"
        property string text: ""
        property string act: ""
        x: 5
        y: 5
        modal: true
        standardButtons: Dialog.Close
        title: {
            switch (registerDlg.state) {
            case "newAccountState": return "New Account"
            case "loginCurrentState": return "Login to Account"
            case "staffAccountState": return "Login using a code"
            default: return ""
            }
        }
        header: Label {
            objectName: "resultTitle"
            padding: 12
            font.bold: true
            textFormat: Text.PlainText
            text: resultDlg.title
        }
        contentItem: Label {
            objectName: "resultText"
            width: 300
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: resultDlg.text
        }
        onClosed: {
            var act = resultDlg.act
            resultDlg.act = ""
            if (act === "registered")
                registerDlg.registered()
            else if (act === "staff")
                registerDlg.loginSignal()
        }
    }

    Dialog {
        id: confirmDlg
        objectName: "confirmDlg"
        width: 350
        modal: true
        closePolicy: Popup.NoAutoClose
        anchors.centerIn: parent
        standardButtons: Dialog.Yes | Dialog.No
        // The company name in it is escaped; the line break is markup of ours.
        header: Label {
            objectName: "confirmTitle"
            padding: 12
            wrapMode: Text.Wrap
            textFormat: Text.StyledText
            text: confirmDlg.title
        }
        contentItem: Label {
            width: 330
            wrapMode: Text.Wrap
            font.bold: true
            textFormat: Text.PlainText
            text: "Is this the correct company?\nIf not, click No and enter a different customer number."
        }
        onAccepted: registerDlg.confirmBusiness()
        onRejected: {
            suppID_tf.text = ""
            veskData.unregister(false)
        }
    }

    Dialog {
        id: forgotDlg
        objectName: "forgotDlg"
        modal: true
        anchors.centerIn: parent
        standardButtons: Dialog.Ok | Dialog.Cancel
        contentItem: Label {
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: "Press OK to email a temporary password to " + regem_s2.text
        }
        onAccepted: {
            loginMsg.text = veskData.forgotPassword(regem_s2.text)
            localSettings.remove("regem_s")
        }
    }
}
