import QtQuick 2.15
import QtQuick.Controls 2.15

TextField {
    id: control

    property int topValue: 10000
    property int bottomValue: 0

    inputMethodHints: Qt.ImhDigitsOnly
    validator: IntValidator {
        bottom: control.bottomValue
        top: control.topValue
        locale: "C"
    }

    // The validator lets some values above the top through as intermediate input.
    onTextChanged: {
        if (text === "")
            return
        var value = /^[+-]?[0-9]+$/.test(text) ? parseInt(text, 10) : NaN
        if (isNaN(value) || value === 0)
            text = ""
        else if (value > topValue)
            text = text.slice(0, -1)
    }
}
