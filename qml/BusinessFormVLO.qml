import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "qrc:/qml/comps"
import "HtmlText.js" as HtmlText

// The delivery addresses of the current account, on the settings screen's own manager, so
// every change shows there at once.
Page {
    id: form
    objectName: "businessForm"

    signal finished()

    property int fieldwidth: 300
    property int marginsz: 30
    property int listViewWidth: fieldwidth + 4 * marginsz
    property string accountNum: businessManager.suppAccnt
    // The fetch waits in a nested loop with the page live: leaving or acting on the rows then
    // would act on a page or rows that the fetch is about to replace.
    property bool fetching: false

    Flickable {
        id: flick
        objectName: "businessFlick"
        anchors.fill: parent
        anchors.leftMargin: 30
        anchors.topMargin: 10
        anchors.rightMargin: 10
        anchors.bottomMargin: 10
        flickableDirection: Flickable.VerticalFlick
        contentWidth: width
        contentHeight: Math.max(content.implicitHeight, height)
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            width: flick.width
            height: flick.contentHeight
            spacing: 6

            ToolButton {
                id: backButton
                objectName: "businessFormBack"
                text: "\uf060 Back"
                font.family: fontAwesome.name
                font.pixelSize: 20
                enabled: !form.fetching
                onClicked: form.finished()
            }

            Label {
                id: header
                objectName: "businessHeader"
                text: "Delivery Addresses for  " + form.accountNum + " : \n"
                    + String(localSettings.value("bus_s", ""))
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: Style.largeSize
                wrapMode: Text.Wrap
                Layout.preferredWidth: form.fieldwidth + 100
                Layout.bottomMargin: 10
            }

            RowLayout {
                spacing: 20
                Label {
                    id: lastpdated_lbl
                    objectName: "lastpdated_lbl"
                    text: "Last updated: "
                        + String(localSettings.value(form.accountNum + "_lm", "?")).substring(0, 16)
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                }
                OButton2 {
                    id: refreshButton
                    objectName: "businessRefresh"
                    text: "Refresh..."
                    enabled: !form.fetching
                    onClicked: form.askConfirmation(2, -1, "Update with addresses stored at Quillane?",
                                                    form)
                }
            }

            Label {
                text: "Contact Quillane to change your delivery addresses."
                font.italic: true
            }

            ListView {
                id: listView
                objectName: "businessList"
                Layout.leftMargin: 20
                Layout.fillHeight: true
                Layout.minimumHeight: 200
                Layout.preferredWidth: Math.max(form.listViewWidth, parent.width)
                clip: true
                spacing: 6
                model: businessManager.getBusinessItems()
                ScrollBar.vertical: ScrollBar {}

                delegate: Frame {
                    id: row
                    objectName: "businessRow" + index
                    width: Math.min(listView.width - 20, form.listViewWidth)

                    GridLayout {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        columns: 3
                        columnSpacing: 6

                        Label {
                            objectName: "rowDeliveryName"
                            text: model.manDeliveryName
                            textFormat: Text.PlainText
                            font.bold: true
                            wrapMode: Text.Wrap
                            Layout.preferredWidth: form.fieldwidth - 50
                            Layout.fillWidth: true
                        }
                        ToolButton {
                            objectName: "rowRemove"
                            implicitWidth: 30
                            implicitHeight: 30
                            enabled: businessManager.delAddressList.length > 1 && !form.fetching
                            opacity: enabled ? 1 : 0.3
                            contentItem: Text {
                                text: "\uf068"
                                font.family: fontAwesome.name
                                font.pixelSize: 20
                                color: "red"
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                            ToolTip.visible: hovered
                            ToolTip.delay: 500
                            ToolTip.timeout: 5000
                            ToolTip.text: "Remove Delivery Address"
                            onClicked: form.askConfirmation(1, index, "Remove  Delivery Address <b>"
                                + HtmlText.escapeHtml(model.name)
                                + "</b>?<br><br>This will remove the address name from the selection list.",
                                listView)
                        }
                        ToolButton {
                            objectName: "rowEdit"
                            implicitWidth: 30
                            implicitHeight: 30
                            enabled: !form.fetching
                            contentItem: Text {
                                text: "\uf044"
                                font.family: fontAwesome.name
                                font.pixelSize: 20
                                color: "blue"
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                            ToolTip.visible: hovered
                            ToolTip.delay: 500
                            ToolTip.timeout: 5000
                            ToolTip.text: "Edit Delivery Address Name"
                            onClicked: {
                                businessEditDlg.title = "Edit Delivery Address Name"
                                businessEditDlg.index = index
                                businessEditDlg.open()
                            }
                        }

                        Rectangle {
                            Layout.columnSpan: 3
                            Layout.fillWidth: true
                            implicitHeight: 1
                            color: Style.darkBase
                        }

                        Label {
                            objectName: "rowName"
                            Layout.columnSpan: 3
                            text: model.name
                            textFormat: Text.PlainText
                        }
                        Label {
                            objectName: "rowAddress"
                            Layout.columnSpan: 3
                            Layout.maximumWidth: form.fieldwidth
                            text: model.address
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                        }
                        Label {
                            objectName: "rowPostcode"
                            Layout.columnSpan: 3
                            text: model.postcode
                            textFormat: Text.PlainText
                        }
                        Label {
                            objectName: "rowCountry"
                            Layout.columnSpan: 3
                            Layout.maximumWidth: form.fieldwidth
                            text: model.countryID
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                        }
                        Label {
                            objectName: "rowLocation"
                            Layout.columnSpan: 3
                            Layout.topMargin: 10
                            text: "Location ID " + model.locationID
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                        }
                    }
                }
            }
        }
    }

    ConfirmDialog {
        id: confirmDialog
        objectName: "businessConfirm"
        label.objectName: "businessConfirmQuestion"

        property int actType: 0
        property int index: -1

        onAccepted: {
            if (actType === 1) {
                if (!businessManager.remove(index))
                    form.showInfo(businessManager.error, confirmDialog.header)
            } else if (actType === 2) {
                form.fetchAddresses()
            }
        }
    }

    Dialog {
        id: businessEditDlg
        objectName: "businessEditDlg"

        property int index: -1

        parent: mainPage
        y: 20
        x: mainPage.width - width < form.listViewWidth ? (mainPage.width - width) / 2
                                                       : form.listViewWidth
        height: Math.min(implicitContentHeight + 100, mainPage.height - (toolBarHeight + 5))
        width: Math.min(implicitContentWidth + 70, mainPage.width - 40)
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape

        enter: Transition {
            NumberAnimation { property: "opacity"; from: 0.0; to: 1.0 }
        }
        exit: Transition {
            NumberAnimation { property: "opacity"; from: 1.0; to: 0.0 }
        }

        onAboutToShow: {
            if (index >= 0) {
                var item = businessManager.getBusinessItem(index)
                deliveryName_e.text = item ? item.manDeliveryName : ""
                if (item)
                    console.log("deliveryName=" + item.deliveryName)
            } else {
                deliveryName_e.text = ""
            }
        }
        onOpened: {
            if (!touchScreen)
                deliveryName_e.forceActiveFocus()
        }

        contentItem: ColumnLayout {
            spacing: 10
            Label {
                text: "Delivery Name"
            }
            RowLayout {
                OTextField {
                    id: deliveryName_e
                    objectName: "deliveryName_e"
                    Layout.minimumWidth: 350
                    selectByMouse: true
                    placeholderText: "Delivery address name to display"
                }
                HelpButton {
                    objectName: "deliveryNameHelp"
                    info: "If you have more than one delivery address,<br>this name will be in the delivery address selection list for an order."
                }
            }
            RowLayout {
                spacing: 20
                OButton2 {
                    id: saveButton
                    objectName: "businessEditSave"
                    text: "Save"
                    implicitWidth: cancelButton.implicitWidth
                    enabled: deliveryName_e.text !== ""
                    onClicked: {
                        if (businessManager.updateDeliveryName(businessEditDlg.index,
                                                               deliveryName_e.text))
                            businessEditDlg.close()
                        else
                            form.showInfo(businessManager.error, businessEditDlg.header)
                    }
                }
                OButton2 {
                    id: cancelButton
                    objectName: "businessEditCancel"
                    text: qsTr("Cancel")
                    onClicked: businessEditDlg.close()
                }
            }
        }
    }

    Popup {
        id: infoPopup
        objectName: "businessInfo"

        property alias info: infoLabel.text
        property color colour: "red"

        x: 50
        y: 5
        closePolicy: Popup.CloseOnPressOutside

        Label {
            id: infoLabel
            objectName: "businessInfoText"
            textFormat: Text.PlainText
            color: infoPopup.colour
        }
    }

    Component.onCompleted: {
        console.log("AccountNum=" + accountNum + " Num Addresses="
                    + businessManager.delAddressList.length)
        // Later, so that the page shows while the fetch waits.
        if (businessManager.delAddressList.length === 0)
            Qt.callLater(fetchAddresses)
    }

    function showInfo(text, anchor) {
        infoPopup.parent = anchor
        infoPopup.info = text
        infoPopup.open()
    }

    function askConfirmation(action, index, question, anchor) {
        confirmDialog.parent = anchor
        confirmDialog.actType = action
        confirmDialog.index = index
        confirmDialog.question = question
        confirmDialog.open()
    }

    function fetchAddresses() {
        infoPopup.parent = refreshButton
        infoPopup.colour = "black"
        infoPopup.info = "Fetching delivery addresses..."
        infoPopup.open()
        fetching = true
        businessManager.fetchAccountAddresses(accountNum)
        fetching = false
        infoPopup.close()
        infoPopup.colour = "red"
        if (businessManager.error !== "")
            showInfo(businessManager.error, refreshButton)
        lastpdated_lbl.text = "Last updated: "
            + String(localSettings.value(accountNum + "_lm", "")).substring(0, 16)
    }
}
