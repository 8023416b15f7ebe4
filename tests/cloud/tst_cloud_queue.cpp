/*
 * Checks how numbered cloud actions are queued, run, stopped and reported. The first tests drive a
 * bare ActionQueue, with lambdas as its connectivity check, offline report and runner. The later
 * ones use CloudComms with its network actions overridden, so that each run leaves a list of calls
 * to compare. Codes go in first and loop() then hands them to the runner one by one, while a local
 * page server, or a closed port, settles whether the cloud object sees itself as online.
 * usePages() therefore has to run before the object is built.
 */
#include "cloud/actionqueue.h"
#include "cloud/cloudcomms.h"
#include "foundation/appsettings.h"
#include "foundation/comboboxmodel.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "tests/cloud/cloudtest.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <thread>

using CloudTest::Deployment;

namespace {
// The queue's actions scripted: each records its call, the package check answers from a table.
class ScriptedCloud : public CloudComms
{
public:
    using CloudComms::CloudComms;
    // Filled by all the overrides in the order they run, so one comparison covers both which
    // actions ran and their sequence.
    QStringList calls;
    // A package without an entry answers 0 with the no-new-data text. In the tables below, 1
    // stands for new data and -1 for a failure.
    QMap<QString, QPair<int, QString>> packages;
    bool registerResult = true;
    QString registerText;
    // Called from inside getTransfers(), while the queue is still busy with that action, so a test
    // can act in the middle of a run.
    std::function<void()> duringTransfers;

    QList<int> pending() { return m_queue.pending(); }
    // Adds a code without starting a run, so that several can wait before loop() is called.
    // queueAction() also runs the queue, as stopPosting() shows.
    void enqueueOnly(int code) { m_queue.enqueue(code); }
    // Separate from the queue's own stop request below: the queue drops its flag once the loop has
    // handled it, while this one stays set until posting is started again.
    bool postingStopped() const { return m_stop; }
    bool queueStopRequested() const { return m_queue.stopRequested(); }
    // Plants a text, so that a test can tell a call that clears the message from one that leaves
    // it alone.
    void setLastMessage(const QString& text) { m_lastMessage = text; }

protected:
    // Sets the message as well as the result, because the data check builds its report from both.
    int checkForNewZip(const QString& package) override
    {
        calls.append(package);
        const auto answer =
            packages.value(package, {0, QStringLiteral("No new data is available")});
        m_lastMessage = answer.second;
        return answer.first;
    }
    bool registerUser() override
    {
        calls.append(QStringLiteral("registerUser"));
        m_lastMessage = registerText;
        return registerResult;
    }
    void getTransfers() override
    {
        calls.append(QStringLiteral("getTransfers"));
        if (duringTransfers)
            duringTransfers();
    }
    int mgPost() override
    {
        calls.append(QStringLiteral("mgPost"));
        return 1;
    }
};
}

class TestCloudQueue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    // The queue through its seam.
    void queue_data();
    void queue();
    void nestedLoop();
    void heldLock();

    // The cloud services' use of it.
    void actions_data();
    void actions();
    void stopPosting();
    void checkForData_data();
    void checkForData();
    void entryPoints_data();
    void entryPoints();

private:
    void usePages(bool up);
    Deployment m_deployment;
    std::unique_ptr<VeskOrder> m_order;
    std::unique_ptr<QQmlEngine> m_engine;
};

void TestCloudQueue::initTestCase()
{
    TestSupport::initApplicationFolders();
    m_order = std::make_unique<VeskOrder>();
    m_engine = std::make_unique<QQmlEngine>();
    // Registers the models in the engine's context, where checkForData() later looks up
    // fixtypeCBModel by name.
    m_order->createModels(*m_engine, qGuiApp);
    QVERIFY2(CloudTest::peerPort("cloud_queue") > 0, "the page server is not running");
}

// Puts the page server back for every row, since actions() points some rows at a closed port.
void TestCloudQueue::init()
{
    usePages(true);
}

void TestCloudQueue::usePages(bool up)
{
    const int port = up ? CloudTest::peerPort("cloud_queue") : CloudTest::closedPort();
    m_deployment.use({{QStringLiteral("cloud/connectivityUrl"),
                       QStringLiteral("http://127.0.0.1:%1/").arg(port)}});
}

void TestCloudQueue::queue_data()
{
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<int>("failing"); // the runner returns false for this code
    QTest::addColumn<QStringList>("record");
    QTest::addColumn<QList<int>>("left");

    // The second 6 is dropped because the first is still waiting, so 6, 6, 3 runs as 6, 3.
    QTest::newRow("a code queued twice runs once")
        << QList<int>{6, 6, 3} << true << false << 0 << QStringList{"6", "3"} << QList<int>();
    QTest::newRow("offline: reported before each action, which still runs")
        << QList<int>{3, 6} << false << false << 0 << QStringList{"offline", "3", "offline", "6"}
        << QList<int>();
    // The stop is requested before the loop starts. The loop discards both codes and then clears
    // the request, so the queue can be used again afterwards.
    QTest::newRow("stop empties the queue and runs nothing")
        << QList<int>{3, 6} << true << true << 0 << QStringList() << QList<int>();
    // Code 4 is taken off before it runs and is not put back when it fails, which leaves 6, 3 for
    // a later loop.
    QTest::newRow("a failing action keeps the later codes")
        << QList<int>{4, 6, 3} << true << false << 4 << QStringList{"4"} << QList<int>{6, 3};
    QTest::newRow("code 0 is skipped")
        << QList<int>{0, 6} << true << false << 0 << QStringList{"6"} << QList<int>();
}

void TestCloudQueue::queue()
{
    QFETCH(QList<int>, codes);
    QFETCH(bool, online);
    QFETCH(bool, stop);
    QFETCH(int, failing);
    QFETCH(QStringList, record);
    QFETCH(QList<int>, left);

    ActionQueue q;
    QStringList calls;
    q.setCheck([&] { return online; });
    q.setOffline([&] { calls.append("offline"); });
    // Returning false ends the loop at once; true moves on to the next code.
    q.setRunner([&](int code) {
        calls.append(QString::number(code));
        return code != failing;
    });
    for (int code : codes)
        q.enqueue(code);
    if (stop)
        q.requestStop();
    q.loop();
    QCOMPARE(calls, record);
    QCOMPARE(q.pending(), left);
    // Both flags must be down whichever way the loop ended, whether emptied, stopped or broken off
    // by a failing action. A flag left up would block or empty the next run.
    QVERIFY(!q.busy());
    QVERIFY(!q.stopRequested());
}

void TestCloudQueue::nestedLoop()
{
    ActionQueue q;
    QStringList calls;
    q.setCheck([] { return true; });
    // Only the first run of code 3 goes into the nested part. Without the counter each run would
    // queue 3 again and the outer loop would not end.
    int runs = 0;
    q.setRunner([&](int code) {
        calls.append(QString::number(code));
        if (code == 3 && ++runs == 1) {
            // As a caller inside the action's network wait: only enqueues.
            q.enqueue(6);
            // The outer loop is busy, so this returns without running the 6 just queued. That is
            // why the nested text is recorded before 6.
            q.loop();
            calls.append("nested returned");
            q.enqueue(3); // the running code was taken, so it queues again
        }
        return true;
    });
    q.enqueue(3);
    q.loop();
    // The outer loop runs 3, which queues 6 and another 3 behind it. Duplicates are refused only
    // while the same code is waiting, and the first 3 had already left the queue when it ran.
    QCOMPARE(calls, (QStringList{"3", "nested returned", "6", "3"}));
    QVERIFY(!q.busy());
}

void TestCloudQueue::heldLock()
{
    ActionQueue q;
    QStringList calls;
    q.setRunner([&](int code) {
        calls.append(QString::number(code));
        return true;
    });
    q.enqueue(3);
    q.enqueue(6);
    // Both flags are shared between the two threads, so they are atomic.
    std::atomic<bool> locked{false};
    std::atomic<bool> release{false};
    // A second thread takes the lock, because the case under test is a lock held by someone other
    // than the caller of loop(). It also unlocks it, as a mutex must be released by the thread
    // that locked it.
    std::thread holder([&] {
        q.mutex().lock();
        locked = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        q.mutex().unlock();
    });
    // Without this wait loop() could get in before the holder has the lock, and the codes would
    // run.
    while (!locked)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Has to return without waiting for the lock: the holder lets go only after release is set on
    // the next line, so a blocking loop() would hang here.
    q.loop();
    release = true;
    // Joined ahead of the checks, because a failing check returns from the function, and
    // destroying a std::thread that is still joinable terminates the program.
    holder.join();
    QVERIFY(calls.isEmpty());
    QCOMPARE(q.pending(), (QList<int>{3, 6}));
    QVERIFY(!q.busy());
    // The refused run lost nothing, so a plain second call picks up both codes in their old order.
    q.loop();
    QCOMPARE(calls, (QStringList{"3", "6"}));
}

void TestCloudQueue::actions_data()
{
    QTest::addColumn<bool>("pagesUp");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<bool>("registerOk");
    QTest::addColumn<QString>("registerText");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<int>>("left");

    const QString offline = QStringLiteral("You are not connected to the Internet");
    // Code 0 is skipped before anything touches the message, so the planted text survives. Code 5
    // in the next row does clear it, yet makes no call and sends no report.
    QTest::newRow("code 0 keeps the last message")
        << true << QList<int>{0} << true << "" << QStringList() << QStringList() << "before"
        << QList<int>();
    QTest::newRow("code 5 clears it and does nothing else")
        << true << QList<int>{5} << true << "" << QStringList() << QStringList() << ""
        << QList<int>();
    // Codes 6 and 2 map to getTransfers and mgPost. The check is made anew for each action, hence
    // two offline reports for two codes.
    QTest::newRow("page down: one report per action, each still runs")
        << false << QList<int>{6, 2} << true << "" << QStringList{"getTransfers", "mgPost"}
        << QStringList{offline, offline} << "" << QList<int>();
    // Success is signalled too, with an empty text, so a listener gets exactly one report for code
    // 4 either way.
    QTest::newRow("staff check passed reports its empty text")
        << true << QList<int>{4, 6} << true << "" << QStringList{"registerUser", "getTransfers"}
        << QStringList{""} << "" << QList<int>();
    // The failed registration returns false to the queue, which ends the loop with code 6 still
    // waiting.
    QTest::newRow("staff check failed ends the loop, later codes kept")
        << true << QList<int>{4, 6} << false << "You were removed" << QStringList{"registerUser"}
        << QStringList{"You were removed"} << "You were removed" << QList<int>{6};
}

void TestCloudQueue::actions()
{
    QFETCH(bool, pagesUp);
    QFETCH(QList<int>, codes);
    QFETCH(bool, registerOk);
    QFETCH(QString, registerText);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, reports);
    QFETCH(QString, message);
    QFETCH(QList<int>, left);

    usePages(pagesUp);
    ScriptedCloud cloud(m_order.get());
    cloud.registerResult = registerOk;
    cloud.registerText = registerText;
    cloud.setLastMessage("before");
    QSignalSpy results(&cloud, &CloudComms::asyncResult);
    // All codes are queued before the loop starts, so the row tests one run over several codes,
    // not one run for each.
    for (int code : codes)
        cloud.enqueueOnly(code);
    cloud.loop();
    QCOMPARE(cloud.calls, calls);
    QStringList texts;
    for (const auto& r : results)
        texts.append(r.at(0).toString());
    QCOMPARE(texts, reports);
    QCOMPARE(cloud.lastMessage(), message);
    QCOMPARE(cloud.pending(), left);
}

void TestCloudQueue::stopPosting()
{
    ScriptedCloud cloud(m_order.get());
    // Cancel pressed while a transfer fetch waits: the posting run must still see it.
    cloud.duringTransfers = [&] {
        // The queue is busy with the transfers here, so this call only adds the posting code. The
        // stop that follows then removes it before it runs, and mgPost is absent from the calls.
        cloud.queueAction(CloudComms::ActionPostOrders);
        cloud.stopPosting();
    };
    cloud.queueAction(CloudComms::ActionGetTransfers);
    QCOMPARE(cloud.calls, QStringList{"getTransfers"});
    QVERIFY(cloud.pending().isEmpty());
    // The loop has used up the queue's stop request, but the posting flag checked next is still
    // set. Were both dropped together, a posting run under way would miss the cancel.
    QVERIFY(!cloud.queueStopRequested());
    QVERIFY(cloud.postingStopped());
    // A new request to post lifts the earlier cancel; otherwise one cancel would block all later
    // posting.
    cloud.asyncPostOrders();
    QVERIFY(!cloud.postingStopped());
}

void TestCloudQueue::checkForData_data()
{
    using Answers = QMap<QString, QPair<int, QString>>;
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<bool>("v3");
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QString>("report");
    QTest::addColumn<bool>("imported");
    QTest::addColumn<bool>("oldDataRemoved");

    const QString none = QStringLiteral("No new data is available");
    QTest::newRow("both unchanged")
        << Answers() << false << QStringList{"V3VeskData", "VeskCfg"}
        << "Products: No new data is available.\nSettings: No new data is available" << true
        << false;
    // New V3VeskData on a device not yet marked version 3 deletes the old VeskData folder. With
    // the mark already set, as in the next row, the folder stays.
    QTest::newRow("new data moves a version-2 device on")
        << Answers{{"V3VeskData", {1, "x"}}} << false << QStringList{"V3VeskData", "VeskCfg"}
        << "Products: Successfully downloaded new data.\nSettings: No new data is available" << true
        << true;
    QTest::newRow("new data on a version-3 device")
        << Answers{{"V3VeskData", {1, "x"}}} << true << QStringList{"V3VeskData", "VeskCfg"}
        << "Products: Successfully downloaded new data.\nSettings: No new data is available" << true
        << false;
    // A failure of V3VeskData leads to a try of VeskData. Its success counts as new product data,
    // but the old folder stays, since that package was the one updated.
    QTest::newRow("older package as fallback")
        << Answers{{"V3VeskData", {-1, "Failed V3"}}, {"VeskData", {1, "y"}}} << false
        << QStringList{"V3VeskData", "VeskData", "VeskCfg"}
        << "Products: Successfully downloaded new data.\nSettings: No new data is available" << true
        << false;
    // With no product package obtained, the settings are not even asked for and nothing is
    // imported. The report carries the text of the last failure, not the first.
    QTest::newRow("both product packages fail")
        << Answers{{"V3VeskData", {-1, "Failed V3"}}, {"VeskData", {-1, "Failed old"}}} << false
        << QStringList{"V3VeskData", "VeskData"} << "Products: Failed old" << false << false;
    // An empty text with result 0 lets the check go on to the settings, which leaves nothing
    // between the colon and the full stop in the report.
    QTest::newRow("new settings") << Answers{{"V3VeskData", {0, ""}}, {"VeskCfg", {1, "z"}}}
                                  << false << QStringList{"V3VeskData", "VeskCfg"}
                                  << "Products: .\nSettings: Successfully downloaded new settings"
                                  << true << false;
    QTest::newRow("settings fail, still imported")
        << Answers{{"VeskCfg", {-1, "Cfg failed"}}} << false << QStringList{"V3VeskData", "VeskCfg"}
        << "Products: No new data is available.\nSettings: Cfg failed" << true << false;
    // Result 0 alone does not let the check continue: the text counts too. This wording differs
    // from the standard no-new-data text and is not empty, so the check ends after the products.
    QTest::newRow("other products text stops the settings")
        << Answers{{"V3VeskData", {0, "no new data"}}} << false << QStringList{"V3VeskData"}
        << "Products: no new data" << false << false;
}

void TestCloudQueue::checkForData()
{
    using Answers = QMap<QString, QPair<int, QString>>;
    // QFETCH is a macro, and the commas in the full map type would be read as separators between
    // its arguments, so the type needs the alias.
    QFETCH(Answers, answers);
    QFETCH(bool, v3);
    QFETCH(QStringList, checked);
    QFETCH(QString, report);
    QFETCH(bool, imported);
    QFETCH(bool, oldDataRemoved);

    // Account and user must be set, or the check stops before asking for any package, as the first
    // rows of entryPoints_data() show.
    Utils::settings->setValue("regem_s", "shop@example.com");
    Utils::settings->setValue("userID_s", "Admin");
    Utils::settings->setValue("v3_b", v3);
    // Both settings are removed so that their presence afterwards can only come from importing
    // values.cfg, written just below.
    Utils::settings->remove("fix_sl");
    Utils::settings->remove("cfgMark");
    QVERIFY(TestSupport::writeFile(Utils::cfgFolder + "/values.cfg",
                                   "[General]\ncfgMark=1\nfix_sl=Face, Recess\n"));
    const QString oldData = Utils::appDataFolder + "/VeskData";
    QVERIFY(TestSupport::writeFile(oldData + "/x.txt", "x"));
    auto* fixtypes = qobject_cast<ComboBoxModel*>(
        m_engine->rootContext()->contextProperty("fixtypeCBModel").value<QObject*>());
    QVERIFY(fixtypes);
    // Emptied for the same reason: the list fills with Face and Recess only if the import also
    // refreshes the model. The one comma-separated entry becomes two items without the space.
    fixtypes->setComboList({});

    ScriptedCloud cloud(m_order.get());
    cloud.packages = answers;
    QSignalSpy results(&cloud, &CloudComms::asyncResult);
    cloud.asyncCheckForData();
    QCOMPARE(cloud.calls, checked);
    // However many packages were checked, the outcome arrives as a single signal with both lines
    // in it.
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).toString(), report);
    QCOMPARE(Utils::settings->contains("cfgMark"), imported);
    QCOMPARE(fixtypes->comboList(), (imported ? QStringList{"Face", "Recess"} : QStringList()));
    QCOMPARE(QFileInfo::exists(oldData), !oldDataRemoved);
    // Removes the version mark so that it does not carry over into the tests that follow.
    Utils::settings->remove("v3_b");
}

void TestCloudQueue::entryPoints_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("connchk"); // days from today; empty: unset
    QTest::addColumn<int>("pageRequests");
    QTest::addColumn<QString>("message");

    // Refused before the connectivity page is asked, hence no page request. The row after it does
    // the same for a missing user.
    QTest::newRow("data check without account") << "data"
                                                << ""
                                                << "Admin"
                                                << "" << 0 << "Your Vesk account has not been set";
    QTest::newRow("data check without user") << "data"
                                             << "a@b.c"
                                             << ""
                                             << "" << 0 << "User ID is empty";
    QTest::newRow("forced connections check does nothing") << "force"
                                                           << "a@b.c"
                                                           << "Admin"
                                                           << "" << 0 << "before";
    // A check dated today counts as done, so nothing is queued and the planted message stays. With
    // yesterday's date, or none at all, the page is requested once and the message cleared.
    QTest::newRow("connections checked today") << "check"
                                               << "a@b.c"
                                               << "Admin"
                                               << "0" << 0 << "before";
    QTest::newRow("connections checked yesterday") << "check"
                                                   << "a@b.c"
                                                   << "Admin"
                                                   << "-1" << 1 << "";
    QTest::newRow("connections never checked") << "check"
                                               << "a@b.c"
                                               << "Admin"
                                               << "" << 1 << "";
    QTest::newRow("transfers") << "transfers"
                               << "a@b.c"
                               << "Admin"
                               << "" << 1 << "";
}

void TestCloudQueue::entryPoints()
{
    QFETCH(QString, call);
    QFETCH(QString, account);
    QFETCH(QString, user);
    QFETCH(QString, connchk);
    QFETCH(int, pageRequests);
    QFETCH(QString, message);

    Utils::settings->setValue("regem_s", account);
    Utils::settings->setValue("userID_s", user);
    // Never checked means the setting is absent. An empty text must not be converted, because
    // toInt() would turn it into 0, which stands for today.
    if (connchk.isEmpty())
        Utils::settings->remove("connchk");
    else
        Utils::settings->setValue("connchk", Utils::now().date().addDays(connchk.toInt()));
    ScriptedCloud cloud(m_order.get());
    cloud.setLastMessage("before");
    // The page server's log runs on across rows, so only the increase is compared.
    const int requests = CloudTest::peerLog("cloud_queue").size();
    if (call == QLatin1String("data"))
        cloud.asyncCheckForData();
    else if (call == QLatin1String("force"))
        cloud.asyncCheckConnections(true);
    else if (call == QLatin1String("check"))
        cloud.asyncCheckConnections(false);
    else
        cloud.asyncGetTransfers();
    QCOMPARE(CloudTest::peerLog("cloud_queue").size(), requests + pageRequests);
    QCOMPARE(cloud.lastMessage(), message);
    QVERIFY(cloud.pending().isEmpty());
    // The connection checks run none of the scripted actions even when they request the page; only
    // the transfers row leaves a call.
    QCOMPARE(cloud.calls,
             call == QLatin1String("transfers") ? QStringList{"getTransfers"} : QStringList());
}

QTEST_MAIN(TestCloudQueue)
#include "tst_cloud_queue.moc"
