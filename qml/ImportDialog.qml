import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/qml/comps"

// What to do with a dropped or received order whose ID exists already. The main page fills it in,
// opens it, and acts on the choice when it is accepted.
Dialog {
    id: importDialog
    objectName: "importDialog"

    property string orderID: ""
    property string path: ""
    property int ostate: 0
    property string message: ""
    property int choice: -1

    title: "Import order ref " + orderID
    modal: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: parent
    width: Math.min(mainPage.width - 20, 480)
    standardButtons: Dialog.Ok | Dialog.Cancel
    onAccepted: mainPage.importChosen()

    header: Label {
        objectName: "importTitle"
        text: importDialog.title
        textFormat: Text.PlainText
        font.bold: true
        elide: Text.ElideRight
        padding: 12
    }

    contentItem: ColumnLayout {
        Label {
            objectName: "importMessage"
            Layout.fillWidth: true
            text: importDialog.message
            textFormat: Text.StyledText
            wrapMode: Text.Wrap
        }
        ButtonGroup {
            id: importChoices
        }
        ORadioButton {
            objectName: "importOpen"
            Layout.fillWidth: true
            text: "Open the existing order"
            ButtonGroup.group: importChoices
            checked: importDialog.choice === 0
            onClicked: importDialog.choice = 0
        }
        ORadioButton {
            objectName: "importReplace"
            Layout.fillWidth: true
            text: "Replace the existing order"
            ButtonGroup.group: importChoices
            checked: importDialog.choice === 1
            onClicked: importDialog.choice = 1
        }
        ORadioButton {
            objectName: "importCopy"
            Layout.fillWidth: true
            text: "Make a copy with a new Order Ref"
            ButtonGroup.group: importChoices
            checked: importDialog.choice === 2
            onClicked: importDialog.choice = 2
        }
    }
}
