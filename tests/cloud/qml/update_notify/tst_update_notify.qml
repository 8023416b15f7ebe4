import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15

Item {
    id: root
    width: 600
    height: 450

    // The window-level objects the notice expects.
    Item {
        id: mainPage
        width: 600
        height: 450
    }
    QtObject {
        id: applicationWindow
        property int closed: 0
        function close() {
            closed++
        }
    }
    FontLoader {
        id: fontAwesome
        source: "qrc:/res/fontawesome-webfont.ttf"
    }
    Loader {
        id: compLoader
        anchors.fill: parent
    }

    TestCase {
        name: "UpdateNotify"
        when: windowShown

        readonly property string noticeUrl: "qrc:/qml/comps/UpdateNotify.qml"

        function initTestCase() {
            warningWatch.arm()
        }
        function cleanup() {
            compLoader.source = ""
            mainPage.width = 600
            platform.touchScreen = false
            platform.os = "linux"
            applicationWindow.closed = 0
            compare(warningWatch.take(), [], "no warnings")
        }

        // Fresh settings from `settings`, then the notice as the main window loads it.
        function show(settings, newsUrl) {
            testTools.reset(newsUrl === undefined ? "" : newsUrl)
            for (var key in settings)
                staticSettings.setValue(key, settings[key])
            compLoader.source = noticeUrl
            tryVerify(function() { return compLoader.item !== null && compLoader.item.opened })
            return compLoader.item
        }
        function part(notice, name) {
            var found = findChild(notice.contentItem, name)
            verify(found, name)
            return found
        }
        function clickUpdate(notice) {
            var button = part(notice, "updateButton")
            verify(button.visible)
            mouseClick(button)
        }

        function test_close_data() {
            return [
                { tag: "newer, must update unset", currver: "10800", stays: true },
                { tag: "newer, must update false", currver: "10800", must: false, stays: false },
                { tag: "newer, must update false as text", currver: "10800", must: "false",
                  stays: false },
                { tag: "newer, must update true", currver: 10800, must: true, stays: true },
                { tag: "same version", currver: "10707", stays: false },
                { tag: "nothing announced", stays: false },
                { tag: "touch, 1.x with 2.x announced", currver: "20001", must: false,
                  touch: true, stays: true, title: "Your current version is no longer supported." },
                { tag: "touch, same major version", currver: "10800", must: false, touch: true,
                  stays: false }
            ]
        }
        function test_close(data) {
            platform.touchScreen = data.touch === true
            var settings = { notifyid: "n5", prevnotifyid: "n4" }
            if (data.currver !== undefined)
                settings.currver = data.currver
            if (data.must !== undefined)
                settings.mustupdate_b = data.must
            var notice = show(settings)
            mouseClick(part(notice, "noticeClose"))
            if (data.stays) {
                wait(50)
                verify(compLoader.item === notice, "the notice stays")
                compare(String(staticSettings.value("prevnotifyid")), "n4")
                compare(part(notice, "noticeTitle").text, data.title === undefined ? "News"
                                                                                   : data.title)
            } else {
                tryCompare(compLoader, "item", null)
                compare(String(staticSettings.value("prevnotifyid")), "n5")
            }
        }

        function test_text_data() {
            return [
                { tag: "same version", currver: "10707", line: "Your installed version:  1.7.7",
                  update: false },
                { tag: "newer", currver: "10800", line: "A new version is available.",
                  update: true },
                { tag: "newer, announced as text with markup", currver: "10800",
                  newvertxt: "<b>2.0</b> is out", line: "<b>2.0</b> is out", update: true },
                { tag: "older announced", currver: "10600", line: "Your installed version:  1.7.7",
                  update: false },
                { tag: "title with markup", currver: "10707", title: "<i>Big</i> news",
                  line: "Your installed version:  1.7.7", update: false }
            ]
        }
        function test_text(data) {
            var settings = { currver: data.currver }
            if (data.newvertxt !== undefined)
                settings.newvertxt = data.newvertxt
            if (data.title !== undefined)
                settings.notifytitle = data.title
            var notice = show(settings)
            var line = part(notice, "versionLine")
            compare(line.text, data.line)
            compare(line.textFormat, Text.PlainText)
            var title = part(notice, "noticeTitle")
            compare(title.text, data.title === undefined ? "News" : data.title)
            compare(title.textFormat, Text.PlainText)
            compare(part(notice, "updateButton").visible, data.update)
            verify(!part(notice, "downloadRow").visible)
            verify(!part(notice, "messageLine").visible)
        }

        function test_layout_data() {
            return [
                { tag: "wide page", pageWidth: 600, width: 440, x: 80 },
                { tag: "narrow page", pageWidth: 300, width: 300, x: 0 }
            ]
        }
        function test_layout(data) {
            mainPage.width = data.pageWidth
            var notice = show({})
            compare(notice.width, data.width)
            compare(notice.height, 450)
            compare(notice.x, data.x)
            compare(notice.y, 0)
            compare(notice.closePolicy, Popup.NoAutoClose)
            verify(notice.modal)
        }

        function test_updateOnDesktop_data() {
            return [
                { tag: "macOS", os: "osx", url: "https://dl.example/Setup.pkg" },
                { tag: "Windows", os: "windows", url: "https://dl.example/Setup.exe" },
                { tag: "Linux", os: "linux", url: "https://dl.example/Setup" }
            ]
        }
        function test_updateOnDesktop(data) {
            platform.os = data.os
            var digest = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"
            var notice = show({ currver: "10800", installurl: "https://dl.example/Setup",
                                installsha256_s: digest })
            clickUpdate(notice)
            compare(notice.manager.appended, [data.url + " " + digest])
            verify(!part(notice, "updateButton").enabled)
            verify(part(notice, "downloadRow").visible)
            compare(part(notice, "versionLine").text,
                    "Varlo Shutters will close when the download is complete")
            compare(part(notice, "messageLine").text, "")
            compare(part(notice, "downloadProgress").value, 0)
            compare(testTools.serviceCalls(), [])
        }

        function test_managerSignals() {
            var notice = show({ currver: "10800", installurl: "https://dl.example/Setup" })
            clickUpdate(notice)
            notice.manager.report("45%", 0.45)
            compare(part(notice, "downloadRate").text, "Downloading 45%")
            compare(part(notice, "downloadProgress").value, 0.45)

            var message = part(notice, "messageLine")
            notice.manager.emitError("Download failed: <b>gone</b>")
            verify(message.visible)
            compare(message.text, "Download failed: <b>gone</b>")
            compare(message.textFormat, Text.PlainText)
            verify(message.width <= 400)

            notice.manager.emitFinished()
            compare(part(notice, "versionLine").text, "")
            compare(applicationWindow.closed, 0)
            notice.manager.emitShutdown()
            compare(applicationWindow.closed, 1)
        }

        function test_updateOnTouch_data() {
            return [
                { tag: "iOS", os: "ios", calls: ["openUrl https://apps.example/ios"] },
                { tag: "Android", os: "android", calls: ["openUrl https://apps.example/android"] },
                { tag: "another system", os: "linux", calls: [] }
            ]
        }
        function test_updateOnTouch(data) {
            platform.touchScreen = true
            platform.os = data.os
            var notice = show({ currver: "10800", installurl: "https://dl.example/Setup",
                                iosapp_s: "https://apps.example/ios",
                                andapp_s: "https://apps.example/android" })
            clickUpdate(notice)
            compare(testTools.serviceCalls(), data.calls)
            compare(notice.manager.appended, [])
            verify(!part(notice, "downloadRow").visible)
        }

        function test_newsPage_data() {
            return [
                { tag: "notice page", notifyurl: "https://news.example/this.html",
                  newsUrl: "https://news.example/default.html",
                  shown: "https://news.example/this.html" },
                { tag: "default page", newsUrl: "https://news.example/default.html",
                  shown: "https://news.example/default.html" },
                { tag: "none configured", newsUrl: "", shown: "" }
            ]
        }
        function test_newsPage(data) {
            var settings = {}
            if (data.notifyurl !== undefined)
                settings.notifyurl = data.notifyurl
            var notice = show(settings, data.newsUrl)
            compare(String(part(notice, "noticeWeb").initialUrl), data.shown)
        }
    }
}
