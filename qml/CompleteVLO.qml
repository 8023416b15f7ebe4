import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/qml/comps"

// Stands in for the completion screen until it is built.
Item {
    id: screen

    signal finished()
    signal sendOrdersSig()
    signal openCustomerPage()

    Column {
        anchors.centerIn: parent
        spacing: 20
        Label {
            text: "This screen is not available yet."
        }
        OButton2 {
            objectName: "completeFinished"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Home"
            onClicked: screen.finished()
        }
    }
}
