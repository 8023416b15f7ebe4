import QtQml 2.15

QtObject {
    property int value: "not a number"
}
