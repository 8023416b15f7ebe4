import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import itsvesk.drive 1.0
import "qrc:/CustomStyles" 1.0
import "qrc:/qml/comps"
import "qrc:/qml/SettingFlags.js" as Flags

ApplicationWindow {
    id: applicationWindow
    objectName: "applicationWindow"

    property bool closeApp: false
    property bool postNow: false
    property Item mainPage: mainPage
    property int minScreenWidth: 768
    property int toolBarHeight: 60
    property bool touchScreen: platform.touchScreen
    property string deviceType: platform.deviceType
    property bool insync: false
    property int prevSync: 0
    property int lead_time: settingInt("lead_time_i", 0)
    property string leadtime1: staticSettings.value("leadtime1_s", defaultLeadtime1)
    property string leadtime2: staticSettings.value("leadtime2_s", defaultLeadtime2)
    property bool showPrices: settingBool("showPrices_b", false)
    property string fp_info: staticSettings.value("fp_info", defaultFpInfo)

    readonly property string defaultLeadtime1: "The current lead time is "
    readonly property string defaultLeadtime2: " working days."
    readonly property string defaultFpInfo: platform.desktop
        ? "Mac and Android versions of this app can be used for on-site surveys.<br>Search in the Apple App Store or"
          + " " + "Goole Play store for Varlo Shutters, and on the Settings page add Surveyors."
        : ""

    title: Style.apptitle
    width: 1024
    height: 600

    // Stored numbers and flags come back from the INI store as text.
    function settingInt(key, fallback) {
        var n = parseInt(staticSettings.value(key, fallback), 10)
        return isNaN(n) ? fallback : n
    }
    function settingBool(key, fallback) {
        return Flags.isTrue(staticSettings.value(key, fallback))
    }

    function restoreGeometry() {
        var dw = Screen.desktopAvailableWidth
        var dh = Screen.desktopAvailableHeight
        var storedDw = String(staticSettings.value("pos/dw", ""))
        var storedDh = String(staticSettings.value("pos/dh", ""))
        var px = settingInt("pos/x", 200)
        if (storedDw !== String(dw) || storedDh !== String(dh) || px > dw) {
            width = 1024
            height = 600
            x = Math.round((dw - width) / 2)
            y = Math.round((dh - height) / 2)
            visibility = Window.Windowed
            return
        }
        x = px
        y = settingInt("pos/y", 200)
        height = settingInt("pos/h", 600)
        width = settingInt("pos/w", 1024)
        var m = settingInt("pos/m", 2)
        visibility = (m === 3 || m === 0) ? Window.Windowed : m
    }

    function saveGeometry() {
        staticSettings.setValue("pos/m", visibility)
        if (visibility === Window.Windowed) {
            staticSettings.setValue("pos/x", x)
            staticSettings.setValue("pos/y", y)
            staticSettings.setValue("pos/w", width)
            staticSettings.setValue("pos/h", height)
        }
        staticSettings.setValue("pos/dw", Screen.desktopAvailableWidth)
        staticSettings.setValue("pos/dh", Screen.desktopAvailableHeight)
    }

    Component.onCompleted: {
        visible = true
        if (platform.desktop)
            restoreGeometry()
        stack.push(mainPage)
        mainPage.chooseFirstScreen()
    }

    onClosing: function(close) {
        // The back button of a phone must not end the program.
        if (platform.android && !closeApp) {
            close.accepted = false
            return
        }
        if (platform.desktop)
            saveGeometry()
        if (mainStateGroup.state === "Capture")
            mainPage.storeCapture()
        else if (mainStateGroup.state === "Review")
            mainPage.storeScreen(reviewLoader)
        else if (mainStateGroup.state === "Complete")
            mainPage.storeScreen(completeLoader)
        _myOrder.saveOrder()
        Qt.quit()
    }

    FontLoader {
        id: fontAwesome
        source: "qrc:/res/fontawesome-webfont.ttf"
    }
    FontLoader {
        id: faregular
        source: "qrc:/res/fa-regular-400.ttf"
    }
    FontMetrics {
        id: fontMetrics
    }
    DCloudComms {
        id: dcloudComms
    }

    StackView {
        id: stack
        objectName: "stack"
        anchors.fill: parent
    }

    Page {
        id: mainPage
        objectName: "mainPage"
        visible: false

        readonly property string orderID: _myOrder.orderID
        readonly property bool hasItems: orderItemsModel.count > 0
        readonly property bool inSettings: mainStateGroup.state === "SettingStateVLO"
        // The settings screen waits for a fetch in a nested loop: it must outlive the wait.
        property bool settingsBusy: false
        readonly property string leadTimeText: applicationWindow.lead_time === 0 ? ""
            : applicationWindow.leadtime1 + " " + applicationWindow.lead_time + " to "
              + (applicationWindow.lead_time + 2) + " " + applicationWindow.leadtime2
        readonly property url noticeUrl: "qrc:/qml/comps/UpdateNotify.qml"

        // Lasting settings of the states: a state changes only what it names.
        property string lastState: ""
        property bool homeShown: true
        property bool customerLoaded: false
        property bool customerShown: false
        property bool captureActive: false
        property bool reviewActive: false
        property bool completeActive: false
        property bool completeAllowed: true
        property bool buttonsEnabled: true
        property string selectedButton: ""
        // The full-size screen of the state; only it takes input (the home page when null).
        readonly property Item shownScreen: {
            switch (mainStateGroup.state) {
            case "Customer": return customerLoader
            case "Capture": return captureLoader
            case "Review": return reviewLoader
            case "Complete": return completeLoader
            case "SavedOrders": return savedLoader
            case "RegisterState": return registerLoader
            case "SettingStateVLO": return settingsLoader
            }
            return null
        }

        function goTo(name) {
            mainStateGroup.state = name
        }

        // The hidden screens and dialogs made once the first frame is out.
        function makeHidden() {
            savedLoader.active = true
            importLoader.active = true
        }

        // Before the loader lets the screen go: once destruction has begun its fields are gone.
        function storeCapture() {
            var capture = captureLoader.item
            if (capture && typeof capture.saveOnLeaving === "function")
                capture.saveOnLeaving()
            else if (capture && typeof capture.saveBlindData === "function")
                capture.saveBlindData()
        }

        // The review and completion screens write their values back before they go.
        function storeScreen(loader) {
            var screen = loader.item
            if (screen && typeof screen.saveOnLeaving === "function")
                screen.saveOnLeaving()
        }

        function enterState(name) {
            if (lastState === "Capture" && name !== "Capture")
                storeCapture()
            else if (lastState === "Review" && name !== "Review")
                storeScreen(reviewLoader)
            else if (lastState === "Complete" && name !== "Complete")
                storeScreen(completeLoader)
            captureActive = name === "Capture"
            reviewActive = name === "Review"
            completeActive = name === "Complete"
            switch (name) {
            case "Home":
                homeShown = true
                customerShown = false
                selectedButton = "home"
                syncTimer.restart()
                break
            case "Customer":
                customerLoaded = true
                customerShown = true
                selectedButton = "info"
                break
            case "Capture":
                customerShown = false
                completeAllowed = false
                selectedButton = "survey"
                break
            case "Review":
                completeAllowed = true
                selectedButton = "review"
                break
            case "Complete":
                selectedButton = "complete"
                break
            case "SavedOrders":
                homeShown = false
                selectedButton = "home"
                savedLoader.active = true
                if (savedLoader.item)
                    savedLoader.item.refresh(applicationWindow.postNow)
                applicationWindow.postNow = false
                break
            case "SettingStateVLO":
                selectedButton = "settings"
                syncTimer.restart()
                break
            }
            lastState = name
        }

        function chooseFirstScreen() {
            if (String(staticSettings.value("regem_s", "")) === "") {
                goTo("RegisterState")
                return
            }
            if (iniSettings.value("rms_sl") === "") {
                goTo("SettingStateVLO")
                return
            }
            var imp = String(staticSettings.value("imp", ""))
            goTo("Home")
            if (imp !== "")
                _myOrder.incomingOrderFile(imp)
        }

        function checkNotify(act) {
            var now = Math.round(Date.now() / 60000)
            if (applicationWindow.prevSync !== 0 && applicationWindow.prevSync + 5 > now)
                return
            applicationWindow.prevSync = now
            applicationWindow.insync = true
            veskData.checkFor_cfgUpdates()
            dcloudComms.syncSettings()
            applicationWindow.insync = false
            var currver = applicationWindow.settingInt("currver", 0)
            var notifyid = String(staticSettings.value("notifyid", ""))
            var prevnotifyid = String(staticSettings.value("prevnotifyid", ""))
            if (vlo_ver < currver || notifyid !== prevnotifyid)
                compLoader.source = noticeUrl
            applicationWindow.lead_time = applicationWindow.settingInt("lead_time_i", 0)
            applicationWindow.leadtime1 = staticSettings.value("leadtime1_s", applicationWindow.defaultLeadtime1)
            applicationWindow.leadtime2 = staticSettings.value("leadtime2_s", applicationWindow.defaultLeadtime2)
            applicationWindow.fp_info = staticSettings.value("fp_info", applicationWindow.defaultFpInfo)
        }

        function sendOrders() {
            _myOrder.clear()
            applicationWindow.postNow = true
            goTo("SavedOrders")
        }

        function openReviewSite() {
            var url = String(iniSettings.value("cuo_s", ""))
            if (url === "")
                url = String(staticSettings.value("cuo_pre", ""))
            if (url !== "")
                platformServices.openExternally(url)
        }

        function openImportDialog(orderID, path, ostate, message) {
            importLoader.active = true
            var importDialog = importLoader.item
            importDialog.orderID = orderID
            importDialog.path = path
            importDialog.ostate = ostate
            importDialog.message = message
            importDialog.choice = -1
            importDialog.open()
        }

        function importChosen() {
            var importDialog = importLoader.item
            var choice = importDialog.choice
            importDialog.choice = -1
            var id = importDialog.orderID
            var path = importDialog.path
            if (choice === 0) {
                _myOrder.loadOrder(id, importDialog.ostate, true)
                goTo("Customer")
            } else if (choice === 1) {
                // Loads the import before it removes anything, so a failure keeps the old order.
                if (_myOrder.replaceOrder(id, path, importDialog.ostate) === true)
                    goTo("Customer")
            } else if (choice === 2) {
                _myOrder.loadOrder(id + ";" + path, 6, false)
                _myOrder.copyOrder()
                goTo("Customer")
            } else {
                Qt.callLater(importDialog.open)
            }
        }

        StateGroup {
            id: mainStateGroup
            objectName: "mainStateGroup"
            states: [
                State { name: "Home" },
                State { name: "Customer" },
                State { name: "Capture" },
                State { name: "Review" },
                State { name: "Complete" },
                State { name: "SavedOrders" },
                State { name: "RegisterState" },
                State { name: "SettingStateVLO" }
            ]
            onStateChanged: mainPage.enterState(state)
        }

        Timer {
            id: syncTimer
            objectName: "syncTimer"
            interval: 10
            repeat: false
            onTriggered: {
                if (mainPage.buttonsEnabled)
                    mainPage.checkNotify(2)
            }
        }

        header: ToolBar {
            id: toolBar
            objectName: "toolBar"
            height: applicationWindow.toolBarHeight
            enabled: mainStateGroup.state !== "RegisterState"
            background: Rectangle {
                color: Style.toolbarbg
            }

            Image {
                objectName: "toolBarLogo"
                anchors.centerIn: parent
                source: "Images/+US/logo80x40.png"
                visible: toolBar.width / 2 > completeButton.x + 125
            }

            RowLayout {
                id: toolRow
                anchors.fill: parent
                enabled: mainPage.buttonsEnabled && !mainPage.settingsBusy
                spacing: 2

                OToolBarButton {
                    objectName: "homeButton"
                    text: "Home"
                    enabled: !mainPage.inSettings
                    selected: mainPage.selectedButton === "home"
                    onClicked: mainPage.goTo("Home")
                }
                OToolBarButton {
                    objectName: "orderInfoButton"
                    text: "Order<br>Info"
                    enabled: mainPage.orderID !== "" && !mainPage.inSettings
                    selected: mainPage.selectedButton === "info"
                    onClicked: mainPage.goTo("Customer")
                }
                OToolBarButton {
                    id: surveyButton
                    objectName: "surveyButton"
                    text: "Survey"
                    enabled: (mainPage.hasItems || mainStateGroup.state === "Capture"
                              || mainStateGroup.state === "Review") && !mainPage.inSettings
                    selected: mainPage.selectedButton === "survey"
                    onClicked: mainPage.goTo("Capture")
                }
                OToolBarButton {
                    id: reviewButton
                    objectName: "reviewButton"
                    text: "Review"
                    enabled: mainPage.hasItems && !mainPage.inSettings
                    selected: mainPage.selectedButton === "review"
                    onClicked: mainPage.goTo("Review")
                }
                OToolBarButton {
                    id: completeButton
                    objectName: "completeButton"
                    text: "Complete"
                    enabled: reviewButton.enabled && mainPage.completeAllowed
                    selected: mainPage.selectedButton === "complete"
                    onClicked: mainPage.goTo("Complete")
                }
                Item {
                    Layout.fillWidth: true
                }
                ToolButton {
                    id: syncWarning
                    objectName: "syncWarning"
                    readonly property string result: dcloudComms.syncResult
                    readonly property bool good: result.indexOf("Last") === 0
                    text: "\uf071"
                    font.family: fontAwesome.name
                    font.pixelSize: 20
                    enabled: result !== ""
                    visible: !mainPage.inSettings || toolBar.width > 350
                    contentItem: Text {
                        text: syncWarning.text
                        font: syncWarning.font
                        color: syncWarning.good ? (syncWarning.enabled ? "black" : "lightgrey")
                                                : (syncWarning.enabled ? "red" : "#ffaaaa")
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    ToolTip {
                        id: syncTip
                        objectName: "syncTip"
                        visible: syncWarning.hovered
                        timeout: 3000
                        width: Math.min(implicitWidth, applicationWindow.width - 2 * margins)
                        contentItem: Text {
                            objectName: "syncTipText"
                            text: syncWarning.result
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                        }
                    }
                }
                Loader {
                    id: bluetoothLoader
                    active: applicationWindow.touchScreen
                    Layout.fillHeight: true
                    sourceComponent: OToolBarButton {
                        objectName: "bluetoothButton"
                        text: "\uf294 Bluetooth"
                        font_family: fontAwesome.name
                        enabled: !mainPage.inSettings
                        onClicked: btLoader.active = true
                    }
                }
                OToolBarButton {
                    objectName: "settingsButton"
                    text: "Settings"
                    selected: mainPage.selectedButton === "settings"
                    onClicked: mainPage.goTo("SettingStateVLO")
                }
            }
        }

        footer: Label {
            objectName: "footerOrderID"
            text: mainPage.orderID
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignRight
            font.pixelSize: 12
            rightPadding: 6
        }

        Item {
            id: homePage
            objectName: "homePage"
            anchors.fill: parent
            visible: mainPage.homeShown
            enabled: mainPage.shownScreen === null

            Image {
                objectName: "homeBackground"
                anchors.fill: parent
                // Decoded while start-up runs (Images/Background.png).
                source: "image://home/background"
                fillMode: Image.PreserveAspectCrop
                opacity: 0.8
            }

            Button {
                objectName: "releaseInfo"
                text: "Release Info"
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.margins: 10
                onClicked: compLoader.source = mainPage.noticeUrl
            }

            ColumnLayout {
                y: homePage.height * 50 / 768
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(homePage.width - 20, 720)
                spacing: 16

                GridLayout {
                    objectName: "homeGrid"
                    Layout.alignment: Qt.AlignHCenter
                    columns: homePage.width < 600 ? 1 : 3
                    columnSpacing: 20
                    rowSpacing: 20

                    OButton {
                        objectName: "newOrderButton"
                        text: "New Order"
                        onClicked: {
                            _myOrder.saveOrder()
                            _myOrder.newOrder()
                            mainPage.goTo("Customer")
                        }
                    }
                    OButton {
                        objectName: "viewOrdersButton"
                        text: "View Orders"
                        onClicked: mainPage.goTo("SavedOrders")
                    }
                    OButton {
                        objectName: "sendOrdersButton"
                        text: "Send Orders"
                        onClicked: {
                            applicationWindow.postNow = true
                            mainPage.goTo("SavedOrders")
                        }
                    }
                }

                Image {
                    objectName: "reviewBadge"
                    Layout.alignment: Qt.AlignHCenter
                    source: "Images/cuologo_dark.png"
                    visible: applicationWindow.settingBool("cuo_b", false)
                    MouseArea {
                        anchors.fill: parent
                        onClicked: mainPage.openReviewSite()
                    }
                }

                Label {
                    objectName: "leadTimeLine"
                    Layout.alignment: Qt.AlignHCenter
                    text: mainPage.leadTimeText
                    textFormat: Text.PlainText
                    font.pixelSize: Style.largeSize
                }

                Image {
                    objectName: "homeLogo"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: Math.min(applicationWindow.width * 0.6, 400)
                    Layout.preferredHeight: sourceSize.width > 0
                        ? Layout.preferredWidth * sourceSize.height / sourceSize.width : 0
                    source: "Images/logo.png"
                    fillMode: Image.PreserveAspectFit
                }

                Label {
                    objectName: "fpInfo"
                    Layout.fillWidth: true
                    text: applicationWindow.fp_info
                    textFormat: Text.StyledText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }

        Loader {
            id: customerLoader
            objectName: "customerLoader"
            anchors.fill: parent
            enabled: mainPage.shownScreen === this
            active: mainPage.customerLoaded
            visible: mainPage.customerShown
            source: "qrc:/qml/AddressInputVLO.qml"
            ScreenCover {}
        }
        Loader {
            id: captureLoader
            objectName: "captureLoader"
            anchors.fill: parent
            enabled: mainPage.shownScreen === this
            active: mainPage.captureActive
            source: "qrc:/qml/CaptureVlo.qml"
            ScreenCover {}
        }
        Loader {
            id: reviewLoader
            objectName: "reviewLoader"
            anchors.fill: parent
            enabled: mainPage.shownScreen === this
            active: mainPage.reviewActive
            source: "qrc:/qml/ReviewVLO.qml"
            ScreenCover {}
        }
        Loader {
            id: completeLoader
            objectName: "completeLoader"
            anchors.fill: parent
            enabled: mainPage.shownScreen === this
            active: mainPage.completeActive
            source: "qrc:/qml/CompleteVLO.qml"
            ScreenCover {}
        }
        // Hidden until "SavedOrders", and the largest screen: made once the first frame is
        // shown so the home page comes up without waiting for it, or at once when it is opened
        // first. Once made it stays.
        Loader {
            id: savedLoader
            objectName: "savedLoader"
            anchors.fill: parent
            enabled: mainPage.shownScreen === this
            active: false
            visible: mainStateGroup.state === "SavedOrders"
            source: "qrc:/qml/OrdersList.qml"
            ScreenCover {}
        }
        Loader {
            id: registerLoader
            objectName: "registerLoader"
            anchors.fill: parent
            enabled: mainPage.shownScreen === this
            active: mainStateGroup.state === "RegisterState"
            source: "qrc:/qml/RegisterVLO.qml"
            ScreenCover {}
        }
        Loader {
            id: settingsLoader
            objectName: "settingsLoader"
            anchors.fill: parent
            enabled: mainPage.shownScreen === this
            active: mainPage.inSettings || mainPage.settingsBusy
            source: "qrc:/qml/SettingsVlo.qml"
            ScreenCover {}
        }
        Loader {
            id: btLoader
            objectName: "btLoader"
            active: false
            source: "qrc:/qml/BtDevice.qml"
        }
        Loader {
            id: compLoader
            objectName: "compLoader"
            anchors.fill: parent
        }

        Connections {
            target: customerLoader.item
            ignoreUnknownSignals: true
            function onFinished() { mainPage.goTo("Home") }
            function onTradeChanged() { mainPage.completeAllowed = false }
            function onCapture() { mainPage.goTo("Capture") }
        }
        Connections {
            target: completeLoader.item
            ignoreUnknownSignals: true
            function onFinished() { mainPage.goTo("Home") }
            function onSendOrdersSig() {
                applicationWindow.postNow = true
                mainPage.goTo("SavedOrders")
            }
            function onOpenCustomerPage() { mainPage.goTo("Customer") }
        }
        Connections {
            target: savedLoader.item
            ignoreUnknownSignals: true
            function onOpenCustomerPage() { mainPage.goTo("Customer") }
            function onPosting() { mainPage.buttonsEnabled = false }
            function onEndPosting() { mainPage.buttonsEnabled = true }
        }
        Connections {
            target: registerLoader.item
            ignoreUnknownSignals: true
            function onRegistered() { mainPage.goTo("SettingStateVLO") }
            function onLoginSignal() { mainPage.goTo("Home") }
            function onExitapp() {
                applicationWindow.closeApp = true
                applicationWindow.close()
            }
        }
        Connections {
            target: settingsLoader.item
            ignoreUnknownSignals: true
            function onFetchingChanged() { mainPage.settingsBusy = settingsLoader.item.fetching }
            function onAccepted() {
                _myOrder.saveOrder()
                _myOrder.clear()
                mainPage.goTo("Home")
            }
            function onExitApp() {
                applicationWindow.closeApp = true
                applicationWindow.close()
            }
        }
        Connections {
            target: btLoader.item
            ignoreUnknownSignals: true
            function onClosed() { btLoader.active = false }
        }
        Connections {
            target: _myOrder
            function onCloseOrder() { mainPage.goTo("Home") }
            function onOpenOrder() { mainPage.goTo("Customer") }
            function onOpenOrderExist(orderID, path, ostate, msg) {
                mainPage.goTo("Home")
                mainPage.openImportDialog(orderID, path, ostate, msg)
            }
        }

        DropArea {
            objectName: "dropArea"
            anchors.fill: parent
            onEntered: function(drag) {
                drag.accepted = drag.hasUrls && drag.urls.length > 0
                        && String(drag.urls[0]).endsWith(".vlo")
            }
            onDropped: function(drop) {
                if (!drop.hasUrls || drop.urls.length === 0 || !String(drop.urls[0]).endsWith(".vlo"))
                    return
                drop.acceptProposedAction()
                mainPage.goTo("Home")
                _myOrder.incomingOrderFile(String(drop.urls[0]))
            }
        }

        // Hidden until an order to import exists already: made once the first frame is out, or
        // at once when it is asked for first.
        Loader {
            id: importLoader
            objectName: "importLoader"
            anchors.fill: parent
            active: false
            source: "qrc:/qml/ImportDialog.qml"
        }

        // What the first frame does not show is made on the next turn of the event loop after
        // it, not inside the frame's own signal, so whatever else waits on that frame goes first.
        Connections {
            target: applicationWindow
            enabled: !savedLoader.active || !importLoader.active
            function onFrameSwapped() { Qt.callLater(mainPage.makeHidden) }
        }
    }
}
