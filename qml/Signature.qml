import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "qrc:/qml/comps"

// The customer signs the order on a canvas; "OK" stores the drawing on the order.
Rectangle {
    id: page
    objectName: "signaturePage"

    readonly property string signatureFile: cfgFolder + "/sig.png"

    color: Style.lightGrey

    function saveSignature() {
        if (!canvas.save(signatureFile))
            console.info("The signature could not be written to " + signatureFile)
        _myOrder.imageToSignature(signatureFile)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 10

        Label {
            objectName: "termsText"
            Layout.fillWidth: true
            text: String(staticSettings.value("terms_s", ""))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        CheckBox {
            objectName: "agreeBox"
            Layout.fillWidth: true
            text: String(staticSettings.value("agreechk_s", ""))
            checked: _myOrder.agreeChk
            onToggled: _myOrder.agreeChk = checked
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: "white"
            border.color: Style.midGrey

            Canvas {
                id: canvas
                objectName: "signatureCanvas"
                anchors.fill: parent

                property real lastX: 0
                property real lastY: 0
                property bool cleared: false

                onPaint: {
                    var ctx = getContext("2d")
                    if (cleared) {
                        ctx.clearRect(0, 0, width, height)
                        cleared = false
                        return
                    }
                    ctx.lineWidth = 2
                    ctx.strokeStyle = "black"
                    ctx.beginPath()
                    ctx.moveTo(lastX, lastY)
                    lastX = pen.mouseX
                    lastY = pen.mouseY
                    ctx.lineTo(lastX, lastY)
                    ctx.stroke()
                }

                MouseArea {
                    id: pen
                    anchors.fill: parent
                    onPressed: {
                        canvas.lastX = mouseX
                        canvas.lastY = mouseY
                    }
                    onPositionChanged: canvas.requestPaint()
                }
            }
        }
        RowLayout {
            spacing: 10
            OButton2 {
                objectName: "signatureClear"
                text: "Clear"
                onClicked: {
                    canvas.cleared = true
                    canvas.requestPaint()
                }
            }
            OButton2 {
                objectName: "signatureOk"
                text: "OK"
                onClicked: {
                    page.saveSignature()
                }
            }
        }
    }
}
