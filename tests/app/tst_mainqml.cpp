// Loads the real main window from the resource tree in both form factors, shows the real
// document view, and leaves a picture of the home page in the build tree for a reviewer.
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "tests/app/mainwindowharness.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QTest>

// Each test builds its own harness after the form factor is set, since the window takes it up
// while loading.
class TestMainQml : public QObject
{
    Q_OBJECT
private slots:
    void init() { qunsetenv("VLO_FORM_FACTOR"); }
    // Runs even when a check has ended the test early, so the touch row cannot leak its setting
    // into realDocumentView().
    void cleanup() { qunsetenv("VLO_FORM_FACTOR"); }
    void load_data();
    void load();
    void realDocumentView();
};

void TestMainQml::load_data()
{
    QTest::addColumn<bool>("touch");
    QTest::newRow("desktop") << false;
    QTest::newRow("touch") << true;
}

void TestMainQml::load()
{
    QFETCH(bool, touch);
    if (touch)
        qputenv("VLO_FORM_FACTOR", "touch");
    MainWindowHarness h;
    // All settings go in before load(), because the first screen and the texts of the home page
    // depend on them. The stored lead time of 5 must show as "5 to 7" below.
    Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("a@b.example"));
    Utils::settings->setValue(QStringLiteral("lead_time_i"), 5);
    Utils::settings->setValue(QStringLiteral("cuo_b"), true);
    Utils::iniSettings->setValue(QStringLiteral("rms_sl"), QStringList{"Lounge"});
    QVERIFY(h.load());
    QVERIFY(QTest::qWaitForWindowExposed(h.window()));
    QCOMPARE(h.state(), QStringLiteral("Home"));

    // The Bluetooth button must be absent on the desktop, not just hidden, so the check is on
    // whether the object is found.
    QCOMPARE(h.find(QStringLiteral("bluetoothButton")) != nullptr, touch);
    QCOMPARE(h.read("applicationWindow", "touchScreen").toBool(), touch);
    QCOMPARE(h.read("applicationWindow", "deviceType").toString(),
             touch ? QStringLiteral("device") : QStringLiteral("PC"));
    QCOMPARE(h.read("leadTimeLine", "text").toString(),
             QStringLiteral("The current lead time is  5 to 7  working days."));
    // The desktop tells of the survey versions; a tablet is one.
    QCOMPARE(h.read("fpInfo", "text").toString().isEmpty(), touch);

    // Every screen of the window loads without a warning.
    for (const char* state : {"Customer", "Capture", "Review", "Complete", "SavedOrders",
                              "SettingStateVLO", "RegisterState", "Home"})
        h.setState(QString::fromLatin1(state));
    // Gives work queued by the state changes time to run while the harness is still there to see
    // its warnings.
    QTest::qWait(100);

    // One fixed size makes the two pictures comparable; the wait leaves time for layout and
    // drawing before the grab.
    h.window()->resize(1024, 600);
    QTest::qWait(200);
    const QImage picture = h.window()->grabWindow();
    QVERIFY(!picture.isNull());
    // The form factor is part of the name, so the second row does not overwrite the first picture.
    const QString file = QStringLiteral(VLO_PICTURE_DIR)
        + QStringLiteral("/mainwindow-home-%1.png")
              .arg(touch ? QStringLiteral("touch") : QStringLiteral("desktop"));
    // Fails when the picture folder does not exist, as save() does not create it.
    QVERIFY(picture.save(file));
    qInfo() << "picture of the home page:" << file;
}

void TestMainQml::realDocumentView()
{
    MainWindowHarness h;
    // Has to come before load(), since the view is created there. This test needs the real web
    // view, because the page title below comes from a page that was really loaded.
    h.stubWebViews(false);
    QVERIFY(h.load(QUrl::fromLocalFile(qEnvironmentVariable("VLO_SOURCE_DIR")
                                       + QStringLiteral("/tests/app/qml/owebview_host.qml"))));
    QObject* host = h.find(QStringLiteral("webHost"));
    QVERIFY(host);
    host->setProperty("html",
                      QStringLiteral("<html><head><title>Order T-1</title></head>"
                                     "<body><h1>Order T-1</h1></body></html>"));
    QObject* view = h.find(QStringLiteral("orderWebView"));
    QVERIFY(view);
    // The title arrives only after the page has loaded in the background; starting the web engine
    // can take far longer than the usual five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(view->property("title").toString(), QStringLiteral("Order T-1"),
                              30000);
    QVERIFY(h.find(QStringLiteral("openForPrinting"))->property("visible").toBool());
}

int main(int argc, char* argv[])
{
    prepareProcess();
    QGuiApplication app(argc, argv);
    TestMainQml test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainqml.moc"
