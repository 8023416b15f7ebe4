// The window's geometry on desktops: restored at start, stored on close, and the order saved
// last (after the capture screen stored its item).
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "tests/app/mainwindowharness.h"
#include "tests/support/testsupport.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

namespace {
// Asks the primary screen, so it can only run once the QGuiApplication exists. Seeds and expected
// values both come from here, which keeps the rows independent of the size of the test screen.
QSize available()
{
    return QGuiApplication::primaryScreen()->availableGeometry().size();
}

// Called after the harness is made and before h.load(), because the window reads its geometry
// while it loads. The registration and the room list let it open on the home page instead of the
// registration or settings screen.
void seed(const QVariantMap& values)
{
    Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("a@b.example"));
    Utils::iniSettings->setValue(QStringLiteral("rms_sl"), QStringList{"Lounge"});
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        Utils::settings->setValue(it.key(), it.value());
    Utils::settings->sync();
}

// Stores the current desktop size along with the geometry, so the saved desktop matches and the
// position counts. m is a QWindow::Visibility number: 0 hidden, 2 windowed, 3 minimised, 4
// maximised.
QVariantMap storedDesktop(int x, int y, int w, int h, int m)
{
    return {{"pos/dw", available().width()},
            {"pos/dh", available().height()},
            {"pos/x", x},
            {"pos/y", y},
            {"pos/w", w},
            {"pos/h", h},
            {"pos/m", m}};
}

// A missing key reads as 0, so the tests compare against values other than 0.
int stored(const char* key)
{
    return Utils::settings->value(QString::fromLatin1(key)).toInt();
}
}

class TestGeometry : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test and each data row, so a touch setting left by a test that failed early
    // does not reach the next one.
    void init() { qunsetenv("VLO_FORM_FACTOR"); }
    void restore_data();
    void restore();
    void closeWindowedStoresEverything();
    void closeMaximisedKeepsWindowedGeometry();
    void closeInCaptureStoresTheItemFirst();
    void touchLeavesGeometryAlone();
};

void TestGeometry::restore_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<int>("visibility");

    const QSize a = available();
    // The default place: 1024 x 600 in the middle. On a desktop narrower than that x is negative,
    // for example (800 - 1024) / 2 = -112.
    const QRect centred((a.width() - 1024) / 2, (a.height() - 600) / 2, 1024, 600);
    QTest::newRow("nothing stored") << QVariantMap() << centred << int(QWindow::Windowed);
    QTest::newRow("no desktop width")
        << QVariantMap{{"pos/x", 10}, {"pos/dh", a.height()}} << centred << int(QWindow::Windowed);
    // The saved place would fit, but it belongs to a desktop 1000 pixels wider, so it is dropped
    // for the default.
    QVariantMap larger = storedDesktop(30, 40, 700, 500, 2);
    larger["pos/dw"] = a.width() + 1000;
    QTest::newRow("larger monitor") << larger << centred << int(QWindow::Windowed);
    QTest::newRow("x off the desktop")
        << storedDesktop(a.width() + 5, 40, 700, 500, 2) << centred << int(QWindow::Windowed);
    // A window saved as minimised or hidden keeps its place but comes back as a normal window, or
    // the user would not see it.
    QTest::newRow("minimised") << storedDesktop(30, 40, 700, 500, 3) << QRect(30, 40, 700, 500)
                               << int(QWindow::Windowed);
    QTest::newRow("hidden") << storedDesktop(30, 40, 700, 500, 0) << QRect(30, 40, 700, 500)
                            << int(QWindow::Windowed);
    // Settings may hand numbers back as text; each value, pos/m included, must still be
    // understood.
    QVariantMap asText = storedDesktop(30, 40, 700, 500, 2);
    for (auto it = asText.begin(); it != asText.end(); ++it)
        it.value() = it.value().toString();
    QTest::newRow("stored as text") << asText << QRect(30, 40, 700, 500) << int(QWindow::Windowed);
}

void TestGeometry::restore()
{
    QFETCH(QVariantMap, values);
    QFETCH(QRect, expected);
    QFETCH(int, visibility);
    MainWindowHarness h;
    seed(values);
    QVERIFY(h.load());
    const QRect got = h.window()->geometry();
    QCOMPARE(got.size(), expected.size());
    // The test screen is smaller than 1024 x 600, and the platform nudges a window that
    // overhangs it by its frame; a few pixels off centre is still centred.
    QVERIFY2(qAbs(got.x() - expected.x()) <= 8 && qAbs(got.y() - expected.y()) <= 8,
             qPrintable(QStringLiteral("at %1,%2").arg(got.x()).arg(got.y())));
    QCOMPARE(int(h.window()->visibility()), visibility);
}

void TestGeometry::closeWindowedStoresEverything()
{
    MainWindowHarness h;
    seed(storedDesktop(30, 40, 700, 500, 2));
    QVERIFY(h.load());
    // All four numbers differ from the seeded ones, so values left over from the seed cannot pass.
    h.window()->setGeometry(60, 70, 800, 520);
    QVERIFY(h.window()->close());
    QCOMPARE(stored("pos/m"), int(QWindow::Windowed));
    QCOMPARE(QRect(stored("pos/x"), stored("pos/y"), stored("pos/w"), stored("pos/h")),
             QRect(60, 70, 800, 520));
    QCOMPARE(QSize(stored("pos/dw"), stored("pos/dh")), available());
    QVERIFY(recordedCalls().endsWith(QStringLiteral("quit")));
}

void TestGeometry::closeMaximisedKeepsWindowedGeometry()
{
    MainWindowHarness h;
    seed(storedDesktop(30, 40, 700, 500, 4));
    QVERIFY(h.load());
    // The window system may maximise the window later, so this waits before closing.
    QTRY_COMPARE(h.window()->visibility(), QWindow::Maximized);
    QVERIFY(h.window()->close());
    QCOMPARE(stored("pos/m"), int(QWindow::Maximized));
    // The windowed rectangle from the seed must survive, not the maximised one, so the window has
    // a size to return to.
    QCOMPARE(QRect(stored("pos/x"), stored("pos/y"), stored("pos/w"), stored("pos/h")),
             QRect(30, 40, 700, 500));
}

void TestGeometry::closeInCaptureStoresTheItemFirst()
{
    MainWindowHarness h;
    h.stub(QStringLiteral(":/qml/CaptureVlo.qml"), MainWindowHarness::stubFile("CaptureVlo.qml"));
    seed({});
    QVERIFY(h.load());
    h.order()->newOrder();
    const QString file = Utils::ordersFolder + h.order()->orderID();
    h.setState(QStringLiteral("Capture"));
    // Drops calls made while loading and entering the screen; the exact list below then covers the
    // close alone.
    recordedCalls().clear();
    QVERIFY(h.window()->close());
    QCOMPARE(recordedCalls(), (QStringList{"saveBlindData", "quit"}));
    // The window's save comes after the capture store, so the file holds what it stored.
    QVERIFY(TestSupport::readFile(file).contains("stored by the capture screen"));
}

void TestGeometry::touchLeavesGeometryAlone()
{
    qputenv("VLO_FORM_FACTOR", "touch");
    MainWindowHarness h;
    seed(storedDesktop(30, 40, 700, 500, 2));
    QVERIFY(h.load());
    // The form factor has been read by the time load() returns, so the variable can go before the
    // checks.
    qunsetenv("VLO_FORM_FACTOR");
    QCOMPARE(h.window()->size(), QSize(1024, 600));
    h.window()->setGeometry(5, 6, 900, 500);
    QVERIFY(h.window()->close());
    // Still the seeded values, not the 5 and 900 set just before the close.
    QCOMPARE(stored("pos/x"), 30);
    QCOMPARE(stored("pos/w"), 700);
}

int main(int argc, char* argv[])
{
    prepareProcess();
    QGuiApplication app(argc, argv);
    TestGeometry test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_geometry.moc"
