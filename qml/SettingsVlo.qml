import QtQuick 2.15

// Stands in for the settings screen until it is built.
Item {
    signal accepted()
    signal exitApp()
}
