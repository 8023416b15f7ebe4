// The periodic update check of the main window: how often it runs, when it is held back,
// when it shows the update notice, and what it refreshes.
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "tests/app/mainwindowharness.h"

#include <QGuiApplication>
#include <QQmlProperty>
#include <QTest>

namespace {
// With both values stored the window opens on Home; without the room list it opens on the settings
// screen. Call this after the harness is made, since its constructor clears the stores, and before
// load().
void seedRegistered()
{
    Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("a@b.example"));
    Utils::iniSettings->setValue(QStringLiteral("rms_sl"), QStringList{"Lounge"});
}

// What a single check records, in this order.
const QStringList kOneCheck{QStringLiteral("checkFor_cfgUpdates"), QStringLiteral("syncSettings")};

// Leaves Home and comes back, then waits for the sync timer to stop, so the caller can tell at
// once whether a check ran. A timeout here returns from this helper only, and the calling test
// carries on.
void reenterHome(MainWindowHarness& h)
{
    h.setState(QStringLiteral("Customer"));
    h.setState(QStringLiteral("Home"));
    QTRY_VERIFY(!h.read("syncTimer", "running").toBool());
}
}

class TestCheckNotify : public QObject
{
    Q_OBJECT
private slots:
    void oneCheckInFiveMinutes();
    void clearedStampChecksAtOnce();
    void noCheckWhileSending();
    void settingsScreenChecksToo();
    void notice_data();
    void notice();
    void refreshesLeadTimeAndShowsSyncResultAsText();
};

void TestCheckNotify::oneCheckInFiveMinutes()
{
    MainWindowHarness h;
    seedRegistered();
    QVERIFY(h.load());
    QCOMPARE(h.state(), QStringLiteral("Home"));
    QTRY_COMPARE(recordedCalls(), kOneCheck);
    QVERIFY(h.read("applicationWindow", "prevSync").toInt() > 0);
    QVERIFY(!h.read("applicationWindow", "insync").toBool());
    // The stamp is fresh, so this second visit must add nothing and the list stays at two calls.
    reenterHome(h);
    QCOMPARE(recordedCalls(), kOneCheck);
}

void TestCheckNotify::clearedStampChecksAtOnce()
{
    MainWindowHarness h;
    seedRegistered();
    QVERIFY(h.load());
    QTRY_COMPARE(recordedCalls(), kOneCheck);
    // A stamp of 0 makes the check due whatever the time is.
    h.find("applicationWindow")->setProperty("prevSync", 0);
    reenterHome(h);
    QCOMPARE(recordedCalls(), kOneCheck + kOneCheck);
    // A stamp more than five minutes old is due as well.
    QObject* window = h.find("applicationWindow");
    window->setProperty("prevSync", window->property("prevSync").toInt() - 5);
    reenterHome(h);
    // Three checks by now with two calls each: 2 + 2 + 2 = 6.
    QCOMPARE(recordedCalls().size(), 6);
}

void TestCheckNotify::noCheckWhileSending()
{
    MainWindowHarness h;
    seedRegistered();
    QVERIFY(h.load());
    QTRY_COMPARE(recordedCalls(), kOneCheck);
    // Emptied so that any call made while sending shows up in the check below.
    recordedCalls().clear();
    QObject* saved = h.find("savedLoader")->property("item").value<QObject*>();
    QVERIFY(saved);
    QMetaObject::invokeMethod(saved, "posting");
    // The check is made due, so that sending is the only thing left to hold it back.
    h.find("applicationWindow")->setProperty("prevSync", 0);
    reenterHome(h);
    QVERIFY(recordedCalls().isEmpty());
    QMetaObject::invokeMethod(saved, "endPosting");
    // The stamp is not reset again here: a check that was held back must leave it at 0, so this
    // visit is still due.
    reenterHome(h);
    QCOMPARE(recordedCalls(), kOneCheck);
}

void TestCheckNotify::settingsScreenChecksToo()
{
    MainWindowHarness h;
    // The room list is left out on purpose, which makes the window open on the settings screen.
    Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("a@b.example"));
    QVERIFY(h.load());
    QCOMPARE(h.state(), QStringLiteral("SettingStateVLO"));
    QTRY_COMPARE(recordedCalls(), kOneCheck);
}

void TestCheckNotify::notice_data()
{
    // QVariant columns let a row hold a number, a text or nothing at all.
    QTest::addColumn<QVariant>("notifyid");
    QTest::addColumn<QVariant>("prevnotifyid");
    QTest::addColumn<QVariant>("currver");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("mustUpdate");

    // An invalid value is not stored by notice(), so the key is absent for that row.
    const QVariant none;
    QTest::newRow("new notice, current version")
        << QVariant(8) << QVariant(7) << QVariant(10707) << true << false;
    QTest::newRow("same notice") << QVariant(7) << QVariant(7) << QVariant(10707) << false << false;
    // The store may hold either type, so 7 and "7" must count as the same notice.
    QTest::newRow("same notice, number and text")
        << QVariant(7) << QVariant("7") << QVariant("10700") << false << false;
    QTest::newRow("no notices at all") << none << none << none << false << false;
    QTest::newRow("first notice") << QVariant("n1") << none << none << true << false;
    // The ids are equal, 7 and 7, so only the higher version number can bring the notice up. It is
    // text here, and must still compare as a number.
    QTest::newRow("newer version as text")
        << QVariant(7) << QVariant(7) << QVariant("10800") << true << true;
}

void TestCheckNotify::notice()
{
    QFETCH(QVariant, notifyid);
    QFETCH(QVariant, prevnotifyid);
    QFETCH(QVariant, currver);
    QFETCH(bool, shown);
    QFETCH(bool, mustUpdate);

    MainWindowHarness h;
    seedRegistered();
    if (notifyid.isValid())
        Utils::settings->setValue(QStringLiteral("notifyid"), notifyid);
    if (prevnotifyid.isValid())
        Utils::settings->setValue(QStringLiteral("prevnotifyid"), prevnotifyid);
    if (currver.isValid())
        Utils::settings->setValue(QStringLiteral("currver"), currver);
    Utils::settings->sync();
    QVERIFY(h.load());
    QTRY_COMPARE(recordedCalls(), kOneCheck);
    QObject* loader = h.find(QStringLiteral("compLoader"));
    QObject* notice = loader->property("item").value<QObject*>();
    // The loader has no item while no notice is shown.
    QCOMPARE(notice != nullptr, shown);
    if (!shown)
        return;

    // Dismissing it through its close glyph remembers the notice and empties the loader; while
    // a newer version must be installed it stays.
    QObject* close = notice->findChild<QObject*>(QStringLiteral("noticeClose"));
    QVERIFY(close);
    if (mustUpdate) {
        QVERIFY(QMetaObject::invokeMethod(close, "clicked"));
        // A fixed wait, because the absence of a change cannot be polled for.
        QTest::qWait(50);
        QCOMPARE(loader->property("item").value<QObject*>(), notice);
        QCOMPARE(Utils::settings->value(QStringLiteral("prevnotifyid")).toString(),
                 prevnotifyid.toString());
        // Lifts the block, so the click below closes this notice too and both kinds of row end in
        // the same checks.
        Utils::settings->setValue(QStringLiteral("mustupdate_b"), false);
    }
    QVERIFY(QMetaObject::invokeMethod(close, "clicked"));
    QTRY_VERIFY(!loader->property("item").value<QObject*>());
    // For the first row the remembered id goes from 7 to 8. Both sides are compared as text
    // because the rows mix numbers and strings.
    QCOMPARE(Utils::settings->value(QStringLiteral("prevnotifyid")).toString(),
             notifyid.toString());
}

void TestCheckNotify::refreshesLeadTimeAndShowsSyncResultAsText()
{
    MainWindowHarness h;
    seedRegistered();
    // Set after the constructor, which clears it, and before load(), whose first check emits it.
    RecordingDCloudComms::scriptedSyncResult = QStringLiteral("<b>Network</b> down");
    QVERIFY(h.load());
    QTRY_COMPARE(recordedCalls(), kOneCheck);
    // No lead time is stored yet, so the line is empty.
    QCOMPARE(h.read("leadTimeLine", "text").toString(), QString());

    // The check brings a new lead time; stored as text, it still counts as a number.
    Utils::settings->setValue(QStringLiteral("lead_time_i"), QStringLiteral("5"));
    Utils::settings->setValue(QStringLiteral("leadtime1_s"), QStringLiteral("Lead time:"));
    h.find("applicationWindow")->setProperty("prevSync", 0);
    reenterHome(h);
    QCOMPARE(h.read("applicationWindow", "lead_time").toInt(), 5);
    // The stored text "5" has to come out as the range 5 to 7, behind the stored label.
    QCOMPARE(h.read("leadTimeLine", "text").toString(),
             QStringLiteral("Lead time: 5 to 7  working days."));

    QObject* warning = h.find(QStringLiteral("syncWarning"));
    // The sync result is not empty, so the warning is active; its tags must appear as typed.
    QVERIFY(warning->property("enabled").toBool());
    QObject* tipText = h.find(QStringLiteral("syncTipText"));
    QVERIFY(tipText);
    QCOMPARE(tipText->property("text").toString(), QStringLiteral("<b>Network</b> down"));
    QCOMPARE(tipText->property("textFormat").toInt(), 0); // Text.PlainText
}

int main(int argc, char* argv[])
{
    // Has to run before QGuiApplication is constructed, as QtWebView requires, which is why main()
    // is written by hand.
    prepareProcess();
    QGuiApplication app(argc, argv);
    TestCheckNotify test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_checknotify.moc"
