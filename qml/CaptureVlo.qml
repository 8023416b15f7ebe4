import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/qml/comps"
import "CaptureRules.js" as Rules

// The capture screen: every edit goes into the current item at once and ends in
// processOrderItem(true), which validates, prices and autosaves the order.
CaptureFormVlo {
    id: capture
    objectName: "captureScreen"

    property var blind: null
    readonly property string room: _myOrder.currentRoom
    property bool isPopulating: true
    property int numPanels: 0
    // The item whose Snugra product was chosen on this visit; a shown Snugra item's hidden
    // louvre and astragal lists still hold another item's entries.
    property var snugraChosenFor: null
    readonly property int maxDropPremium: Rules.toInt(staticSettings.value("maxszprem_i", 1800))
    readonly property string sizeprem: String(staticSettings.value("sizeprem", "5pcnt"))
    readonly property string tierprem: String(staticSettings.value("tierprem", "10pcnt"))
    readonly property int mxpaWidth: Rules.toInt(staticSettings.value("mxpa_width", 1750))
    readonly property int fpmaxlen: Rules.toInt(staticSettings.value("fpmaxlen", 2600))
    readonly property int maxfparea: Rules.toInt(staticSettings.value("fpmaxarea", 3900000))

    readonly property var rigidBoxes: [rigidLeftBox, rigidRightBox, rigidTopBox, rigidBottomBox]
    readonly property var flexiBoxes: [flexiLeftBox, flexiRightBox, flexiTopBox, flexiBottomBox]
    readonly property var sides: ["L", "R", "T", "B"]
    readonly property var bayGroups: ["Bay Posts 90deg", "Bay Posts 135deg", "FlexiBayJoint"]
    readonly property var baySpins: [bay90Spin, bay135Spin, flexiBaySpin]

    productShown: productCBModel.count > 1
    pricesShown: applicationWindow.showPrices
    // The order keeps the last item's price texts until another item is processed, so without
    // a current item they belong to an item of another order or one just removed.
    itemShown: blind !== null
    priceText: itemShown ? _myOrder.blindprice : ""
    totalText: itemShown ? _myOrder.blindpriceex : ""
    totalShown: itemShown && _myOrder.blindprice !== _myOrder.blindpriceex
    warningCount: _myOrder.numWarns
    warningText: _myOrder.warning
    panelsDescText: blind ? blind.panelsDesc : ""
    assemblyInfo: Rules.assemblyHelp(mxpaWidth, fpmaxlen, maxfparea)

    Component.onCompleted: {
        staticSettings.setValue("panelWidthChk_b", true)
        panelWidthSwitch.checked = true
        applicationWindow.showPrices = Rules.toBool(staticSettings.value("showPrices_b", false))
        if (room === "") {
            isPopulating = false
            openRoomDialog()
        } else {
            hightLightRoom(room)
            restoreBlindData(room, 0)
        }
        setInfoText()
        removeNone(astragalCombo)
        if (widthField.text === "")
            widthField.forceActiveFocus()
    }

    // Called by the main window before it unloads the screen or closes: the fields cannot be
    // read once destruction has begun.
    function saveOnLeaving() {
        if (!_myOrder)
            return
        _myOrder.changed = true
        saveBlindData()
        _myOrder.saveOrder()
    }

    function leaveFields() {
        capture.forceActiveFocus()
    }

    // ---- Groups and data of the item ----

    function group(groupName) {
        return blind ? blind.getOptionGroup(groupName) : null
    }
    function getOptionValue(groupName) {
        var g = group(groupName)
        return g ? g.description : ""
    }
    function getOptionMutli(groupName) {
        var g = group(groupName)
        return g ? g.multiple : 0
    }
    function setOptionValue(groupName, value) {
        var g = group(groupName)
        if (g)
            g.description = value
    }
    function setOptionMulti(groupName, selection, multi) {
        var g = group(groupName)
        if (!g)
            return
        g.description = multi !== 0 ? selection : ""
        g.multiple = multi
    }
    function optionGroupFromCb(cBox, groupName) {
        setOptionValue(groupName, cBox.currentText)
    }
    function cBfromOptionGroup(cBox, groupName) {
        return cBfromOptionGroupSel(cBox, groupName, "")
    }
    // Fills a list from a copy of the group's choices and selects `selected`, else the group's
    // description; a missing entry selects row 0 unless the choices start with an empty one.
    function cBfromOptionGroupSel(cBox, groupName, selected) {
        var g = group(groupName)
        if (!g)
            return false
        var choices = g.descList
        var list = []
        for (var i = 0; i < choices.length; ++i) {
            if (cBox !== astragalCombo || choices[i] !== "None")
                list.push(choices[i])
        }
        cBox.model = list
        var wanted = selected !== "" && selected !== undefined ? selected : g.description
        var row = list.indexOf(wanted)
        if (row < 0)
            row = choices.length > 0 && choices[0] !== "" ? 0 : -1
        cBox.currentIndex = row
        return true
    }
    function removeNone(cBox) {
        var list = []
        var model = cBox.model || []
        for (var i = 0; i < model.length; ++i) {
            if (model[i] !== "None")
                list.push(model[i])
        }
        if (list.length !== model.length) {
            var current = cBox.currentText
            cBox.model = list
            cBox.currentIndex = list.indexOf(current)
        }
    }
    function clearList(cBox) {
        cBox.model = []
        cBox.currentIndex = -1
    }
    function selectText(cBox, text) {
        var row = cBox.find(text)
        if (row >= 0)
            cBox.currentIndex = row
    }
    function getDataValue(val) {
        var data = blind ? blind.dataMap : null
        if (!data || data[val] === undefined || data[val] === null)
            return ""
        var v = data[val]
        if (typeof v === "number" && !isFinite(v))
            return ""
        return String(v)
    }
    // A key whose value is empty, false or 0 is removed rather than stored.
    function setDataValue(dataMap, prop, val) {
        if (val === undefined || val === null || val === "" || val === false
                || (typeof val === "string" && Rules.toInt(val) === 0 && /^[0-9]+$/.test(val)))
            delete dataMap[prop]
        else
            dataMap[prop] = val
    }

    // ---- Rooms and items ----

    function hightLightRoom(roomName) {
        var row = roomsModel.list().indexOf(roomName)
        roomList.currentIndex = row
        return row
    }

    function setInfoText() {
        var row = itemList.currentIndex
        var item = row >= 0 ? roomItemsModel.get(row) : null
        if (room === "" || !item) {
            title = ""
            return
        }
        title = room + " #" + (row + 1) + (item.bl_multiple > 1 ? " (x" + item.bl_multiple + ")" : "")
    }

    function openRoomDialog() {
        roomDialog.selectedRoom = ""
        roomDialog.open()
    }

    function roomChosen(name) {
        if (name === "" || name === room)
            return
        if (name.toLowerCase() === "add...") {
            newRoomDialog.newtext = ""
            newRoomDialog.open()
            return
        }
        if (roomsModel.list().indexOf(name) >= 0) {
            hightLightRoom(name)
            restoreBlindData(name, 0)
            setInfoText()
        } else {
            addBlind(name)
        }
    }

    function newRoomNamed(text) {
        var name = text.trim()
        if (name === "" || name === room)
            return
        roomNamesCBModel.addElement(name)
        addBlind(name)
    }

    function renameRoom(text) {
        var name = text.trim()
        // An empty name would leave the room's items where this screen cannot reach them.
        if (name === "" || name === room)
            return
        _myOrder.changeRoomName(room, name)
        hightLightRoom(room)
        setInfoText()
    }

    function addBlind(newRoom) {
        var target = newRoom !== undefined ? newRoom : room
        if (target === "")
            return
        var count = _myOrder.addBlind(target)
        hightLightRoom(target)
        restoreBlindData(target, count - 1)
        setInfoText()
        widthField.forceActiveFocus()
    }

    function newShutter() {
        leaveFields()
        saveBlindData()
        addBlind()
        widthField.forceActiveFocus()
        flatPackRadio.checked = true
    }

    function newRoom() {
        leaveFields()
        saveBlindData()
        openRoomDialog()
    }

    function selectRoomTile(row) {
        if (row === roomList.currentIndex || row < 0 || row >= roomsModel.count)
            return
        saveBlindData()
        roomList.currentIndex = row
        restoreBlindData(String(roomsModel.get(row)), 0)
        setInfoText()
    }

    function selectItemTile(row) {
        if (row === itemList.currentIndex || row < 0 || row >= roomItemsModel.count)
            return
        saveBlindData()
        restoreBlindData(room, row)
        setInfoText()
    }

    function removeCurrent() {
        var row = itemList.currentIndex
        if (room === "" || row < 0)
            return
        var roomRow = roomList.currentIndex
        var removedRoom = room
        _myOrder.removeBlind(removedRoom, row)
        if (_myOrder.currentRoom === "" || roomItemsModel.count === 0) {
            if (roomsModel.count > 0) {
                var newRow = Math.max(roomRow - 1, 0)
                roomList.currentIndex = newRow
                restoreBlindData(String(roomsModel.get(newRow)), 0)
            } else {
                blind = null
                roomList.currentIndex = -1
                itemList.currentIndex = -1
                widthField.text = ""
                heightField.text = ""
                customBo = ""
            }
        } else {
            restoreBlindData(removedRoom, Math.max(row - 1, 0))
        }
        setInfoText()
    }

    // ---- Showing an item ----

    function restoreBlindData(roomName, index) {
        if (index < 0)
            index = 0
        isPopulating = true
        _myOrder.setBlind(roomName, index)
        var item = roomItemsModel.get(index)
        if (!item) {
            blind = null
            isPopulating = false
            return
        }
        blind = item
        itemList.currentIndex = index
        widthField.text = item.bl_width > 0 ? String(item.bl_width) : ""
        heightField.text = item.bl_drop > 0 ? String(item.bl_drop) : ""
        snugra = _myOrder.isSecondLine(String(item.bl_product))
        cBfromOptionGroup(colourCombo, "Colour")
        var data = item.dataMap
        if (snugra)
            restoreSnugra(data)
        else
            restoreVarlo(data)
        flatPackCheck(false)
        _myOrder.processOrderItem()
        isPopulating = false
    }

    function restoreSnugra(data) {
        astragalShown = false
        numTPosts = 0
        numCPanels = 0
        cBfromOptionGroup(snugraPanelCombo, "Panel Configuration")
        cBfromOptionGroup(handleLocationCombo, "Handle Location")
        cBfromOptionGroup(glassDepthCombo, "Glass Depth")
        cBfromOptionGroup(handleTypeCombo, "Handle Type")
        cBfromOptionGroup(handleColourCombo, "Handle Colour")
        cBfromOptionGroup(doorColourCombo, "Door Handle Colour")
        cBfromOptionGroup(packerCombo, "Handle Packer")
        handleColourSpin.value = Math.max(1, getOptionMutli("Handle Colour"))
        doorColourSpin.value = Math.max(1, getOptionMutli("Door Handle Colour"))
        packerSpin.value = Math.max(1, getOptionMutli("Handle Packer"))
        hRailField.text = getDataValue("HRailPosition")
        if (getDataValue("Handle_Rebate_Position") === "Centre") {
            centralBox.checked = true
            rebateField.text = "centre"
        } else {
            centralBox.checked = false
            rebateField.text = getDataValue("Handle_Rebate_Position")
        }
        setAssembly(data.Flatpack === true)
    }

    function restoreVarlo(data) {
        cBfromOptionGroup(louvreCombo, "Louvre Size")
        cBfromOptionGroup(tiltBarCombo, "Tilt Bar")
        cBfromOptionGroup(catchCombo, "Catch")
        cBfromOptionGroup(shutterStyleCombo, "Shutter Style")
        cBfromOptionGroup(buildOutCombo, "Build Out")
        cBfromOptionGroup(railSizeCombo, "Rail Size")
        cBfromOptionGroup(astragalCombo, "Astragal")
        cBfromOptionGroup(frameStyleCombo, "Frame Style")
        // The dependencies empty fields, so they run before the fields are filled.
        shutterStyleCBSetup()
        frameStyleCBSetup()

        panelConfigField.text = getDataValue("PanelConfig")
        if (data.louvre !== undefined)
            selectText(louvreCombo, String(data.louvre))
        for (var k = 0; k < 5; ++k) {
            tpostRepeater.itemAt(k).text = getDataValue("TPost" + (k + 1))
            cpanelRepeater.itemAt(k).text = getDataValue("CPanel" + (k + 1))
        }
        split1Field.text = getDataValue("TiltBarSplit1")
        split2Field.text = getDataValue("TiltBarSplit2")
        rail1Field.text = getDataValue("DividerRail1")
        rail2Field.text = getDataValue("DividerRail2")
        transomField.text = getDataValue("TransomHeight")
        splitHeightField.text = getDataValue("SplitHeight")
        customBo = buildOutCombo.currentText === "Custom" ? getDataValue("CustomBuildout") : ""
        for (var s = 0; s < 4; ++s) {
            rigidBoxes[s].checked = data["RigidScribe" + sides[s]] === true
            flexiBoxes[s].checked = data["Scribe" + sides[s]] === true
        }
        setAssembly(data.Flatpack === true)
        var bay = false
        for (var b = 0; b < 3; ++b) {
            var count = getOptionValue(bayGroups[b]) !== "" ? getOptionMutli(bayGroups[b]) : 0
            baySpins[b].value = count
            bay = bay || count > 0
        }
        bayWindowBox.checked = bay || data.bayWindow === true
        if (zidiMulti)
            rearCoverBox.checked = getOptionValue("RearCovers") !== ""
        checkPanels()
    }

    function setAssembly(flat) {
        if (flat)
            flatPackRadio.checked = true
        else
            preAssembledRadio.checked = true
    }

    // ---- Field rules ----

    function checkPanels() {
        if (snugra)
            return
        var r = Rules.checkPanels(panelConfigField.text, shutterStyleCombo.currentText,
                                  frameStyleCombo.currentText, transomShown)
        numPanels = r.panels
        setTPostsVisibility(r.tposts, r.cpanels)
        if (panelConfigField.text !== r.text) {
            panelConfigField.text = r.text
            panelConfigField.cursorPosition = r.text.length
        }
        panelsText = r.panelsText
        astragalShown = _myOrder.takesAstragal(r.text)
        if (!astragalShown)
            astragalCombo.currentIndex = -1
        else if (astragalCombo.currentIndex < 0 && astragalCombo.count > 0)
            astragalCombo.currentIndex = 0
    }

    function setTPostsVisibility(tposts, cpanels) {
        numTPosts = tposts
        numCPanels = cpanels
    }

    // Refills a frame list. While an item is shown it selects the item's own choice of
    // `ownGroup` when the list offers it: the current entry is the previous item's, and an
    // auxiliary group's description is not the item's.
    function fillFrameList(cBox, groupName, keepCurrent, ownGroup) {
        var g = group(groupName)
        var stored = getOptionValue(ownGroup)
        if (isPopulating && g && stored !== "" && g.descList.indexOf(stored) >= 0)
            return cBfromOptionGroupSel(cBox, groupName, stored)
        return cBfromOptionGroupSel(cBox, groupName, keepCurrent ? cBox.currentText : "")
    }

    function shutterStyleCBSetup() {
        var style = shutterStyleCombo.currentText
        var s = Rules.styleRules(style)
        setOptionValue("TierPremium", s.tier ? tierprem : "")
        transomShown = s.transom
        if (s.transom)
            panelConfigField.text = ""
        else
            transomField.text = ""
        splitShown = s.split
        if (!s.split)
            splitHeightField.text = ""
        dividerShown = s.divider
        divider2Shown = s.divider2
        if (style === "") {
            clearList(frameStyleCombo)
            clearList(frameAppCombo)
        } else {
            var styles = Rules.frameStyleGroup(style)
            fillFrameList(frameStyleCombo, styles, styles !== "Frame Style", "Frame Style")
            var apps = Rules.applicationGroupForStyle(style, frameStyleCombo.currentText)
            fillFrameList(frameAppCombo, apps, apps !== "Frame Application", "Frame Application")
        }
        zidiMulti = Rules.frameRules(frameStyleCombo.currentText).zidiMulti
        if (!zidiMulti)
            rearCoverBox.checked = false
        frameStyleCombo.enabled = style !== ""
    }

    function frameStyleCBSetup() {
        var frame = frameStyleCombo.currentText
        var apps = Rules.applicationGroupForFrame(shutterStyleCombo.currentText, frame)
        if (apps !== null) {
            // Only a frame style the user picks clears the application.
            if (!isPopulating)
                frameAppCombo.currentIndex = -1
            if (apps === "")
                clearList(frameAppCombo)
            else
                fillFrameList(frameAppCombo, apps, false, "Frame Application")
        }
        var f = Rules.frameRules(frame)
        if (!f.zidiMulti) {
            for (var s = 0; s < 4; ++s)
                flexiBoxes[s].checked = false
            rearCoverBox.checked = false
        }
        zidiMulti = f.zidiMulti
        zidiStyle = f.zidiStyle
        var config = panelConfigField.text.toUpperCase()
        if (f.noBifold && (config.indexOf("RR") >= 0 || config.indexOf("LL") >= 0
                           || config.indexOf("C") >= 0))
            panelConfigField.text = ""
        buildOutVisible = f.buildOuts
        if (!f.buildOuts)
            buildOutCombo.currentIndex = 0
    }

    function flatPackCheck(widthEdited) {
        var r = Rules.flatPack(widthField.text, heightField.text, widthEdited, flatPackRadio.checked,
                               preAssembledRadio.checked,
                               { mxpaWidth: mxpaWidth, fpmaxlen: fpmaxlen, fpmaxarea: maxfparea })
        areaText = r.areaText
        flatPackRadio.enabled = r.flatEnabled
        preAssembledRadio.enabled = r.preEnabled
        if (r.flat)
            flatPackRadio.checked = true
        else if (r.pre)
            preAssembledRadio.checked = true
    }

    function openCustomBuildout() {
        var rows = Rules.customBuildoutRows(snugra ? "" : customBo)
        var boxes = [leftBoCombo, rightBoCombo, topBoCombo, bottomBoCombo]
        for (var i = 0; i < 4; ++i)
            boxes[i].currentIndex = rows[i]
        buildoutDialog.open()
    }

    function buildOutChosen() {
        var choice = buildOutCombo.currentText
        if (choice.indexOf("Custom") >= 0) {
            openCustomBuildout()
            return
        }
        customBo = ""
        setOptionValue("Build Out", choice)
        _myOrder.optionSelected("Build Out", choice, -1)
        if (choice.indexOf("All") >= 0)
            rearCoverBox.checked = false
    }

    function productChosen(index) {
        snugra = index === 1
        _myOrder.productSelected(index)
        if (snugra) {
            louvreCombo.currentIndex = 1
            snugraChosenFor = blind
        }
        restoreBlindData(room, itemList.currentIndex)
        saveBlindData()
    }

    // ---- Storing the item ----

    function saveBlindData() {
        if (isPopulating || !_myOrder)
            return
        var row = itemList.currentIndex
        if (row < 0)
            return
        var item = roomItemsModel.get(row)
        if (!item)
            return
        blind = item
        item.bl_width = Rules.toInt(widthField.text)
        item.bl_drop = Rules.toInt(heightField.text)

        var data = {}
        var stored = item.dataMap
        for (var key in stored)
            data[key] = stored[key]

        optionGroupFromCb(colourCombo, "Colour")
        if (!snugra || snugraChosenFor === item) {
            optionGroupFromCb(louvreCombo, "Louvre Size")
            var config = panelConfigField.text.toUpperCase()
            setOptionValue("Astragal", _myOrder.takesAstragal(config) ? astragalCombo.currentText : "")
        }
        if (snugra)
            saveSnugra(data)
        else
            saveVarlo(data)
        item.dataMap = data
        _myOrder.processOrderItem(true)
    }

    function saveSnugra(data) {
        var type = handleTypeCombo.currentText
        if (type.indexOf("Window") === 0) {
            data.Handle_Rebate_Position = centralBox.checked ? "Centre" : rebateField.text
            delete data.HRailPosition
            doorColourCombo.currentIndex = -1
        } else if (type.indexOf("Door") === 0) {
            data.HRailPosition = hRailField.text
            packerCombo.currentIndex = -1
            handleColourCombo.currentIndex = -1
        } else {
            delete data.Handle_Rebate_Position
            delete data.HRailPosition
            handleColourSpin.value = 1
            doorColourSpin.value = 1
            packerSpin.value = 1
            handleLocationCombo.currentIndex = -1
            handleColourCombo.currentIndex = -1
            doorColourCombo.currentIndex = -1
            packerCombo.currentIndex = -1
            hRailField.text = ""
        }
        optionGroupFromCb(snugraPanelCombo, "Panel Configuration")
        optionGroupFromCb(handleTypeCombo, "Handle Type")
        optionGroupFromCb(handleLocationCombo, "Handle Location")
        optionGroupFromCb(glassDepthCombo, "Glass Depth")
        setOptionMulti("Handle Colour", handleColourCombo.currentText, handleColourSpin.value)
        setOptionMulti("Door Handle Colour", doorColourCombo.currentText, doorColourSpin.value)
        setOptionMulti("Handle Packer", packerCombo.currentText, packerSpin.value)
    }

    function saveVarlo(data) {
        var style = shutterStyleCombo.currentText
        var s = Rules.styleRules(style)
        data.PanelConfig = panelConfigField.text.toUpperCase()
        for (var k = 1; k <= 5; ++k) {
            var t = tpostRepeater.itemAt(k - 1).text
            if (t !== "" && numTPosts >= k)
                data["TPost" + k] = t
            else
                delete data["TPost" + k]
            var c = cpanelRepeater.itemAt(k - 1).text
            if (c !== "" && numCPanels >= k)
                data["CPanel" + k] = c
            else
                delete data["CPanel" + k]
        }
        setDataValue(data, "Flatpack", flatPackRadio.checked)
        setDataValue(data, "TiltBarSplit1", split1Field.text)
        setDataValue(data, "TiltBarSplit2", split2Field.text)
        setDataValue(data, "DividerRail1", s.rail1Key ? rail1Field.text : "")
        setDataValue(data, "DividerRail2", s.rail2Key ? rail2Field.text : "")
        setDataValue(data, "SplitHeight", s.split ? splitHeightField.text : "")
        setDataValue(data, "TransomHeight", s.transom ? transomField.text : "")
        setDataValue(data, "CustomBuildout", buildOutCombo.currentText === "Custom" ? customBo : "")
        for (var i = 0; i < 4; ++i) {
            setDataValue(data, "RigidScribe" + sides[i], rigidBoxes[i].checked)
            setDataValue(data, "Scribe" + sides[i], zidiMulti && flexiBoxes[i].checked)
        }

        optionGroupFromCb(catchCombo, "Catch")
        optionGroupFromCb(tiltBarCombo, "Tilt Bar")
        optionGroupFromCb(shutterStyleCombo, "Shutter Style")
        optionGroupFromCb(frameStyleCombo, "Frame Style")
        optionGroupFromCb(frameAppCombo, "Frame Application")
        optionGroupFromCb(railSizeCombo, "Rail Size")
        optionGroupFromCb(buildOutCombo, "Build Out")
        setOptionMulti("TPosts", "TPosts", numTPosts)
        setOptionMulti("CPanels", "CPanels", numCPanels)
        for (var b = 0; b < 3; ++b)
            setOptionMulti(bayGroups[b], bayGroups[b],
                           bayWindowBox.checked && zidiMulti ? baySpins[b].value : 0)
        if (zidiMulti)
            setOptionValue("RearCovers", rearCoverBox.checked ? "RearCovers" : "")
        else if (!zidiStyle)
            setOptionValue("RearCovers", "")
    }

    // ---- Events of the form ----

    onRoomClicked: function(row) { selectRoomTile(row) }
    onItemClicked: function(row) { selectItemTile(row) }
    onPanelMeasureEdited: saveBlindData()

    Connections {
        target: newRoomButton
        function onClicked() { capture.newRoom() }
    }
    Connections {
        target: newShutterButton
        function onClicked() { capture.newShutter() }
    }
    Connections {
        target: editRoomButton
        function onClicked() {
            editRoomDialog.newtext = capture.room
            editRoomDialog.open()
        }
    }
    Connections {
        target: removeButton
        function onClicked() {
            removeDialog.question = "Do you really want to remove " + capture.title + "?"
            removeDialog.open()
        }
    }
    Connections {
        target: calcButton
        function onClicked() {
            // An unchanged source would not load a fresh dialog.
            calcLoader.source = ""
            calcLoader.setSource("qrc:/qml/pricecalc/PriceCalc.qml", { "optionIndex": -1 })
        }
    }
    Connections {
        target: widthField
        function onTextEdited() {
            _myOrder.changed = true
            capture.flatPackCheck(true)
            capture.saveBlindData()
        }
    }
    Connections {
        target: heightField
        function onTextEdited() {
            _myOrder.changed = true
            capture.flatPackCheck(false)
            capture.saveBlindData()
        }
    }
    Connections {
        target: panelConfigField
        function onTextEdited() {
            capture.checkPanels()
            capture.saveBlindData()
            panelConfigField.forceActiveFocus()
        }
    }
    Connections {
        target: rail1Field
        function onTextEdited() { capture.saveBlindData() }
    }
    Connections {
        target: rail2Field
        function onTextEdited() { capture.saveBlindData() }
    }
    Connections {
        target: transomField
        function onEditingFinished() { capture.saveBlindData() }
    }
    Connections {
        target: splitHeightField
        function onEditingFinished() { capture.saveBlindData() }
    }
    Connections {
        target: rebateField
        function onTextEdited() { capture.saveBlindData() }
    }
    Connections {
        target: hRailField
        function onTextEdited() { capture.saveBlindData() }
    }
    Repeater {
        // Lists whose choice is stored as it is.
        model: [colourCombo, louvreCombo, railSizeCombo, catchCombo, tiltBarCombo, frameAppCombo,
            astragalCombo, snugraPanelCombo, glassDepthCombo, handleTypeCombo, handleColourCombo,
            doorColourCombo, packerCombo]
        Item {
            Connections {
                target: modelData
                function onActivated() { capture.saveBlindData() }
            }
        }
    }
    Repeater {
        model: [bay90Spin, bay135Spin, flexiBaySpin, handleColourSpin, doorColourSpin, packerSpin]
        Item {
            Connections {
                target: modelData
                function onValueModified() { capture.saveBlindData() }
            }
        }
    }
    Connections {
        target: handleLocationCombo
        function onActivated() {
            rebateField.text = ""
            capture.saveBlindData()
        }
    }
    Connections {
        target: centralBox
        function onClicked() {
            if (centralBox.checked)
                rebateField.text = ""
            capture.saveBlindData()
        }
    }
    Connections {
        target: shutterStyleCombo
        function onActivated() {
            capture.shutterStyleCBSetup()
            capture.checkPanels()
            capture.saveBlindData()
        }
    }
    Connections {
        target: frameStyleCombo
        function onActivated() {
            capture.frameStyleCBSetup()
            capture.checkPanels()
            capture.saveBlindData()
        }
    }
    Connections {
        target: buildOutCombo
        function onActivated() { capture.buildOutChosen() }
    }
    Connections {
        target: rearCoverBox
        function onClicked() {
            if (rearCoverBox.checked)
                capture.saveBlindData()
        }
    }
    Connections {
        target: panelWidthSwitch
        function onToggled() {
            staticSettings.setValue("panelWidthChk_b", panelWidthSwitch.checked)
            staticSettings.sync()
            capture.saveBlindData()
        }
    }
    Connections {
        target: productCombo
        function onActivated(index) { capture.productChosen(index) }
    }

    // ---- Dialogs ----

    SelectRoomDialog {
        id: roomDialog
        objectName: "roomDialog"
        anchors.centerIn: parent
        onAccepted: capture.roomChosen(roomDialog.selectedRoom)
    }
    NewItemDialog {
        id: newRoomDialog
        objectName: "newRoomDialog"
        itemLabel: "New Room Name"
        title: "New Room"
        anchors.centerIn: parent
        onAccepted: capture.newRoomNamed(newRoomDialog.newtext)
    }
    NewItemDialog {
        id: editRoomDialog
        objectName: "editRoomDialog"
        itemLabel: "Edit room name"
        anchors.centerIn: parent
        onAccepted: capture.renameRoom(editRoomDialog.newtext)
    }
    ConfirmDialog {
        id: removeDialog
        objectName: "removeDialog"
        anchors.centerIn: parent
        label.textFormat: Text.PlainText
        onAccepted: capture.removeCurrent()
    }
    Dialog {
        id: buildoutDialog
        objectName: "buildoutDialog"
        title: "Select the buildout for each side"
        modal: true
        closePolicy: Popup.CloseOnEscape
        anchors.centerIn: parent
        standardButtons: Dialog.Ok | Dialog.Cancel
        onAccepted: {
            capture.customBo = Rules.customBuildoutText(leftBoCombo.currentText,
                                                        rightBoCombo.currentText,
                                                        topBoCombo.currentText,
                                                        bottomBoCombo.currentText)
            capture.saveBlindData()
        }
        onRejected: capture.cBfromOptionGroup(buildOutCombo, "Build Out")

        contentItem: GridLayout {
            columns: 2
            Label { text: "Left" }
            ComboBox {
                id: leftBoCombo
                objectName: "leftBoCombo"
                model: Rules.buildoutSides
            }
            Label { text: "Right" }
            ComboBox {
                id: rightBoCombo
                objectName: "rightBoCombo"
                model: Rules.buildoutSides
            }
            Label { text: "Top " }
            ComboBox {
                id: topBoCombo
                objectName: "topBoCombo"
                model: Rules.buildoutSides
            }
            Label { text: "Bottom" }
            ComboBox {
                id: bottomBoCombo
                objectName: "bottomBoCombo"
                model: Rules.buildoutSides
            }
        }
    }
    Loader {
        id: calcLoader
        objectName: "calcLoader"
        anchors.centerIn: parent
    }
    MeasurePopup {
        widthField: capture.widthField
        heightField: capture.heightField
    }
}
