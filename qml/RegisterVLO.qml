import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/qml/comps"

// Registration and login come with the online services; until then only closing is offered.
Item {
    id: screen

    signal registered()
    signal loginSignal()
    signal exitapp()

    Column {
        anchors.centerIn: parent
        spacing: 20
        Label {
            text: "Registration is not available in this version."
        }
        OButton2 {
            objectName: "closeTheApp"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Close the app"
            onClicked: screen.exitapp()
        }
    }
}
