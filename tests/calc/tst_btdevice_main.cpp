// The measuring-device dialog from the real main window, in both form factors.
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "tests/app/mainwindowharness.h"

#include <QGuiApplication>
#include <QQmlProperty>
#include <QTest>

class TestBtDeviceMain : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each row, even one that failed half-way, so the touch setting cannot leak into
    // the desktop row, which sets nothing itself.
    void cleanup() { qunsetenv("VLO_FORM_FACTOR"); }
    void toolBarButton_data();
    void toolBarButton();
};

void TestBtDeviceMain::toolBarButton_data()
{
    QTest::addColumn<bool>("touch");
    QTest::newRow("touch") << true;
    QTest::newRow("desktop") << false;
}

void TestBtDeviceMain::toolBarButton()
{
    QFETCH(bool, touch);
    if (touch)
        qputenv("VLO_FORM_FACTOR", "touch");
    MainWindowHarness h;
    // Both values are stored before load(), so they are already there when the window starts up
    // and its first state is checked.
    Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("a@b.example"));
    Utils::iniSettings->setValue(QStringLiteral("rms_sl"), QStringList{"Lounge"});
    QVERIFY(h.load());
    QCOMPARE(h.state(), QStringLiteral("Home"));

    QObject* button = h.find(QStringLiteral("bluetoothButton"));
    // One comparison serves both rows: the button must exist on touch and be absent on desktop,
    // where the test then ends.
    QCOMPARE(button != nullptr, touch);
    if (!touch)
        return;
    QMetaObject::invokeMethod(button, "clicked");
    QTRY_VERIFY(h.find(QStringLiteral("btDialog")));
    QObject* dialog = h.find(QStringLiteral("btDialog"));
    // The dialog can be found before it has finished opening, so this second wait is needed ahead
    // of the checks.
    QTRY_VERIFY(dialog->property("opened").toBool());
    // Opening the dialog must by itself make exactly one device call, the start of discovery.
    QCOMPARE(h.device().calls.size(), 1);
    QCOMPARE(h.device().calls.first().first, QStringLiteral("startDeviceDiscovery"));

    QObject* close = h.find(QStringLiteral("btClose"));
    QVERIFY(close);
    QMetaObject::invokeMethod(close, "clicked");
    QTRY_VERIFY(!h.read("btLoader", "active").toBool());
    // A Loader deletes its item with a delay after turning inactive, so the disappearance is
    // awaited separately.
    QTRY_VERIFY(!h.find(QStringLiteral("btDialog")));
    QCOMPARE(h.warnings(), QStringList());
}

int main(int argc, char* argv[])
{
    prepareProcess();
    QGuiApplication app(argc, argv);
    TestBtDeviceMain test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_btdevice_main.moc"
