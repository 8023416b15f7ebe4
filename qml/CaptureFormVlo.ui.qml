import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import "qrc:/CustomStyles" 1.0
import "qrc:/qml/comps"

// The capture screen's layout: rooms and items at the left, the current item's fields at the
// right. CaptureVlo.qml fills it and reacts to it.
Item {
    id: form
    objectName: "captureForm"

    // Set by the logic.
    property bool snugra: false
    property bool zidiMulti: false
    property bool zidiStyle: false
    property bool buildOutVisible: true
    property string customBo: ""
    property int numTPosts: 0
    property int numCPanels: 0
    property bool transomShown: false
    property bool splitShown: false
    property bool dividerShown: false
    property bool divider2Shown: false
    property bool astragalShown: false
    property bool productShown: false
    property bool pricesShown: false
    property string title: ""
    property string panelsText: ""
    property string areaText: ""
    property string assemblyInfo: ""
    property string priceText: ""
    property string totalText: ""
    property bool totalShown: false
    property int warningCount: 0
    property string warningText: ""
    property string panelsDescText: ""
    // False while the order has no current item: there is nothing the fields could go into.
    property bool itemShown: true
    readonly property int handleRow: handleTypeCombo.currentIndex

    property alias flick: flick
    property alias newRoomButton: newRoomButton
    property alias newShutterButton: newShutterButton
    property alias roomList: roomList
    property alias itemList: itemList
    property alias titleLabel: titleLabel
    property alias editRoomButton: editRoomButton
    property alias warningsButton: warningsButton
    property alias removeButton: removeButton
    property alias productCombo: productCombo
    property alias widthField: widthField
    property alias heightField: heightField
    property alias preAssembledRadio: preAssembledRadio
    property alias flatPackRadio: flatPackRadio
    property alias louvreCombo: louvreCombo
    property alias colourCombo: colourCombo
    property alias shutterStyleCombo: shutterStyleCombo
    property alias rail1Field: rail1Field
    property alias rail2Field: rail2Field
    property alias transomField: transomField
    property alias splitHeightField: splitHeightField
    property alias frameStyleCombo: frameStyleCombo
    property alias frameAppCombo: frameAppCombo
    property alias panelConfigField: panelConfigField
    property alias snugraPanelCombo: snugraPanelCombo
    property alias tpostRepeater: tpostRepeater
    property alias cpanelRepeater: cpanelRepeater
    property alias tiltBarCombo: tiltBarCombo
    property alias split1Field: split1Field
    property alias split2Field: split2Field
    property alias railSizeCombo: railSizeCombo
    property alias astragalCombo: astragalCombo
    property alias buildOutCombo: buildOutCombo
    property alias rearCoverBox: rearCoverBox
    property alias catchCombo: catchCombo
    property alias bayWindowBox: bayWindowBox
    property alias bay90Spin: bay90Spin
    property alias bay135Spin: bay135Spin
    property alias flexiBaySpin: flexiBaySpin
    property alias rigidLeftBox: rigidLeftBox
    property alias rigidRightBox: rigidRightBox
    property alias rigidTopBox: rigidTopBox
    property alias rigidBottomBox: rigidBottomBox
    property alias flexiLeftBox: flexiLeftBox
    property alias flexiRightBox: flexiRightBox
    property alias flexiTopBox: flexiTopBox
    property alias flexiBottomBox: flexiBottomBox
    property alias glassDepthCombo: glassDepthCombo
    property alias handleTypeCombo: handleTypeCombo
    property alias handleLocationCombo: handleLocationCombo
    property alias rebateField: rebateField
    property alias centralBox: centralBox
    property alias hRailField: hRailField
    property alias handleColourCombo: handleColourCombo
    property alias handleColourSpin: handleColourSpin
    property alias doorColourCombo: doorColourCombo
    property alias doorColourSpin: doorColourSpin
    property alias packerCombo: packerCombo
    property alias packerSpin: packerSpin
    property alias calcButton: calcButton
    property alias panelWidthSwitch: panelWidthSwitch

    signal roomClicked(int row)
    signal itemClicked(int row)
    signal panelMeasureEdited()

    // The home page stays beneath the screens.
    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    Flickable {
        id: flick
        objectName: "captureFlick"
        anchors.fill: parent
        // Sideways scrolling below the window's minimum width.
        contentWidth: Math.max(width, 768)
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        RowLayout {
            width: flick.contentWidth
            height: flick.height
            spacing: 6

            ColumnLayout {
                Layout.preferredWidth: 164
                Layout.fillHeight: true
                Layout.margins: 4
                spacing: 4

                OButton {
                    id: newRoomButton
                    objectName: "newRoomButton"
                    Layout.preferredWidth: 80
                    Layout.preferredHeight: 80
                    text: "New Room"
                    wrapMode: Text.WordWrap
                    pixelSize: 16
                }
                OButton {
                    id: newShutterButton
                    objectName: "newShutterButton"
                    Layout.preferredWidth: 80
                    Layout.preferredHeight: 80
                    text: "New Shutter"
                    wrapMode: Text.WordWrap
                    pixelSize: 16
                }
                RowLayout {
                    Layout.fillHeight: true
                    spacing: 2

                    ListView {
                        id: roomList
                        objectName: "roomList"
                        Layout.preferredWidth: 80
                        Layout.fillHeight: true
                        clip: true
                        model: roomsModel
                        currentIndex: -1
                        delegate: Rectangle {
                            objectName: "roomTile" + index
                            width: ListView.view.width
                            height: 60
                            color: ListView.isCurrentItem ? Style.toolbarbg : Style.lightGrey
                            border.color: Style.midGrey
                            Text {
                                anchors.fill: parent
                                anchors.margins: 2
                                text: model.qtVariant
                                textFormat: Text.PlainText
                                // Whole words to a line; what still does not fit is elided.
                                wrapMode: Text.Wrap
                                elide: Text.ElideRight
                                maximumLineCount: 4
                                font.pixelSize: 11
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: form.roomClicked(index)
                            }
                        }
                    }
                    ListView {
                        id: itemList
                        objectName: "itemList"
                        Layout.preferredWidth: 80
                        Layout.fillHeight: true
                        clip: true
                        model: roomItemsModel
                        currentIndex: -1
                        delegate: Rectangle {
                            objectName: "itemTile" + index
                            width: ListView.view.width
                            height: 60
                            color: ListView.isCurrentItem ? Style.toolbarbg : Style.lightGrey
                            border.color: Style.midGrey
                            Text {
                                anchors.fill: parent
                                anchors.margins: 2
                                text: model.room + " #" + (index + 1)
                                      + (model.bl_multiple > 1 ? " (x" + model.bl_multiple + ")" : "")
                                textFormat: Text.PlainText
                                // Whole words to a line; what still does not fit is elided.
                                wrapMode: Text.Wrap
                                elide: Text.ElideRight
                                maximumLineCount: 4
                                font.pixelSize: 11
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: form.itemClicked(index)
                            }
                        }
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 4

                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        id: titleLabel
                        objectName: "titleLabel"
                        text: form.title
                        textFormat: Text.PlainText
                        // Shrinks and elides a long room name rather than pushing the buttons
                        // off the window.
                        Layout.fillWidth: true
                        Layout.maximumWidth: implicitWidth
                        font.pixelSize: Style.largeSize
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    ToolButton {
                        id: editRoomButton
                        objectName: "editRoomButton"
                        text: "\uf044"
                        font.family: fontAwesome.name
                        font.pixelSize: 20
                        enabled: form.title !== ""
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    ToolButton {
                        id: warningsButton
                        objectName: "warningsButton"
                        visible: form.warningCount > 0
                        contentItem: Text {
                            text: "\uf071 " + form.warningCount
                            font.family: fontAwesome.name
                            font.pixelSize: 20
                            color: "red"
                            verticalAlignment: Text.AlignVCenter
                        }
                        ToolTip {
                            id: warningsTip
                            objectName: "warningsTip"
                            visible: warningsButton.hovered || warningsButton.pressed
                            width: Math.min(implicitWidth, form.Window.width - 2 * margins)
                            contentItem: Text {
                                objectName: "warningsTipText"
                                text: form.warningText
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                    OButton2 {
                        objectName: "multipleButton"
                        text: "Multiple"
                        visible: false
                    }
                    OButton2 {
                        id: removeButton
                        objectName: "removeButton"
                        text: "Remove"
                        enabled: form.title !== ""
                    }
                }

                Label {
                    objectName: "noRoomHint"
                    Layout.fillWidth: true
                    visible: !form.itemShown
                    text: "Add a room to start."
                    font.pixelSize: Style.largeSize
                    wrapMode: Text.Wrap
                }

                ScrollView {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    contentWidth: availableWidth

                    ColumnLayout {
                        objectName: "itemFields"
                        width: parent.width
                        spacing: 4
                        enabled: form.itemShown

                        RowLayout {
                            visible: form.productShown
                            CaptureLabel { text: "Product" }
                            CaptureCombo {
                                id: productCombo
                                objectName: "productCombo"
                                model: ["Varlo Shutters", "Snugra Shutter"]
                            }
                        }
                        RowLayout {
                            CaptureLabel { text: form.snugra ? "Glass width (mm)" : "Width (mm)" }
                            TextFieldInteger {
                                id: widthField
                                objectName: "widthField"
                                implicitWidth: 110
                            }
                        }
                        RowLayout {
                            CaptureLabel { text: form.snugra ? "Glass height (mm)" : "Height (mm)" }
                            TextFieldInteger {
                                id: heightField
                                objectName: "heightField"
                                implicitWidth: 110
                            }
                            Label {
                                objectName: "areaLabel"
                                text: form.areaText
                                textFormat: Text.PlainText
                            }
                        }
                        RowLayout {
                            visible: !form.snugra
                            ButtonGroup {
                                id: assemblyGroup
                            }
                            CaptureLabel { text: "Assembly" }
                            ORadioButton {
                                id: preAssembledRadio
                                objectName: "preAssembledRadio"
                                text: "Pre-assembled"
                                ButtonGroup.group: assemblyGroup
                            }
                            ORadioButton {
                                id: flatPackRadio
                                objectName: "flatPackRadio"
                                text: "Flat-Pack"
                                ButtonGroup.group: assemblyGroup
                            }
                            HelpButton {
                                objectName: "assemblyHelp"
                                info: form.assemblyInfo
                            }
                        }
                        RowLayout {
                            visible: !form.snugra
                            CaptureLabel { text: "Louvre Size" }
                            CaptureCombo {
                                id: louvreCombo
                                objectName: "louvreCombo"
                            }
                        }
                        RowLayout {
                            visible: colourCombo.count > 2
                            CaptureLabel { text: "Colour" }
                            CaptureCombo {
                                id: colourCombo
                                objectName: "colourCombo"
                            }
                        }
                        RowLayout {
                            visible: !form.snugra
                            CaptureLabel { text: "Shutter Style" }
                            CaptureCombo {
                                id: shutterStyleCombo
                                objectName: "shutterStyleCombo"
                                implicitWidth: 446
                            }
                        }
                        RowLayout {
                            visible: !form.snugra && form.dividerShown
                            CaptureLabel { text: "    Divider Rail" }
                            TextFieldInteger {
                                id: rail1Field
                                objectName: "rail1Field"
                                implicitWidth: 110
                                placeholderText: "Rail1 height"
                            }
                            TextFieldInteger {
                                id: rail2Field
                                objectName: "rail2Field"
                                implicitWidth: 110
                                placeholderText: "Rail2 height"
                                visible: form.divider2Shown
                            }
                            HelpButton {
                                objectName: "dividerHelp"
                                info: "Enter the distance in mm from the bottom of the panel to the centre of each rail"
                            }
                        }
                        RowLayout {
                            visible: !form.snugra && form.transomShown
                            CaptureLabel { text: "   Transom height" }
                            TextFieldInteger {
                                id: transomField
                                objectName: "transomField"
                                implicitWidth: 110
                            }
                            HelpButton {
                                info: "Enter the distance in mm from the bottom of the shutter to the centre of the transom"
                            }
                        }
                        RowLayout {
                            visible: !form.snugra && form.splitShown
                            CaptureLabel { text: "   Split Height" }
                            TextFieldInteger {
                                id: splitHeightField
                                objectName: "splitHeightField"
                                implicitWidth: 110
                            }
                            HelpButton {
                                info: "Enter the distance in mm from the bottom of the shutter to the centre of the split"
                            }
                        }
                        RowLayout {
                            visible: !form.snugra
                            CaptureLabel { text: "Frame Style" }
                            CaptureCombo {
                                id: frameStyleCombo
                                objectName: "frameStyleCombo"
                            }
                        }
                        RowLayout {
                            visible: !form.snugra
                            CaptureLabel { text: "Frame Application" }
                            CaptureCombo {
                                id: frameAppCombo
                                objectName: "frameAppCombo"
                                enabled: frameStyleCombo.currentText !== ""
                            }
                        }
                        RowLayout {
                            CaptureLabel { text: "Panel Configuration" }
                            TextField {
                                id: panelConfigField
                                objectName: "panelConfigField"
                                visible: !form.snugra
                                implicitWidth: 220
                                selectByMouse: true
                                font.capitalization: Font.AllUppercase
                            }
                            HelpButton {
                                objectName: "panelConfigHelp"
                                visible: !form.snugra
                                info: "Enter a valid sequence of Panels and T-Posts\nL - Left Hinge\nR - Right Hinge\n"
                                      + "T - T-Post (not permitted if a Transom)\n"
                                      + "C - Custom width position (must be between L and R)\n"
                                      + "LL - Left Bi-Fold (not allowed for micro or mini frames)\n"
                                      + "RR - Right Bi-Fold (not allowed for micro or mini frames)\n"
                                      + "LLRR - 4 Panel Bi-Fold\nLRTLR - 4 Panels with T-Post\n"
                                      + "LCRTLCR - 6 Panels, 2 custom positions and a T-Post\netc..."
                            }
                            Label {
                                objectName: "panelCountLabel"
                                visible: !form.snugra
                                text: form.panelsText
                                textFormat: Text.PlainText
                            }
                            HelpButton {
                                objectName: "panelsDescHelp"
                                visible: !form.snugra
                                info: form.panelsDescText
                            }
                            CaptureCombo {
                                id: snugraPanelCombo
                                objectName: "snugraPanelCombo"
                                visible: form.snugra
                            }
                        }
                        RowLayout {
                            visible: !form.snugra
                            CaptureLabel { text: "" }
                            Label {
                                text: "Type C for custom width panel positions."
                            }
                        }
                        RowLayout {
                            visible: !form.snugra && form.numTPosts > 0
                            CaptureLabel { text: "T-Posts" }
                            Repeater {
                                id: tpostRepeater
                                model: 5
                                TextFieldInteger {
                                implicitWidth: 110
                                    objectName: "tpostField" + (index + 1)
                                    placeholderText: "T-Post " + (index + 1)
                                    visible: index < form.numTPosts
                                    onTextEdited: form.panelMeasureEdited()
                                }
                            }
                            HelpButton {
                                info: "Enter the distance in mm from the left side of the shutter to the centre of each T-Post"
                            }
                        }
                        RowLayout {
                            visible: !form.snugra && form.numCPanels > 0
                            CaptureLabel { text: "Custom Panel\nmeasures" }
                            Repeater {
                                id: cpanelRepeater
                                model: 5
                                TextFieldInteger {
                                implicitWidth: 110
                                    objectName: "cpanelField" + (index + 1)
                                    placeholderText: "C-Panel " + (index + 1)
                                    visible: index < form.numCPanels
                                    onTextEdited: form.panelMeasureEdited()
                                }
                            }
                            HelpButton {
                                info: "The distance from the left of the shutter to the centre point between L and R panels"
                            }
                        }
                        RowLayout {
                            visible: !form.snugra
                            CaptureLabel { text: "Tilt Bar Location" }
                            CaptureCombo {
                                id: tiltBarCombo
                                objectName: "tiltBarCombo"
                            }
                            TextFieldInteger {
                                id: split1Field
                                objectName: "split1Field"
                                implicitWidth: 110
                                placeholderText: "split 1"
                            }
                            TextFieldInteger {
                                id: split2Field
                                objectName: "split2Field"
                                implicitWidth: 110
                                placeholderText: "split 2"
                            }
                            HelpButton {
                                info: "If required, enter the distance from the bottom of the panel to the splits.\n"
                                      + "This may be adjusted during manufacture to be between louvres. \n"
                                      + "We recommend that tilt bars are cut during installation to ensure the correct split."
                            }
                        }
                        RowLayout {
                            visible: !form.snugra
                            CaptureLabel { text: "Rail Size" }
                            CaptureCombo {
                                id: railSizeCombo
                                objectName: "railSizeCombo"
                            }
                        }
                        RowLayout {
                            visible: !form.snugra && form.astragalShown
                            CaptureLabel { text: "Astragal" }
                            CaptureCombo {
                                id: astragalCombo
                                objectName: "astragalCombo"
                            }
                        }
                        RowLayout {
                            visible: !form.snugra && form.buildOutVisible
                            CaptureLabel { text: "Buildout" }
                            CaptureCombo {
                                id: buildOutCombo
                                objectName: "buildOutCombo"
                            }
                            Label {
                                objectName: "customBoLabel"
                                text: form.customBo
                                textFormat: Text.PlainText
                            }
                        }
                        RowLayout {
                            visible: !form.snugra && form.zidiMulti
                                     && buildOutCombo.currentText.indexOf("All") < 0
                            CaptureLabel { text: "Rear Cover Strips?" }
                            CheckBox {
                                id: rearCoverBox
                                objectName: "rearCoverBox"
                            }
                            HelpButton {
                                info: "Select if you require rear cover strips for a Zidi Multi L Frame. (Only applicable to sides with no build out.)"
                            }
                        }
                        RowLayout {
                            visible: !form.snugra
                            CaptureLabel { text: "Closure Catch" }
                            CaptureCombo {
                                id: catchCombo
                                objectName: "catchCombo"
                            }
                        }
                        RowLayout {
                            visible: !form.snugra && form.zidiMulti
                            CaptureLabel { text: "Bay Window?" }
                            CheckBox {
                                id: bayWindowBox
                                objectName: "bayWindowBox"
                            }
                            HelpButton {
                                info: "Select if a bay window and enter the required number of bay posts and flexi-bay joints."
                            }
                        }
                        RowLayout {
                            visible: !form.snugra && form.zidiMulti && bayWindowBox.checked
                            CaptureLabel { text: "    90° Bay Posts" }
                            SpinBox {
                                id: bay90Spin
                                objectName: "bay90Spin"
                                from: 0
                                to: 20
                                editable: true
                            }
                        }
                        RowLayout {
                            visible: !form.snugra && form.zidiMulti && bayWindowBox.checked
                            CaptureLabel { text: "    135° Bay Posts" }
                            SpinBox {
                                id: bay135Spin
                                objectName: "bay135Spin"
                                from: 0
                                to: 20
                                editable: true
                            }
                        }
                        RowLayout {
                            visible: !form.snugra && form.zidiMulti && bayWindowBox.checked
                            CaptureLabel { text: "    Flexi Bay Joints" }
                            SpinBox {
                                id: flexiBaySpin
                                objectName: "flexiBaySpin"
                                from: 0
                                to: 20
                                editable: true
                            }
                        }
                        RowLayout {
                            visible: !form.snugra
                            CaptureLabel { text: "Rigid Scribe Strips" }
                            CheckBox {
                                id: rigidLeftBox
                                objectName: "rigidLeftBox"
                                text: "Left"
                                enabled: !flexiLeftBox.checked
                            }
                            CheckBox {
                                id: rigidRightBox
                                objectName: "rigidRightBox"
                                text: "Right"
                                enabled: !flexiRightBox.checked
                            }
                            CheckBox {
                                id: rigidTopBox
                                objectName: "rigidTopBox"
                                text: "Top"
                                enabled: !flexiTopBox.checked
                            }
                            CheckBox {
                                id: rigidBottomBox
                                objectName: "rigidBottomBox"
                                text: "Bottom"
                                enabled: !flexiBottomBox.checked
                            }
                            HelpButton {
                                info: "Select where you need rigid scribe strips."
                            }
                        }
                        RowLayout {
                            visible: !form.snugra && form.zidiMulti
                            CaptureLabel { text: "Flexi Scribe Strips" }
                            CheckBox {
                                id: flexiLeftBox
                                objectName: "flexiLeftBox"
                                text: "Left"
                                enabled: !rigidLeftBox.checked
                            }
                            CheckBox {
                                id: flexiRightBox
                                objectName: "flexiRightBox"
                                text: "Right"
                                enabled: !rigidRightBox.checked
                            }
                            CheckBox {
                                id: flexiTopBox
                                objectName: "flexiTopBox"
                                text: "Top"
                                enabled: !rigidTopBox.checked
                            }
                            CheckBox {
                                id: flexiBottomBox
                                objectName: "flexiBottomBox"
                                text: "Bottom"
                                enabled: !rigidBottomBox.checked
                            }
                            HelpButton {
                                info: "Select where you need flexible scribe strips."
                            }
                        }
                        RowLayout {
                            visible: form.snugra
                            CaptureLabel { text: "Glass Depth" }
                            CaptureCombo {
                                id: glassDepthCombo
                                objectName: "glassDepthCombo"
                            }
                            HelpButton {
                                info: "Depth from frame to glass"
                            }
                        }
                        RowLayout {
                            visible: form.snugra
                            CaptureLabel { text: "Handle Type" }
                            CaptureCombo {
                                id: handleTypeCombo
                                objectName: "handleTypeCombo"
                            }
                        }
                        RowLayout {
                            visible: form.snugra && form.handleRow > 1
                            CaptureLabel { text: "Handle Location" }
                            CaptureCombo {
                                id: handleLocationCombo
                                objectName: "handleLocationCombo"
                            }
                        }
                        RowLayout {
                            visible: form.snugra && form.handleRow === 2
                            CaptureLabel { text: "Handle Rebate\nPosition" }
                            TextField {
                                id: rebateField
                                objectName: "rebateField"
                                implicitWidth: 110
                                enabled: !centralBox.checked
                                inputMethodHints: Qt.ImhDigitsOnly
                            }
                            CheckBox {
                                id: centralBox
                                objectName: "centralBox"
                                text: "Central?"
                            }
                            HelpButton {
                                info: "mm to centre of handle rebate.\nFor a left or right handle, measure from the bottom of the glass.\n"
                                      + "For a bottom handle, measure from the left the glass.\n"
                                      + "Click Central for the rebate to be in the centre of the style."
                            }
                        }
                        RowLayout {
                            visible: form.snugra && form.handleRow === 3
                            CaptureLabel { text: "H-Rail position" }
                            TextFieldInteger {
                                id: hRailField
                                objectName: "hRailField"
                                implicitWidth: 110
                            }
                            HelpButton {
                                info: "The distance from the bottom of the door glass to the H-rail"
                            }
                        }
                        RowLayout {
                            visible: form.snugra && form.handleRow === 2
                            CaptureLabel { text: "Handle Colour" }
                            CaptureCombo {
                                id: handleColourCombo
                                objectName: "handleColourCombo"
                            }
                            SpinBox {
                                id: handleColourSpin
                                objectName: "handleColourSpin"
                                from: 1
                                to: 20
                            }
                            HelpButton {
                                info: "If you need extra window handles in this  colour you can increase this value. "
                            }
                        }
                        RowLayout {
                            visible: form.snugra && form.handleRow === 3
                            CaptureLabel { text: "Handle Colour\nand size" }
                            CaptureCombo {
                                id: doorColourCombo
                                objectName: "doorColourCombo"
                            }
                            SpinBox {
                                id: doorColourSpin
                                objectName: "doorColourSpin"
                                from: 1
                                to: 20
                            }
                            HelpButton {
                                info: "If you need additional door handles in this colour and size you can increase this value. "
                            }
                        }
                        RowLayout {
                            visible: form.snugra && form.handleRow === 2
                            CaptureLabel { text: "Handle Packers" }
                            CaptureCombo {
                                id: packerCombo
                                objectName: "packerCombo"
                            }
                            SpinBox {
                                id: packerSpin
                                objectName: "packerSpin"
                                from: 1
                                to: 20
                                visible: packerCombo.currentIndex > 1
                            }
                            HelpButton {
                                info: "Number of handle packers."
                            }
                        }
                        RowLayout {
                            visible: form.pricesShown
                            CaptureLabel { text: "Price" }
                            TextField {
                                objectName: "priceField"
                                implicitWidth: 110
                                readOnly: true
                                font.bold: true
                                text: form.priceText
                            }
                            ToolButton {
                                id: calcButton
                                objectName: "calcButton"
                                text: "\uf1ec"
                                font.family: fontAwesome.name
                                font.pixelSize: 20
                            }
                            HelpButton {
                                info: "Press the calculator button to change how the price is calculated.\n"
                                      + " This includes adding a per-item discount."
                            }
                        }
                        RowLayout {
                            visible: form.pricesShown && form.totalShown
                            CaptureLabel { text: "Total" }
                            TextField {
                                objectName: "totalField"
                                implicitWidth: 110
                                readOnly: true
                                text: form.totalText
                            }
                            HelpButton {
                                info: "Total including any extras or supplements.\ne.g. Build Out, Bay Posts or Style premiums"
                            }
                        }
                        RowLayout {
                            visible: !form.snugra
                            CaptureLabel { text: "" }
                            Switch {
                                id: panelWidthSwitch
                                objectName: "panelWidthSwitch"
                                text: "Check panel widths."
                                checked: true
                            }
                            HelpButton {
                                info: "Only uncheck this if the calculated panel widths are preventing you submitting and order but you have confirmed with Quillane that they can be accepted."
                            }
                        }
                        Item {
                            Layout.preferredHeight: 20
                        }
                    }
                }
            }
        }
    }
}
