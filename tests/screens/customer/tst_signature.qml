import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15

Item {
    id: root
    width: 600
    height: 500

    property bool touchScreen: false
    FontLoader {
        id: fontAwesome
        source: "qrc:/res/fontawesome-webfont.ttf"
    }

    Loader {
        id: loader
        anchors.fill: parent
        source: "qrc:/qml/Signature.qml"
    }

    TestCase {
        name: "Signature"
        when: windowShown

        function initTestCase() {
            warningWatch.arm()
        }

        function cleanup() {
            _myOrder.clear()
            var warnings = warningWatch.take()
            compare(warnings.length, 0, warnings.join("\n"))
        }

        function test_okStoresTheDrawingAsDataUrl() {
            _myOrder.signature = ""
            var canvas = findChild(loader.item, "signatureCanvas")
            mousePress(canvas, 10, 10)
            mouseMove(canvas, 80, 60)
            mouseRelease(canvas, 80, 60)
            mouseClick(findChild(loader.item, "signatureOk"))
            verify(_myOrder.signature.indexOf("data:image/png;base64,iVBOR") === 0, _myOrder.signature.substr(0, 40))
        }

        function test_missingFileLeavesTheSignature() {
            _myOrder.signature = "kept"
            _myOrder.imageToSignature(cfgFolder + "/none.png")
            compare(_myOrder.signature, "kept")
        }

        function test_agreementBoxWritesTheOrder() {
            var box = findChild(loader.item, "agreeBox")
            mouseClick(box)
            compare(_myOrder.agreeChk, true)
        }
    }
}
