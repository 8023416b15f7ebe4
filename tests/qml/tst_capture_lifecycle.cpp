// The capture screen in the real main window: made on entering "Capture", gone on leaving,
// and the current item stored on every way out.
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "tests/app/mainwindowharness.h"
#include "tests/qml/capturefixtures.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPointer>
#include <QQuickWindow>
#include <QTest>

namespace {

// Puts settings, catalogue and order file in place before the window loads, then opens the order
// and enters the capture state. False means a step failed or the screen was not created.
bool openCapture(MainWindowHarness& h)
{
    Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("a@b.example"));
    Utils::iniSettings->setValue(QStringLiteral("rms_sl"), QStringLiteral("Hall,Lounge,Kitchen"));
    CaptureFixtures::copyCatalogue(Utils::appDataFolder);
    if (!CaptureFixtures::copyOrder(QString::fromLatin1(CaptureFixtures::orderID)) || !h.load())
        return false;
    if (!h.order()->loadOrder(QString::fromLatin1(CaptureFixtures::orderID), VeskOrder::InProgress,
                              false))
        return false;
    h.setState(QStringLiteral("Capture"));
    return h.find(QStringLiteral("captureScreen")) != nullptr;
}

// A box ticked as a user does; boxes store with the next save.
void tick(MainWindowHarness& h, const char* box)
{
    // Setting the property from code does not emit clicked, so the signal is sent by hand, after
    // the new state is in place for its handler to read. A failed check here leaves only this
    // helper, not the calling test.
    QObject* o = h.find(QString::fromLatin1(box));
    QVERIFY(o);
    o->setProperty("checked", true);
    QMetaObject::invokeMethod(o, "clicked");
}

// Reads the file from disk on each call, so it shows what has been stored and not what the screen
// holds. A missing row or file gives an empty object.
QJsonObject savedData(int row)
{
    const QJsonArray items =
        CaptureFixtures::savedOrder(QString::fromLatin1(CaptureFixtures::orderID))
            .value(QStringLiteral("items"))
            .toArray();
    return items.at(row).toObject().value(QStringLiteral("data")).toObject();
}

}

class TestCaptureLifecycle : public QObject
{
    Q_OBJECT
private slots:
    void leavingAndComingBack();
    void leavingStoresTheItem_data();
    void leavingStoresTheItem();
    void closingStoresTheItem();
};

void TestCaptureLifecycle::leavingAndComingBack()
{
    MainWindowHarness h;
    QVERIFY(openCapture(h));
    // The guarded pointer turns null when the screen is destroyed, which the later check relies
    // on.
    QPointer<QObject> first = h.find(QStringLiteral("captureScreen"));
    QCOMPARE(h.read("titleLabel", "text").toString(), QStringLiteral("Lounge #1"));
    tick(h, "rigidRightBox");
    // Ticking alone stores nothing yet. Without this check, the one after leaving would not prove
    // that leaving did the saving.
    QVERIFY(!savedData(0).contains(QStringLiteral("RigidScribeR")));

    h.setState(QStringLiteral("Home"));
    // No event loop runs inside the test, so pending deferred deletions have to be delivered by
    // hand before the screen can be seen to be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    QCOMPARE(savedData(0).value(QStringLiteral("RigidScribeR")), QJsonValue(true));

    // A second item shown before leaving; coming back shows the room's first item again.
    QObject* screen = nullptr;
    h.setState(QStringLiteral("Capture"));
    screen = h.find(QStringLiteral("captureScreen"));
    QVERIFY(screen);
    QVERIFY(screen != first.data());
    QCOMPARE(h.read("itemList", "currentIndex").toInt(), 0);
    QCOMPARE(h.read("titleLabel", "text").toString(), QStringLiteral("Lounge #1"));
    // The first screen no longer exists, so the tick must have come back from the stored item.
    QVERIFY(h.read("rigidRightBox", "checked").toBool());
    QCOMPARE(h.read("widthField", "text").toString(), QStringLiteral("1900"));
}

void TestCaptureLifecycle::leavingStoresTheItem_data()
{
    QTest::addColumn<QString>("next");
    QTest::newRow("review") << "Review";
    QTest::newRow("customer") << "Customer";
    QTest::newRow("saved orders") << "SavedOrders";
}

// Each row starts with a new window and a fresh copy of the order, so a tick saved by one row
// cannot satisfy the next.
void TestCaptureLifecycle::leavingStoresTheItem()
{
    QFETCH(QString, next);
    MainWindowHarness h;
    QVERIFY(openCapture(h));
    tick(h, "rigidTopBox");
    h.setState(next);
    // The file is read straight after the state change, without processing events, so the save has
    // to happen during the change itself.
    QCOMPARE(savedData(0).value(QStringLiteral("RigidScribeT")), QJsonValue(true));
    // Checks that the loader has let go of the capture screen as well.
    QVERIFY(!h.read("captureLoader", "active").toBool());
}

// Covers the way out that involves no state change: the window is closed while the capture screen
// is still showing.
void TestCaptureLifecycle::closingStoresTheItem()
{
    MainWindowHarness h;
    QVERIFY(openCapture(h));
    tick(h, "rigidBottomBox");
    // The tick must be on disk by the time close() returns, as nothing runs between it and the
    // check.
    h.window()->close();
    QCOMPARE(savedData(0).value(QStringLiteral("RigidScribeB")), QJsonValue(true));
}

// A main of its own lets prepareProcess() run before the application object is constructed.
int main(int argc, char* argv[])
{
    prepareProcess();
    QGuiApplication app(argc, argv);
    TestCaptureLifecycle test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_capture_lifecycle.moc"
