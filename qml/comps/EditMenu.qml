import QtQuick 2.15
import QtQuick.Controls 2.15

// The right-click menu of the editable text controls; `editor` is a TextArea or TextField.
Menu {
    id: menu

    property Item editor

    MenuItem {
        objectName: "menuCut"
        text: "Cut"
        visible: !menu.editor.readOnly
        height: visible ? implicitHeight : 0
        onTriggered: menu.editor.cut()
    }
    MenuItem {
        objectName: "menuCopy"
        text: "Copy"
        enabled: menu.editor.selectedText.length > 0
        onTriggered: menu.editor.copy()
    }
    MenuItem {
        objectName: "menuPaste"
        text: "Paste"
        visible: !menu.editor.readOnly
        height: visible ? implicitHeight : 0
        onTriggered: menu.editor.paste()
    }
    MenuItem {
        objectName: "menuSelectAll"
        text: "Select all"
        onTriggered: menu.editor.selectAll()
    }
}
