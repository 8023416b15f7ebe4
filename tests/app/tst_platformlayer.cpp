// The platform layer: form factor, links and documents opened on the desktop, the null
// measuring device, and the window's use of them.
#include "foundation/appsettings.h"
#include "foundation/measuringdevice.h"
#include "foundation/platform.h"
#include "foundation/utils.h"
#include "tests/app/mainwindowharness.h"
#include "tests/support/recordingplatformservices.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlProperty>
#include <QSignalSpy>
#include <QTest>

using Calls = QList<QPair<QString, QString>>;

// The tests use three levels: Platform and PlatformServices alone, a recording service in place of
// the real one, and the loaded window. The recorder notes what would be opened, so no browser or
// document viewer starts.
class TestPlatformLayer : public QObject
{
    Q_OBJECT
private slots:
    void formFactor_data();
    void formFactor();
    void operatingSystem_data();
    void operatingSystem();
    void noInstallerOnLinux();
    void openExternally_data();
    void openExternally();
    void openDocument_data();
    void openDocument();
    void nullMeasuringDevice();
    void reviewBadge_data();
    void reviewBadge();
    void openForPrintingWithoutDocument_data();
    void openForPrintingWithoutDocument();
};

void TestPlatformLayer::formFactor_data()
{
    QTest::addColumn<QByteArray>("formFactor");
    QTest::addColumn<bool>("touch");
    QTest::addColumn<QString>("deviceType");
    QTest::addColumn<QString>("deviceLabel");
    // An empty value stands for a variable that is not set at all; formFactor() removes it in that
    // case.
    QTest::newRow("unset") << QByteArray() << false << "PC"
                           << "PC";
    QTest::newRow("touch") << QByteArray("touch") << true << "device"
                           << "tablet/phone";
    // Only the word "touch" selects the touch form; another value behaves like an unset one.
    QTest::newRow("other value") << QByteArray("desktop") << false << "PC"
                                 << "PC";
}

void TestPlatformLayer::formFactor()
{
    QFETCH(QByteArray, formFactor);
    QFETCH(bool, touch);
    QFETCH(QString, deviceType);
    QFETCH(QString, deviceLabel);
    if (formFactor.isEmpty())
        qunsetenv("VLO_FORM_FACTOR");
    else
        qputenv("VLO_FORM_FACTOR", formFactor);
    // The variable is read while this object is made, so it can be cleared before the checks and a
    // failing one leaves nothing behind for later tests.
    Platform platform;
    qunsetenv("VLO_FORM_FACTOR");
    QCOMPARE(platform.touchScreen(), touch);
    QCOMPARE(platform.desktop(), !touch);
    QCOMPARE(platform.deviceType(), deviceType);
    QCOMPARE(platform.deviceLabel(), deviceLabel);
    QVERIFY(!platform.android());
}

void TestPlatformLayer::operatingSystem_data()
{
    QTest::addColumn<QByteArray>("os");
    QTest::addColumn<QString>("expected");
    // Without the variable the answer is the system the test runs on, so this row holds on Linux
    // only.
    QTest::newRow("unset") << QByteArray() << "linux";
    QTest::newRow("macOS") << QByteArray("osx") << "osx";
    QTest::newRow("iOS") << QByteArray("ios") << "ios";
}

void TestPlatformLayer::operatingSystem()
{
    QFETCH(QByteArray, os);
    QFETCH(QString, expected);
    if (os.isEmpty())
        qunsetenv("VLO_OS");
    else
        qputenv("VLO_OS", os);
    Platform platform;
    qunsetenv("VLO_OS");
    QCOMPARE(platform.os(), expected);
}

// Linux has no installer format of this system: a downloaded file is never started.
void TestPlatformLayer::noInstallerOnLinux()
{
    // The real service, not the recorder, because the refusal itself is under test. The file
    // passed in is an ordinary harmless program, so its presence is not the reason for the
    // refusal.
    PlatformServices real;
    QVERIFY(real.installerSuffixes().isEmpty());
    QVERIFY(!real.startInstaller(QStringLiteral("/bin/true")));
}

// An empty second column means that the link must be refused. Only web links with a host get
// through.
void TestPlatformLayer::openExternally_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("opened");
    QTest::newRow("https") << "https://reviews.example/vlo?x=1"
                           << "https://reviews.example/vlo?x=1";
    // The scheme is compared without regard to case, and the address is handed on with the scheme
    // in lower case, as QUrl writes it.
    QTest::newRow("http upper case") << "HTTP://shop.example/"
                                     << "http://shop.example/";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "";
    QTest::newRow("javascript") << "javascript:x"
                                << "";
    QTest::newRow("ftp") << "ftp://files.example/a"
                         << "";
    QTest::newRow("custom scheme") << "vlo-app://open"
                                   << "";
    // The scheme is allowed, but three slashes leave the host empty, which is reason enough to
    // refuse it.
    QTest::newRow("no host") << "https:///path"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestPlatformLayer::openExternally()
{
    QFETCH(QString, url);
    QFETCH(QString, opened);
    // Made before instance() is called, so that the call reaches the recorder.
    RecordingPlatformServices services;
    TestSupport::MessageCapture log;
    QCOMPARE(PlatformServices::instance()->openExternally(url), !opened.isEmpty());
    // A refusal has two sides: nothing is handed to the system, and the log says so.
    if (opened.isEmpty()) {
        QVERIFY(services.calls.isEmpty());
        QVERIFY(log.contains(QStringLiteral("Refused to open a link")));
    } else {
        // The whole list is compared, so a second opening would fail too. The extra brackets keep
        // the commas in the braces from splitting the macro's arguments.
        QCOMPARE(services.calls, (Calls{{QStringLiteral("openUrl"), opened}}));
    }
}

// The rows name a kind of argument instead of a path, because the paths depend on the test folder
// and are built in openDocument().
void TestPlatformLayer::openDocument_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("opened");
    QTest::newRow("file url") << "url" << true;
    QTest::newRow("absolute path") << "path" << true;
    QTest::newRow("missing file") << "missing" << false;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("web address") << "https" << false;
}

void TestPlatformLayer::openDocument()
{
    QFETCH(QString, kind);
    QFETCH(bool, opened);
    const QString root = qEnvironmentVariable("VLO_TEST_ROOT") + QStringLiteral("/print");
    // The space in the name checks that a path and a file URL both survive the conversion.
    const QString file = root + QStringLiteral("/Order_A 1.html");
    QVERIFY(TestSupport::writeFile(file, "<html></html>"));
    QString arg;
    if (kind == "url")
        arg = QUrl::fromLocalFile(file).toString();
    else if (kind == "path")
        arg = file;
    else if (kind == "missing")
        arg = QUrl::fromLocalFile(root + QStringLiteral("/gone.html")).toString();
    else if (kind == "folder")
        arg = QUrl::fromLocalFile(root).toString();
    else
        arg = QStringLiteral("https://docs.example/a.html");

    RecordingPlatformServices services;
    TestSupport::MessageCapture log;
    QCOMPARE(PlatformServices::instance()->openDocument(arg), opened);
    // A plain path and a file URL must end up as the same file URL.
    if (opened)
        QCOMPARE(services.calls,
                 (Calls{{QStringLiteral("openUrl"), QUrl::fromLocalFile(file).toString()}}));
    else
        QVERIFY(services.calls.isEmpty());
}

void TestPlatformLayer::nullMeasuringDevice()
{
    MeasuringDevice device;
    QSignalSpy messages(&device, &MeasuringDevice::messageChanged);
    // These three must be quiet: a window may call them on a platform with no device, and the user
    // should not get a message for it.
    device.connectToDevice(QStringLiteral("00:11:22:33:44:55"));
    device.disconnectFromDevice();
    device.clearMeasures();
    QCOMPARE(messages.count(), 0);
    // A search is something the user asks for, so this one call answers with a message, and
    // exactly once.
    device.startDeviceDiscovery();
    QCOMPARE(device.message(),
             QStringLiteral("No measuring device is available on this platform."));
    QCOMPARE(messages.count(), 1);
    QCOMPARE(device.state(), 0);
    QVERIFY(device.devicesList().isEmpty());
    QVERIFY(device.measures().isEmpty());
}

// The shared address wins, and the fallback is used only when it is unset. A shared address that
// is refused is not replaced by the fallback: the two last rows have a good one and still open
// nothing.
void TestPlatformLayer::reviewBadge_data()
{
    QTest::addColumn<QString>("shared");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("opened");
    QTest::newRow("shared address") << "https://reviews.example/shop"
                                    << "https://pre.example/"
                                    << "https://reviews.example/shop";
    QTest::newRow("unset uses the site") << ""
                                         << "https://pre.example/"
                                         << "https://pre.example/";
    QTest::newRow("neither") << ""
                             << ""
                             << "";
    QTest::newRow("javascript") << "javascript:x"
                                << "https://pre.example/"
                                << "";
    QTest::newRow("local file") << "file:///etc/passwd"
                                << "https://pre.example/"
                                << "";
}

void TestPlatformLayer::reviewBadge()
{
    QFETCH(QString, shared);
    QFETCH(QString, fallback);
    QFETCH(QString, opened);
    MainWindowHarness h;
    // Some rows provoke this warning on purpose; it must be allowed before the window loads and
    // the link is tried.
    h.allowWarning(QStringLiteral("Refused to open a link"));
    Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("a@b.example"));
    Utils::settings->setValue(QStringLiteral("cuo_b"), true);
    Utils::iniSettings->setValue(QStringLiteral("rms_sl"), QStringList{"Lounge"});
    // Empty columns leave the key out altogether, which is the unset case the rows describe.
    if (!shared.isEmpty())
        Utils::iniSettings->setValue(QStringLiteral("cuo_s"), shared);
    if (!fallback.isEmpty())
        Utils::settings->setValue(QStringLiteral("cuo_pre"), fallback);
    QVERIFY(h.load());
    QVERIFY(h.read("reviewBadge", "visible").toBool());
    // Goes through the window's own function, so the choice of address and the link check are
    // tested together.
    h.callMain("openReviewSite");
    if (opened.isEmpty())
        QVERIFY(h.services().calls.isEmpty());
    else
        QCOMPARE(h.services().calls, (Calls{{QStringLiteral("openUrl"), opened}}));
}

void TestPlatformLayer::openForPrintingWithoutDocument_data()
{
    QTest::addColumn<QByteArray>("formFactor");
    QTest::newRow("desktop") << QByteArray();
    QTest::newRow("touch") << QByteArray("touch");
}

void TestPlatformLayer::openForPrintingWithoutDocument()
{
    QFETCH(QByteArray, formFactor);
    if (!formFactor.isEmpty())
        qputenv("VLO_FORM_FACTOR", formFactor);
    MainWindowHarness h;
    // Uses the real document view, as the print button and its message are part of what is tested.
    h.stubWebViews(false);
    // A file where the print folder goes: the document cannot be written.
    h.allowWarning(QStringLiteral("Could not make the print folder"));
    QVERIFY(
        TestSupport::writeFile(Utils::appDataFolder + QStringLiteral("/print"), "not a folder"));
    // The result is checked only after the variable is cleared, so a failed load cannot turn the
    // following tests into touch ones.
    const bool loaded =
        h.load(QUrl::fromLocalFile(qEnvironmentVariable("VLO_SOURCE_DIR")
                                   + QStringLiteral("/tests/app/qml/owebview_host.qml")));
    qunsetenv("VLO_FORM_FACTOR");
    QVERIFY(loaded);
    QObject* button = h.find(QStringLiteral("openForPrinting"));
    QVERIFY(button);
    // An empty form factor is the desktop, the only one that offers the button. The touch row has
    // nothing more to check and ends here.
    QCOMPARE(button->property("visible").toBool(), formFactor.isEmpty());
    if (!formFactor.isEmpty())
        return;
    QVERIFY(button->property("height").toReal() <= 30);

    QObject* view = h.find(QStringLiteral("webHost"));
    // The view needs some content first, so that the failure comes from the blocked folder and not
    // from an empty document.
    view->setProperty("html", QStringLiteral("<html><body>Order T-1</body></html>"));
    QMetaObject::invokeMethod(button, "clicked");
    QObject* message = h.find(QStringLiteral("printMessage"));
    QVERIFY(message);
    // The message may come later than the click, since the page can be fetched from the view in
    // the background.
    QTRY_VERIFY(message->property("visible").toBool());
    QCOMPARE(message->property("text").toString(),
             QStringLiteral("The document could not be written for printing."));
    // With no document written, nothing may be handed to the system to open.
    QVERIFY(h.services().calls.isEmpty());
}

int main(int argc, char* argv[])
{
    prepareProcess();
    QGuiApplication app(argc, argv);
    TestPlatformLayer test;
    // The number of failed tests becomes the exit code, so 0 means that all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_platformlayer.moc"
