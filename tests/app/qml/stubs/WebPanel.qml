import QtQuick 2.15

// Records the address a screen gives the web panel, without a web engine.
Item {
    property url initialUrl: ""
    property QtObject webView: QtObject {
        property url url: ""
    }
}
