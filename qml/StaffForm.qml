import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/qml/comps"

// Stands in for the editor until the online account services exist.
Page {
    id: form
    objectName: "staffForm"

    signal finished()

    Column {
        anchors.centerIn: parent
        spacing: 20
        Label {
            objectName: "staffFormText"
            text: "This screen is not available yet."
        }
        OButton2 {
            objectName: "staffFormBack"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Back"
            onClicked: form.finished()
        }
    }
}
