import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "qrc:/qml/comps"
import "HtmlText.js" as HtmlText

// The account's surveyors on the controller device: add, edit, remove, and issue access codes.
Page {
    id: form
    objectName: "staffForm"

    signal finished()

    property int fieldwidth1: 90
    property int fieldwidth2: 150
    property int fieldwidth3: 200
    // Today's day number as the page opens; it turns at local noon.
    property int julian: getJulianDay()
    // True while an access code is being issued: leaving then would store an unsent code.
    property bool codeBusy: false

    readonly property string codeHelp: "An access code allows a user to login to your Varlo Shutters system as a Surveyor.\nSurveyors can send surveys to other users but cannot submit supplier orders."
        + "\nThe access code expires after 1 day."

    Flickable {
        id: flick
        anchors.fill: parent
        anchors.margins: 10
        anchors.leftMargin: 30
        contentWidth: Math.max(width, content.implicitWidth)
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        clip: true
        ScrollBar.horizontal: ScrollBar {}

        ColumnLayout {
            id: content
            width: flick.contentWidth
            height: flick.height
            spacing: 10

            ToolButton {
                id: backButton
                objectName: "staffBackButton"
                enabled: !form.codeBusy
                text: "\uf060 Back"
                font.family: fontAwesome.name
                font.pixelSize: 20
                onClicked: {
                    staffManager.saveAllStaff()
                    form.finished()
                }
            }

            Label {
                objectName: "staffTitle"
                text: Style.apptitle + " Surveyors"
                font.bold: true
                font.pixelSize: Style.largeSize
            }

            Rectangle {
                Layout.fillWidth: true
                height: 2
                color: Style.toolbarbg
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 20
                OButton2 {
                    objectName: "addSurveyorButton"
                    text: "Add a Surveyor..."
                    onClicked: {
                        staffEditDlg.title = "Add a Surveyor"
                        staffEditDlg.staffIndex = -1
                        staffEditDlg.staffID = ""
                        staffEditDlg.name = ""
                        staffEditDlg.fullName = ""
                        staffEditDlg.open()
                    }
                }
                Label {
                    Layout.fillWidth: true
                    text: " A surveyor can only transfer orders to admin or other users, they cannot send orders to Quillane."
                    font.italic: true
                    font.pixelSize: 14
                    color: Style.darkGrey
                    wrapMode: Text.Wrap
                }
            }

            ListView {
                id: staffList
                objectName: "staffList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: 6
                model: staffItems
                headerPositioning: ListView.OverlayHeader
                ScrollBar.vertical: ScrollBar {}

                header: Rectangle {
                    z: 2
                    width: 400
                    height: 30
                    color: "white"
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        Label {
                            text: "Surveyor ID"
                            font.bold: true
                            Layout.preferredWidth: form.fieldwidth1
                        }
                        Label {
                            text: "Full Name"
                            font.bold: true
                            Layout.minimumWidth: form.fieldwidth2
                            Layout.fillWidth: true
                        }
                    }
                }

                delegate: Frame {
                    id: block
                    objectName: "staffRow" + index
                    width: 400

                    readonly property bool surveyor: index > 0

                    GridLayout {
                        anchors.fill: parent
                        columns: 3
                        columnSpacing: 8

                        Label {
                            objectName: "shortNameLabel"
                            text: model.shortName
                            textFormat: Text.PlainText
                            Layout.preferredWidth: form.fieldwidth1
                        }
                        Label {
                            objectName: "fullNameLabel"
                            text: model.fullName
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                        Row {
                            spacing: 4
                            visible: block.surveyor
                            Button {
                                objectName: "removeButton"
                                width: 30
                                height: 30
                                flat: true
                                text: "\uf068"
                                font.family: fontAwesome.name
                                font.pixelSize: 20
                                contentItem: Text {
                                    text: parent.text
                                    font: parent.font
                                    color: "red"
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                }
                                ToolTip.text: "Remove"
                                ToolTip.visible: hovered
                                ToolTip.delay: 500
                                ToolTip.timeout: 5000
                                onClicked: form.askRemove(index, model.staffID, model.shortName)
                            }
                            Button {
                                objectName: "editButton"
                                width: 30
                                height: 30
                                flat: true
                                text: "\uf044"
                                font.family: fontAwesome.name
                                font.pixelSize: 20
                                contentItem: Text {
                                    text: parent.text
                                    font: parent.font
                                    color: "blue"
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                }
                                ToolTip.text: "Edit details"
                                ToolTip.visible: hovered
                                ToolTip.delay: 500
                                ToolTip.timeout: 5000
                                onClicked: {
                                    staffEditDlg.title = "Edit Surveyor"
                                    staffEditDlg.staffIndex = index
                                    staffEditDlg.open()
                                }
                            }
                        }

                        Label {
                            visible: block.surveyor
                            text: "Access Code: "
                        }
                        Row {
                            visible: block.surveyor
                            spacing: 8
                            OTextField {
                                objectName: "codeField"
                                width: 100
                                readOnly: true
                                text: model.accessCode
                            }
                            Label {
                                objectName: "expiredLabel"
                                anchors.verticalCenter: parent.verticalCenter
                                visible: model.accessCode !== ""
                                // jday is text: add to its number, not to the text.
                                text: form.julian >= Number(model.jday) + 1 ? "Expired" : ""
                                color: "red"
                                font.italic: true
                            }
                        }
                        Item {
                            visible: block.surveyor
                            width: 1
                            height: 1
                        }

                        Row {
                            visible: block.surveyor
                            spacing: 4
                            Layout.columnSpan: 3
                            OButton2 {
                                objectName: "newCodeButton"
                                text: "New code"
                                font.pixelSize: 14
                                onClicked: form.issueCode(block, index)
                            }
                            HelpButton {
                                info: form.codeHelp
                            }
                        }
                    }
                }
            }
        }
    }

    ConfirmDialog {
        id: removeItemConf
        objectName: "removeItemConf"

        property int actType: 0
        property string itemName: ""
        property string itemName2: ""

        // Named apart from the other screens' dialogs, which the window also holds.
        label.objectName: "staffConfirmQuestion"
        parent: staffList
        x: Math.round((staffList.width - width) / 2)
        y: 20
        onAccepted: {
            if (actType === 1 && !staffManager.removeStaff(Number(itemName), itemName2))
                form.showInfo(removeItemConf.header, 5, staffManager.error, false)
        }
    }

    Dialog {
        id: staffEditDlg
        objectName: "staffEditDlg"

        property int staffIndex: -1
        property alias name: userIdField.text
        property alias fullName: fullNameField.text
        property var staffItem: null
        property string staffID: ""
        property bool edititem: false
        property bool staffModified: false

        parent: mainPage
        modal: true
        closePolicy: Popup.CloseOnEscape
        x: Math.round((mainPage.width - width) / 2)
        y: 50
        width: Math.min(dlgGrid.implicitWidth + 70, mainPage.width - 40)
        height: Math.min(dlgGrid.implicitHeight + 100, mainPage.height - (toolBarHeight + 5))

        enter: Transition {
            NumberAnimation { property: "opacity"; from: 0.0; to: 1.0; duration: 200 }
        }
        exit: Transition {
            NumberAnimation { property: "opacity"; from: 1.0; to: 0.0; duration: 200 }
        }

        onAboutToShow: {
            if (staffIndex >= 0) {
                edititem = true
                staffItem = staffManager.getStaffItem(staffIndex)
                name = staffItem.shortName
                fullName = staffItem.fullName
                staffID = staffItem.staffID
            } else {
                edititem = false
                staffItem = null
                if (!touchScreen)
                    userIdField.forceActiveFocus()
            }
            staffModified = false
        }

        contentItem: GridLayout {
            id: dlgGrid
            columns: 3
            columnSpacing: 10

            Label {
                text: "User ID"
            }
            OTextField {
                id: userIdField
                objectName: "userIdField"
                Layout.preferredWidth: form.fieldwidth1
                enabled: !staffEditDlg.edititem
                ToolTip.text: "A short ID such as their initials."
                ToolTip.visible: hovered
                onTextEdited: staffEditDlg.staffModified = true
                onEditingFinished: staffEditDlg.staffModified = !staffEditDlg.edititem
                    || text !== staffEditDlg.staffItem.shortName
            }
            HelpButton {
                info: "This is included in the order ref number for orders created by this user.\nIt allows to you to identify who created the order and ensures they are unique"
            }

            Label {
                text: "Full Name"
            }
            OTextField {
                id: fullNameField
                objectName: "fullNameField"
                Layout.preferredWidth: 300
                Layout.columnSpan: 2
                onTextEdited: staffEditDlg.staffModified = true
                onEditingFinished: staffEditDlg.staffModified = !staffEditDlg.edititem
                    || text !== staffEditDlg.staffItem.fullName
            }
        }

        footer: RowLayout {
            spacing: 10
            Item {
                Layout.fillWidth: true
            }
            OButton2 {
                objectName: "staffSaveButton"
                text: "Save"
                enabled: staffEditDlg.staffModified
                Layout.preferredWidth: cancelButton.implicitWidth
                onClicked: {
                    if (staffManager.updateStaff(staffEditDlg.staffIndex, staffEditDlg.staffID,
                                                 staffEditDlg.name, staffEditDlg.fullName))
                        staffEditDlg.close()
                    else
                        form.showInfo(staffEditDlg.header, 5, staffManager.error, false)
                }
            }
            OButton2 {
                id: cancelButton
                objectName: "staffCancelButton"
                text: "Cancel"
                onClicked: staffEditDlg.close()
            }
            Item {
                width: 10
            }
        }
    }

    Popup {
        id: infoPopup
        objectName: "staffInfoPopup"

        property string info: ""
        property color infoColor: "red"
        property bool rich: false

        x: 50
        y: 5
        padding: 10
        contentItem: Label {
            objectName: "staffInfoText"
            text: infoPopup.info
            textFormat: infoPopup.rich ? Text.RichText : Text.PlainText
            color: infoPopup.infoColor
            wrapMode: Text.Wrap
        }
    }

    function getJulianDay() {
        return Math.floor(Date.now() / 86400000 - new Date().getTimezoneOffset() / 1440 + 2440587.5)
    }

    // Shows `text` in the popup at `y` inside `where`; a message without a colour keeps the last.
    function showInfo(where, y, text, rich, colour) {
        infoPopup.parent = where
        infoPopup.x = 50
        infoPopup.y = y
        if (colour !== undefined)
            infoPopup.infoColor = colour
        infoPopup.rich = rich
        infoPopup.info = text
        infoPopup.open()
    }

    function askRemove(index, staffID, shortName) {
        removeItemConf.actType = 1
        removeItemConf.itemName = String(index)
        removeItemConf.itemName2 = staffID
        removeItemConf.question = "Remove  <b>" + HtmlText.escapeHtml(shortName)
            + "</b><p>This user will no longer have access to Varlo Shutters"
        removeItemConf.open()
    }

    function issueCode(block, index) {
        block.enabled = false
        form.codeBusy = true
        var reply = staffManager.staffConnectCode(index)
        var failed = reply.indexOf("Failed") === 0
        showInfo(block, block.height - 80, reply, !failed, failed ? "red" : "black")
        block.enabled = true
        form.codeBusy = false
    }
}
