import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15

Item {
    id: root
    width: 1024
    height: 700

    Component {
        id: hostComponent
        RegisterHost {}
    }

    SignalSpy { id: registeredSpy; signalName: "registered" }
    SignalSpy { id: loginSpy; signalName: "loginSignal" }
    SignalSpy { id: exitSpy; signalName: "exitapp" }

    // What the form showed while the cloud call was still running.
    property var seenDuringCall: []
    Connections {
        target: veskData
        function onCalling(operation) {
            var screen = testCase.host ? testCase.host.screen : null
            if (!screen)
                return
            root.seenDuringCall.push({
                operation: operation,
                enabled: testCase.item("registerForm").enabled,
                busy: testCase.item("busyIndicator").running
                      && testCase.item("busyRow").visible,
                text: testCase.item("progressText").text
            })
        }
    }

    TestCase {
        id: testCase
        name: "Register"
        when: windowShown

        property var host: null

        function initTestCase() {
            warningWatch.arm()
        }

        function init() {
            veskData.reset()
            veskData.clearStores()
            root.seenDuringCall = []
            host = createTemporaryObject(hostComponent, root)
            verify(host && host.screen, "the screen loads")
            for (var spy of [registeredSpy, loginSpy, exitSpy]) {
                spy.clear()
                spy.target = host.screen
            }
        }

        function cleanup() {
            var warnings = warningWatch.take()
            compare(warnings.length, 0, warnings.join("\n"))
        }

        function item(name) {
            var found = findChild(host, name)
            verify(found, name)
            return found
        }

        function type(name, text) {
            var field = item(name)
            field.forceActiveFocus()
            field.selectAll()
            if (field.text !== "")
                keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
            return field
        }

        function click(name) {
            var button = item(name)
            verify(button.visible && button.enabled, name + " can be clicked")
            mouseClick(button)
        }

        function go(choiceName) {
            mouseClick(item(choiceName))
            click("nextButton")
        }

        function fillNewAccount() {
            go("newChoice")
            type("suppID_tf", "C123456")
            type("regem_s", "shop@example.com")
            type("passwd", "Secret12")
            type("passwd2", "Secret12")
        }

        function dialogOpened(name) {
            var d = item(name)
            tryVerify(function() { return d.opened }, 2000, name + " opens")
            return d
        }

        function test_enableStates_data() {
            return [
                { tag: "no choice: Next", state: "", fields: {}, button: "nextButton", on: false },
                { tag: "new account: all fields", state: "newChoice",
                  fields: { suppID_tf: "C123456", regem_s: "a@b.co", passwd: "x", passwd2: "x" },
                  button: "createButton", on: true },
                { tag: "new account: untouched e-mail", state: "newChoice",
                  fields: { suppID_tf: "C123456", passwd: "x", passwd2: "x" },
                  button: "createButton", on: false },
                { tag: "new account: five digits", state: "newChoice",
                  fields: { suppID_tf: "C12345", regem_s: "a@b.co", passwd: "x", passwd2: "x" },
                  button: "createButton", on: false },
                { tag: "new account: bad e-mail", state: "newChoice",
                  fields: { suppID_tf: "C123456", regem_s: "a@b", passwd: "x", passwd2: "x" },
                  button: "createButton", on: false },
                { tag: "new account: repeat differs", state: "newChoice",
                  fields: { suppID_tf: "C123456", regem_s: "a@b.co", passwd: "x", passwd2: "y" },
                  button: "createButton", on: false },
                { tag: "new account: weak password still allowed", state: "newChoice",
                  fields: { suppID_tf: "M1234567", regem_s: "a@b.co", passwd: "abc", passwd2: "abc" },
                  button: "createButton", on: true },
                { tag: "login: both", state: "loginChoice",
                  fields: { regem_s2: "a@b.co", acntpasswd: "x" }, button: "loginButton", on: true },
                { tag: "login: no password", state: "loginChoice",
                  fields: { regem_s2: "a@b.co" }, button: "loginButton", on: false },
                { tag: "login: bad e-mail", state: "loginChoice",
                  fields: { regem_s2: "a@b", acntpasswd: "x" }, button: "loginButton", on: false },
                { tag: "forgotten: e-mail", state: "loginChoice",
                  fields: { regem_s2: "a@b.co" }, button: "forgotButton", on: true },
                { tag: "forgotten: empty", state: "loginChoice",
                  fields: {}, button: "forgotButton", on: false },
                { tag: "forgotten: bad e-mail", state: "loginChoice",
                  fields: { regem_s2: "ab.co" }, button: "forgotButton", on: false },
                { tag: "code: five characters", state: "codeChoice",
                  fields: { staffCode: "A1234" }, button: "codeLoginButton", on: true },
                { tag: "code: four characters", state: "codeChoice",
                  fields: { staffCode: "A123" }, button: "codeLoginButton", on: false }
            ]
        }

        function test_enableStates(data) {
            if (data.state !== "")
                go(data.state)
            for (var name in data.fields)
                type(name, data.fields[name])
            compare(item(data.button).enabled, data.on)
            compare(veskData.takeCalls(), [])
        }

        function test_customerNumber() {
            go("newChoice")
            var field = type("suppID_tf", "c123456 ")
            compare(field.text, "C123456")
            verify(Qt.colorEqual(field.color, "green"), String(field.color))
            type("suppID_tf", "C12345")
            verify(Qt.colorEqual(field.color, "red"), String(field.color))
        }

        function test_strength_data() {
            return [
                { tag: "lower case and digit", password: "abcdefg1", marker: "weak" },
                { tag: "one capital", password: "Abcdefg1", marker: "" },
                { tag: "too short", password: "Abc1", marker: "weak" }
            ]
        }

        function test_strength(data) {
            go("newChoice")
            type("passwd", data.password)
            var marker = item("weakMarker")
            compare(marker.visible ? marker.text : "", data.marker)
            verify(Qt.colorEqual(item("passwd").color, data.marker === "" ? "#62aa46" : "red"))
        }

        function test_companyConfirmed_data() {
            return [
                { tag: "created", answer: "", title: "Varlo Shutters Account Created OK" },
                { tag: "mail failed", answer: "Mail <b>failed</b>", title: "New Account" }
            ]
        }

        function test_companyConfirmed(data) {
            veskData.script("registerAtVLO", "Company Name:<br>A&amp;B &lt;b&gt;")
            veskData.script("confirmedBusiness", data.answer)
            fillNewAccount()
            click("createButton")
            compare(veskData.takeCalls(),
                    ["registerAtVLO(shop@example.com,C123456,Secret12,false,false)"])
            var confirm = dialogOpened("confirmDlg")
            compare(item("confirmTitle").text, "Company Name:<br>A&amp;B &lt;b&gt;")
            compare(item("confirmTitle").textFormat, Text.StyledText)
            confirm.accept()
            compare(veskData.takeCalls(), ["confirmedBusiness(shop@example.com,C123456,Secret12)"])
            var result = dialogOpened("resultDlg")
            compare(item("resultTitle").text, data.title)
            if (data.answer !== "")
                compare(item("resultText").text, data.answer)
            compare(registeredSpy.count, 0)
            result.close()
            tryCompare(registeredSpy, "count", 1)
            compare(loginSpy.count, 0)
        }

        function test_companyRejected() {
            veskData.script("registerAtVLO", "Company Name:<br>Other Ltd")
            fillNewAccount()
            click("createButton")
            veskData.takeCalls()
            dialogOpened("confirmDlg").reject()
            compare(item("suppID_tf").text, "")
            compare(item("regem_s").text, "shop@example.com")
            compare(veskData.takeCalls(), ["unregister(false)"])
            compare(registeredSpy.count, 0)
        }

        function test_createdWithoutCompany() {
            veskData.script("registerAtVLO", "")
            fillNewAccount()
            click("createButton")
            dialogOpened("resultDlg")
            compare(item("resultTitle").text, "Varlo Shutters Account Created OK")
            compare(item("resultText").text, "You have now created your Varlo Shutters account\n"
                    + "This device is where you can manage your Varlo Shutters settings.")
        }

        function test_busyDuringCall_data() {
            return [
                { tag: "new account", operation: "registerAtVLO",
                  text: "Creating a new Varlo Shutters account..." },
                { tag: "login", operation: "login",
                  text: "Please wait while your Varlo Shutters account data is downloaded..." },
                { tag: "code", operation: "registerStaff", text: "Downloading your data..." }
            ]
        }

        function test_busyDuringCall(data) {
            veskData.script(data.operation, "Refused")
            if (data.operation === "registerAtVLO") {
                fillNewAccount()
                click("createButton")
            } else if (data.operation === "login") {
                go("loginChoice")
                type("regem_s2", "shop@example.com")
                type("acntpasswd", "Secret12")
                click("loginButton")
            } else {
                go("codeChoice")
                type("staffCode", "A1234")
                click("codeLoginButton")
            }
            compare(root.seenDuringCall.length, 1)
            var seen = root.seenDuringCall[0]
            compare(seen.operation, data.operation)
            compare(seen.enabled, false)
            compare(seen.busy, true)
            compare(seen.text, data.text)
            // And afterwards the form takes input again.
            verify(item("registerForm").enabled)
            verify(!item("busyRow").visible)
        }

        function test_plainTexts() {
            veskData.script("login", "<b>x</b>")
            go("loginChoice")
            type("regem_s2", "shop@example.com")
            type("acntpasswd", "Secret12")
            click("loginButton")
            compare(item("loginMsg").text, "<b>x</b>")
            compare(item("loginMsg").textFormat, Text.PlainText)
            compare(loginSpy.count, 0)

            veskData.script("registerStaff", "<b>x</b>")
            click("backButton")
            go("codeChoice")
            type("staffCode", "A1234")
            click("codeLoginButton")
            var result = dialogOpened("resultDlg")
            compare(item("resultText").text, "<b>x</b>")
            compare(item("resultText").textFormat, Text.PlainText)
            result.close()
            wait(50)
            compare(loginSpy.count, 0)
            compare(item("staffCode").text, "A1234")
        }

        function test_loggedIn() {
            veskData.script("login", "")
            go("loginChoice")
            type("regem_s2", "Shop@Example.com")
            compare(item("regem_s2").text, "shop@example.com")
            type("acntpasswd", "Secret12")
            click("loginButton")
            compare(veskData.takeCalls(), ["registerAtVLO(shop@example.com,,Secret12,true,false)"])
            compare(loginSpy.count, 1)
        }

        function test_codeConnected() {
            veskData.script("registerStaff", "Connected to account shop@example.com")
            go("codeChoice")
            type("staffCode", "a1234")
            click("codeLoginButton")
            compare(veskData.takeCalls(), ["registerStaff(a1234)"])
            var result = dialogOpened("resultDlg")
            compare(item("resultTitle").text, "Varlo Shutters Connected OK")
            compare(item("resultText").text, "Connected to account shop@example.com")
            compare(loginSpy.count, 0)
            result.close()
            tryCompare(loginSpy, "count", 1)
        }

        function test_forgotten() {
            veskData.script("forgotPassword", "An email with a temporary password has been sent")
            localSettings.setValue("regem_s", "old@example.com")
            go("loginChoice")
            type("regem_s2", "shop@example.com")
            click("forgotButton")
            dialogOpened("forgotDlg").accept()
            compare(veskData.takeCalls(), ["forgotPassword(shop@example.com)"])
            compare(item("loginMsg").text, "An email with a temporary password has been sent")
            compare(localSettings.value("regem_s", "<absent>"), "<absent>")
        }

        function test_back() {
            veskData.script("login", "Incorrect password")
            go("loginChoice")
            type("regem_s2", "shop@example.com")
            type("acntpasswd", "wrong")
            click("loginButton")
            compare(item("loginMsg").text, "Incorrect password")
            click("backButton")
            verify(item("choiceGroup").visible)
            compare(item("backButton").visible, false)
            click("nextButton")
            compare(item("regem_s2").text, "shop@example.com")
            compare(item("acntpasswd").text, "")
            compare(item("loginMsg").text, "")
        }

        function test_exit() {
            click("exitButton")
            compare(exitSpy.count, 1)
        }
    }
}
