// The main window's first screen and the lasting settings of its states.
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "tests/app/mainwindowharness.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {
// An order file as another device would pass it on.
QByteArray orderFile(const QString& id, const QString& name)
{
    // Both values are put in with one arg() call, so a percent sign in the first is not taken for
    // a placeholder. They are not escaped for JSON: quotes or backslashes in them would break the
    // file. The doubled backslash leaves a JSON line break, which makes the name the first line of
    // the address.
    return QStringLiteral("{\"orderID\":\"%1\",\"custAddr\":\"%2\\n1 High Street\\nTown\","
                          "\"notes\":\"an order file made for the main window tests\"}")
        .arg(id, name)
        .toUtf8();
}
}

// The tests drive the window by setting its state or by emitting signals of its screens, then read
// properties of named objects. Settings and order files are written between making the harness and
// h.load(), since the window chooses its first screen while loading.
class TestMainStates : public QObject
{
    Q_OBJECT
private slots:
    void firstScreen_data();
    void firstScreen();
    void completeStaysDisabledUntilReview();
    void leavingCaptureStoresTheItem_data();
    void leavingCaptureStoresTheItem();
    void leavingReviewStoresTheReview_data();
    void leavingReviewStoresTheReview();
    void screensFollowTheirStates();
    void savedOrdersOpenedBeforeTheScreenIsMade();
    void postingDisablesTheToolBar();
    void sendOrdersOpensTheSavedOrders();
    void registrationCloseEndsTheProgram();
    void bluetoothDialogUnloadsWhenClosed();
    void screensCoverTheHomePage_data();
    void screensCoverTheHomePage();
};

void TestMainStates::firstScreen_data()
{
    QTest::addColumn<QString>("regem");
    QTest::addColumn<bool>("rooms");
    QTest::addColumn<bool>("imp");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("toolBarEnabled");

    // Registration comes before the other conditions: the room list is there, yet the registration
    // screen opens, and it is the one first screen with the tool bar off.
    QTest::newRow("not registered") << "" << true << false << "RegisterState" << false;
    QTest::newRow("no room list") << "a@b.example" << false << false << "SettingStateVLO" << true;
    QTest::newRow("registered and set up") << "a@b.example" << true << false << "Home" << true;
    // The import at start-up opens the imported order on the customer screen.
    QTest::newRow("file to import") << "a@b.example" << true << true << "Customer" << true;
}

void TestMainStates::firstScreen()
{
    QFETCH(QString, regem);
    QFETCH(bool, rooms);
    QFETCH(bool, imp);
    QFETCH(QString, expected);
    QFETCH(bool, toolBarEnabled);

    MainWindowHarness h;
    if (!regem.isEmpty())
        Utils::settings->setValue(QStringLiteral("regem_s"), regem);
    if (rooms)
        Utils::iniSettings->setValue(QStringLiteral("rms_sl"), QStringList{"Lounge", "Kitchen"});
    // The file lies outside the orders folder and has a name unlike its order ID, so finding the
    // order by its ID later shows that the import filed it.
    const QString importFile = qEnvironmentVariable("VLO_TEST_ROOT") + QStringLiteral("/in/x.vlo");
    // The file must exist before load(), because the import runs during start-up.
    if (imp) {
        QVERIFY(TestSupport::writeFile(importFile, orderFile("IMP-START-1", "Ann Smith")));
        Utils::settings->setValue(QStringLiteral("imp"), importFile);
    }
    QVERIFY(h.load());
    // No waiting here: the first state, and the import with it, must be settled when load()
    // returns.
    QCOMPARE(h.state(), expected);
    QCOMPARE(h.read("toolBar", "enabled").toBool(), toolBarEnabled);

    if (imp) {
        QVERIFY(QFile::exists(Utils::ordersFolder + QStringLiteral("IMP-START-1")));
    }
}

// Follows the flag along one path: allowed at Home, cleared by Capture, still cleared on Customer,
// set by Review, kept on Customer, and cleared again by a trade change. Going to Customer alone
// never alters it.
void TestMainStates::completeStaysDisabledUntilReview()
{
    MainWindowHarness h;
    Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("a@b.example"));
    Utils::iniSettings->setValue(QStringLiteral("rms_sl"), QStringList{"Lounge"});
    QVERIFY(h.load());

    // Which buttons the order allows is the order's business; the state's part is its own flag.
    QVERIFY(h.read("mainPage", "completeAllowed").toBool());
    h.setState(QStringLiteral("Capture"));
    QVERIFY(!h.read("mainPage", "completeAllowed").toBool());
    QVERIFY(!h.read("completeButton", "enabled").toBool());
    h.setState(QStringLiteral("Customer"));
    QVERIFY(!h.read("mainPage", "completeAllowed").toBool());
    QVERIFY(!h.read("completeButton", "enabled").toBool());
    // After Review only the flag is checked. With no order loaded here, the button itself may stay
    // disabled for the order's own reasons.
    h.setState(QStringLiteral("Review"));
    QVERIFY(h.read("mainPage", "completeAllowed").toBool());
    h.setState(QStringLiteral("Customer"));
    QVERIFY(h.read("mainPage", "completeAllowed").toBool());

    // The customer screen's trade change asks for another review.
    QObject* customer =
        h.find(QStringLiteral("customerLoader"))->property("item").value<QObject*>();
    QVERIFY(customer);
    // Invoking a signal by name emits it. The handler runs in the same thread before the call
    // returns, so the next line can check the result at once.
    QMetaObject::invokeMethod(customer, "tradeChanged");
    QVERIFY(!h.read("mainPage", "completeAllowed").toBool());
}

void TestMainStates::leavingCaptureStoresTheItem_data()
{
    QTest::addColumn<QString>("next");
    QTest::newRow("review") << "Review";
    QTest::newRow("customer") << "Customer";
    QTest::newRow("home") << "Home";
}

void TestMainStates::leavingCaptureStoresTheItem()
{
    QFETCH(QString, next);
    MainWindowHarness h;
    h.stub(QStringLiteral(":/qml/CaptureVlo.qml"), MainWindowHarness::stubFile("CaptureVlo.qml"));
    Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("a@b.example"));
    Utils::iniSettings->setValue(QStringLiteral("rms_sl"), QStringList{"Lounge"});
    QVERIFY(h.load());

    // The loader outlives its item, so this pointer stays good after the state change; a pointer
    // to the item would not.
    QObject* loader = h.find(QStringLiteral("captureLoader"));
    h.setState(QStringLiteral("Capture"));
    QVERIFY(loader->property("item").value<QObject*>());
    // Calls made on the way in must not count towards the single save expected on the way out.
    recordedCalls().clear();
    h.setState(next);
    // Exactly one: none would lose the item, and two would mean that two handlers both store it on
    // leaving.
    QCOMPARE(recordedCalls().count(QStringLiteral("saveBlindData")), 1);
    // Made afresh on every visit.
    QVERIFY(!loader->property("active").toBool());
    // An unloaded item is deleted by a posted event. Delivering those events now removes it before
    // the search, which could otherwise still find the old screen.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!h.find(QStringLiteral("captureStub")));
}

// One row for each way out of the review screen, as each target state has to unload it and store
// the review.
void TestMainStates::leavingReviewStoresTheReview_data()
{
    QTest::addColumn<QString>("next");
    QTest::newRow("complete") << "Complete";
    QTest::newRow("capture") << "Capture";
    QTest::newRow("customer") << "Customer";
    QTest::newRow("home") << "Home";
    QTest::newRow("saved orders") << "SavedOrders";
}

void TestMainStates::leavingReviewStoresTheReview()
{
    QFETCH(QString, next);
    MainWindowHarness h;
    Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("a@b.example"));
    Utils::settings->setValue(QStringLiteral("showPrices_b"), true);
    Utils::iniSettings->setValue(QStringLiteral("rms_sl"), QStringList{"Lounge"});
    const QString id = QStringLiteral("260101-MST-1");
    // A single item at 1000.00 keeps the sum easy to follow. The file is written before the window
    // loads and then opened by its ID.
    QVERIFY(TestSupport::writeFile(
        Utils::ordersFolder + id,
        QStringLiteral("{\"orderID\":\"%1\",\"items\":[{\"room\":\"Lounge\",\"width\":900,"
                       "\"drop\":1200,\"item_price\":\"1000.00\"}]}")
            .arg(id)
            .toUtf8()));
    QVERIFY(h.load());
    QVERIFY(h.order()->loadOrder(id, VeskOrder::InProgress, false));

    h.setState(QStringLiteral("Review"));
    QObject* review = h.find(QStringLiteral("reviewLoader"))->property("item").value<QObject*>();
    QVERIFY(review);
    QObject* deposit = review->findChild<QObject*>(QStringLiteral("depositField"));
    QVERIFY(deposit);
    deposit->setProperty("text", QStringLiteral("100"));
    // Setting the text from code does not count as the end of an edit, so the signal that a user's
    // Enter or loss of focus would give is sent by hand.
    QMetaObject::invokeMethod(deposit, "editingFinished");
    h.setState(next);
    // The screen is gone at this point, so what the checks below find must have been stored on the
    // way out.
    QVERIFY(!h.read("reviewLoader", "active").toBool());

    // Read back from disk, not from the order in memory. The typed 100 is stored as 100.00, and
    // the final price is 1000.00 - 100.00 = 900.00.
    const QVariantMap file = TestSupport::readJson(Utils::ordersFolder + id);
    QCOMPARE(file.value(QStringLiteral("deposit")).toString(), QStringLiteral("100.00"));
    // The capture screen prices its items afresh from the catalogue (none here) when it opens.
    if (next != QLatin1String("Capture"))
        QCOMPARE(file.value(QStringLiteral("finalPrice")).toString(), QStringLiteral("900.00"));
    // The quote box opened checked (unconfirmed, no deposit yet) and stays so.
    QVERIFY(file.contains(QStringLiteral("date")));
    QCOMPARE(file.value(QStringLiteral("confirm")).toBool(), false);
}

// Walks one window through several states in a row, because whether a screen is kept, hidden or
// unloaded depends on the states before. The order of the steps therefore matters.
void TestMainStates::screensFollowTheirStates()
{
    MainWindowHarness h;
    Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("a@b.example"));
    Utils::iniSettings->setValue(QStringLiteral("rms_sl"), QStringList{"Lounge"});
    QVERIFY(h.load());

    // The saved-orders screen is made at start and only shown or hidden.
    QVERIFY(h.find("savedLoader")->property("item").value<QObject*>());
    QVERIFY(!h.read("savedLoader", "visible").toBool());

    h.setState(QStringLiteral("Customer"));
    QVERIFY(h.read("customerLoader", "visible").toBool());
    h.setState(QStringLiteral("Review"));
    QVERIFY(h.read("reviewLoader", "active").toBool());
    h.setState(QStringLiteral("Complete"));
    QVERIFY(!h.read("reviewLoader", "active").toBool());
    QObject* complete = h.find("completeLoader")->property("item").value<QObject*>();
    QVERIFY(complete);
    // The signal alone must move the window on to the saved orders; the test does not set that
    // state itself.
    QMetaObject::invokeMethod(complete, "sendOrdersSig");
    QCOMPARE(h.state(), QStringLiteral("SavedOrders"));
    QVERIFY(!h.read("completeLoader", "active").toBool());
    QVERIFY(h.read("savedLoader", "visible").toBool());
    QVERIFY(!h.read("homePage", "visible").toBool());
    // SavedOrders hands postNow to the screen and clears it.
    QVERIFY(!h.read("applicationWindow", "postNow").toBool());
    // The customer screen stays made once made.
    QVERIFY(h.find("customerLoader")->property("item").value<QObject*>());

    h.setState(QStringLiteral("SettingStateVLO"));
    QVERIFY(h.read("settingsLoader", "active").toBool());
    // The settings screen is left through its own accepted signal, so the home button is off
    // meanwhile, while the settings button stays on and shows as selected.
    QVERIFY(!h.read("homeButton", "enabled").toBool());
    QVERIFY(h.read("settingsButton", "enabled").toBool());
    QVERIFY(h.read("settingsButton", "selected").toBool());
    QObject* settings = h.find("settingsLoader")->property("item").value<QObject*>();
    QMetaObject::invokeMethod(settings, "accepted");
    QCOMPARE(h.state(), QStringLiteral("Home"));
    QVERIFY(!h.read("settingsLoader", "active").toBool());
    QVERIFY(h.read("homeButton", "selected").toBool());
}

// The saved-orders screen is made after the first frame; opened before that, it is made at once
// and refreshed as it shows.
void TestMainStates::savedOrdersOpenedBeforeTheScreenIsMade()
{
    MainWindowHarness h;
    Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("a@b.example"));
    Utils::iniSettings->setValue(QStringLiteral("rms_sl"), QStringList{"Lounge"});
    QVERIFY(h.load());
    QObject* loader = h.find(QStringLiteral("savedLoader"));
    QVERIFY(loader);
    // Unloads the screen to bring back the moment before it is first made, which has already
    // passed when load() returns.
    loader->setProperty("active", false);
    QVERIFY(!loader->property("item").value<QObject*>());

    h.setState(QStringLiteral("SavedOrders"));
    // Read again after the state change, since the loader has made a new item. There is no wait,
    // as the screen has to be there at once.
    QObject* saved = loader->property("item").value<QObject*>();
    QVERIFY(saved);
    QVERIFY(saved->property("visible").toBool());
    QVERIFY(!saved->property("today").toString().isEmpty());
    // Together with the date being filled in, this shows that the refresh has been done and not
    // merely asked for.
    QVERIFY(!saved->property("refreshPending").toBool());
}

void TestMainStates::postingDisablesTheToolBar()
{
    MainWindowHarness h;
    Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("a@b.example"));
    Utils::iniSettings->setValue(QStringLiteral("rms_sl"), QStringList{"Lounge"});
    QVERIFY(h.load());
    QObject* saved = h.find("savedLoader")->property("item").value<QObject*>();
    QVERIFY(saved);
    // Stands for the start of a real posting: only the signals are sent, so no order leaves the
    // machine. The button must be off from posting until endPosting.
    QMetaObject::invokeMethod(saved, "posting");
    QVERIFY(!h.read("settingsButton", "enabled").toBool());
    QMetaObject::invokeMethod(saved, "endPosting");
    QVERIFY(h.read("settingsButton", "enabled").toBool());
}

void TestMainStates::sendOrdersOpensTheSavedOrders()
{
    MainWindowHarness h;
    Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("a@b.example"));
    Utils::iniSettings->setValue(QStringLiteral("rms_sl"), QStringList{"Lounge"});
    QVERIFY(h.load());
    h.setState(QStringLiteral("Complete"));
    QVERIFY(h.read("completeLoader", "active").toBool());
    // Calls the window's function directly, where screensFollowTheirStates() goes through the
    // signal of the complete screen. Both must end in the same state with postNow cleared.
    h.callMain("sendOrders");
    QCOMPARE(h.state(), QStringLiteral("SavedOrders"));
    QVERIFY(!h.read("completeLoader", "active").toBool());
    QVERIFY(!h.read("applicationWindow", "postNow").toBool());
    QVERIFY(h.read("homeButton", "selected").toBool());
}

void TestMainStates::registrationCloseEndsTheProgram()
{
    MainWindowHarness h;
    // Loaded with no settings at all, so the missing registration brings up the registration
    // screen.
    QVERIFY(h.load());
    QCOMPARE(h.state(), QStringLiteral("RegisterState"));
    QObject* screen = h.find("registerLoader")->property("item").value<QObject*>();
    QVERIFY(screen);
    QMetaObject::invokeMethod(screen, "exitapp");
    QVERIFY(h.read("applicationWindow", "closeApp").toBool());
    // The quit is recorded instead of carried out; otherwise the test program itself would end
    // here.
    QVERIFY(recordedCalls().contains(QStringLiteral("quit")));
}

void TestMainStates::bluetoothDialogUnloadsWhenClosed()
{
    qputenv("VLO_FORM_FACTOR", "touch");
    MainWindowHarness h;
    Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("a@b.example"));
    Utils::iniSettings->setValue(QStringLiteral("rms_sl"), QStringList{"Lounge"});
    // The result is kept so that the variable is cleared before QVERIFY can leave the function.
    // This class has no init() to clear it for the next test.
    const bool loaded = h.load();
    qunsetenv("VLO_FORM_FACTOR");
    QVERIFY(loaded);
    QObject* button = h.find(QStringLiteral("bluetoothButton"));
    QVERIFY(button);
    QMetaObject::invokeMethod(button, "clicked");
    QObject* dialog = h.find("btLoader")->property("item").value<QObject*>();
    QVERIFY(dialog);
    // Opening and closing may be animated, so both are waited for. The loader may drop the dialog
    // only once it has closed.
    QTRY_VERIFY(dialog->property("opened").toBool());
    QMetaObject::invokeMethod(dialog, "close");
    QTRY_VERIFY(!h.read("btLoader", "active").toBool());

    // The settings screen leaves the measuring device alone.
    h.setState(QStringLiteral("SettingStateVLO"));
    QVERIFY(!button->property("enabled").toBool());
}

void TestMainStates::screensCoverTheHomePage_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("registered");

    QTest::newRow("customer") << "Customer" << true;
    QTest::newRow("capture") << "Capture" << true;
    QTest::newRow("review") << "Review" << true;
    QTest::newRow("complete") << "Complete" << true;
    QTest::newRow("saved orders") << "SavedOrders" << true;
    // Without a registration the window starts in this very state, so the Home checks are skipped
    // and the tool bar is expected to be off.
    QTest::newRow("registration, after logging out") << "RegisterState" << false;
    QTest::newRow("settings") << "SettingStateVLO" << true;
}

// The home page stays beneath the other screens; while one is shown, neither a click on the
// place of "New Order" nor a key for it when it had the focus may reach it.
void TestMainStates::screensCoverTheHomePage()
{
    QFETCH(QString, state);
    QFETCH(bool, registered);

    MainWindowHarness h;
    if (registered)
        Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("a@b.example"));
    Utils::iniSettings->setValue(QStringLiteral("rms_sl"), QStringList{"Lounge"});
    QVERIFY(h.load());
    QVERIFY(QTest::qWaitForWindowExposed(h.window()));
    auto* newOrder = qobject_cast<QQuickItem*>(h.find(QStringLiteral("newOrderButton")));
    QVERIFY(newOrder);
    // The signal is named as text because the test knows the button only as a QQuickItem, which
    // has no clicked signal of its own.
    QSignalSpy clicked(newOrder, SIGNAL(clicked()));
    if (registered) {
        QCOMPARE(h.state(), QStringLiteral("Home"));
        // The hardest case for the keys: the button has the focus before the other screen comes
        // up, so Space and Return would go to it if it kept the focus.
        newOrder->forceActiveFocus();
        QVERIFY(newOrder->hasActiveFocus());
    }
    h.setState(state);
    QCOMPARE(h.state(), state);
    const bool toolBar = h.read("toolBar", "enabled").toBool();
    QCOMPARE(toolBar, registered);

    // Rendering a frame runs the pending layout work, so the place is current.
    h.window()->grabWindow();
    // The middle of the button in scene coordinates, which are also the window coordinates that
    // mouseClick expects.
    const QPoint place =
        newOrder->mapToScene(QPointF(newOrder->width() / 2, newOrder->height() / 2)).toPoint();
    QTest::mouseClick(h.window(), Qt::LeftButton, Qt::NoModifier, place);
    QTest::keyClick(h.window(), Qt::Key_Space);
    QTest::keyClick(h.window(), Qt::Key_Return);
    // Lets queued reactions to the click and the keys run first, so that the checks below do not
    // pass merely by being early.
    h.settle();

    QCOMPARE(clicked.count(), 0);
    // An empty ID means that no order was begun, even by a route that does not emit the button's
    // signal.
    QCOMPARE(h.order()->orderID(), QString());
    QCOMPARE(h.state(), state);
    QCOMPARE(h.read("toolBar", "enabled").toBool(), toolBar);
}

int main(int argc, char* argv[])
{
    prepareProcess();
    QGuiApplication app(argc, argv);
    TestMainStates test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainstates.moc"
