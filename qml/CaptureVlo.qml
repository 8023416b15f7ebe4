import QtQuick 2.15

// Stands in for the capture screen until it is built.
Item {
    function saveBlindData() {
    }
}
