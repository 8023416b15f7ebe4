import QtQml 2.15

QtObject {
    id: root

    property var failures: []
    property var published: [
        function() { return veskData }, function() { return cloudComms },
        function() { return staticSettings }, function() { return localSettings },
        function() { return iniSettings }, function() { return cfgFolder },
        function() { return vlo_version }, function() { return vlo_ver },
        function() { return _myOrder }, function() { return QT_SCALE_FACTOR },
        function() { return orderItemsModel }, function() { return orderItemsProxyModel },
        function() { return roomItemsModel }, function() { return roomsModel },
        function() { return roomNamesCBModel }, function() { return controlsCBModel },
        function() { return fixtypeCBModel }, function() { return measureTypeCBModel },
        function() { return productCBModel }, function() { return supplierCBModel },
        function() { return rangeCBModel }, function() { return colourCBModel },
        function() { return bandCBModel },
        function() { return savedOrders }, function() { return usersCBModel },
        function() { return receivedOrdersProxyModel },
        function() { return inProgressOrdersProxyModel },
        function() { return toPostOrdersModel }, function() { return toPostOrdersProxyModel },
        function() { return postedOrdersModel }, function() { return postedOrdersProxyModel },
        function() { return backupOrdersModel }, function() { return backupOrdersProxyModel },
        function() { return connectedItems }, function() { return literatureModel },
        function() { return videosModel }, function() { return tutorialsModel }
    ]

    property Timer quit: Timer {
        interval: 0
        onTriggered: Qt.exit(root.failures.length === 0 ? 0 : 3)
    }

    function check(ok, what) {
        if (!ok)
            failures.push(what)
    }

    function creationError(source) {
        try {
            var o = Qt.createQmlObject(source, root, "created")
            return o ? o.toString() : "null"
        } catch (e) {
            return "error: " + e.qmlErrors.map(function(x) { return x.message }).join(";")
        }
    }

    Component.onCompleted: {
        for (var i = 0; i < published.length; ++i) {
            try {
                check(published[i]() !== undefined && published[i]() !== null, "unset #" + i)
            } catch (e) {
                check(false, "undefined #" + i + ": " + e)
            }
        }
        check(veskData === cloudComms, "veskData and cloudComms differ")
        staticSettings.setValue("viaStatic", "shared")
        check(localSettings.value("viaStatic") === "shared", "stores do not share writes")
        check(staticSettings === localSettings, "two native stores")
        check(vlo_ver === 10707, "vlo_ver " + vlo_ver)
        check(vlo_version === "1.7.7", "vlo_version " + vlo_version)
        check(cfgFolder.slice(-8) === "/VeskCfg", "cfgFolder " + cfgFolder)
        check(staticSettings.value("startupFlag") === true, "values.cfg YES not imported")
        check(staticSettings.value("startupText") === "maybe", "values.cfg text not imported")
        check(staticSettings.value("absentKey") === "", "absent key not empty text")

        var names = ["VeskOrder", "VeskOrderItem", "ObjectListModel"]
        for (var n = 0; n < names.length; ++n) {
            var r = creationError("import VeskOrder 1.0; " + names[n] + " {}")
            check(r.indexOf("!!") >= 0, names[n] + " created: " + r)
        }
        var modules = ["ComboBoxModel", "SavedOrders", "SavedItem", "ConnectedItems"]
        for (var m = 0; m < modules.length; ++m) {
            var r2 = creationError("import " + modules[m] + " 1.0; " + modules[m] + " {}")
            check(r2.indexOf("!!") >= 0, modules[m] + " created: " + r2)
        }
        check(creationError("import VeskOrder 1.0; Option {}").indexOf("OptionGroup") === 0,
              "Option is no OptionGroup")
        check(creationError("import VeskOrder 1.0; OptionGroup {}").indexOf("OptionGroup") === 0,
              "OptionGroup not creatable")
        var creatable = ["DownloadManager", "BusinessManager", "BusinessItem", "StaffManager",
                         "StaffItem"]
        for (var c = 0; c < creatable.length; ++c) {
            var r3 = creationError("import VeskOrder 1.0; " + creatable[c] + " {}")
            check(r3.indexOf(creatable[c]) === 0, creatable[c] + ": " + r3)
        }
        var d = creationError("import itsvesk.drive 1.0; DCloudComms {}")
        check(d.indexOf("DCloudComms") === 0, "DCloudComms: " + d)

        if (failures.length > 0)
            console.info("startup checks failed: " + failures.join(" | "))
        quit.start()
    }
}
