pragma Singleton
import QtQuick 2.15

QtObject {
    property int theme: 1
    property string apptitle: "Varlo Shutters"
    property string adminco: "Quillane"
    property string supplierLabel: "Shutter Type"
    // An HTML entity: shown as styled text.
    property string currency: staticSettings.value("crncy", "&pound;")

    property var emailRe: /^[^\s@]+@[^\s@]+\.[^\s@]+$/
    property var pcodeRe: /^([Gg][Ii][Rr] 0[Aa]{2})|((([A-Za-z][0-9]{1,2})|(([A-Za-z][A-Ha-hJ-Yj-y][0-9]{1,2})|(([A-Za-z][0-9][A-Za-z])|([A-Za-z][A-Ha-hJ-Yj-y][0-9]?[A-Za-z])))) [0-9][A-Za-z]{2})$/

    property int textSize: 16
    property int textHeight: 16
    property real textSizePlus: 17
    property real largeSize: 18

    property color vlo_dark: "#7d7c7d"
    property color vlo_bground: "#b3b596"
    property color darkBase: vlo_dark
    property color toolbarbg: vlo_bground
    property color orange: vlo_bground
    property color todaycolor: vlo_bground
    property color supplierClr: "darkgreen"
    property color fittingClr: "darkred"
    property color notafitting: "#0038ff"
    property color darkGrey: "#404142"
    property color lightGrey: "#EFEFEF"
    property color veryLightGrey: "#EFEFEF"
    property color buttonDisabled: "#DFDFDF"
    property color midGrey: "#939598"
    property color purple: "#5E113D"
    property color midyellow: "#FFD117"
    property color textColor: "white"
}
