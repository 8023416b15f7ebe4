import QtQuick 2.15
import QtQuick.Controls 2.15

// Stands in for the review screen until it is built.
Item {
    Label {
        anchors.centerIn: parent
        text: "This screen is not available yet."
    }
}
