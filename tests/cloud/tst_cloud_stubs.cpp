/*
 * Checks how account, staff and business operations behave on a device without online services:
 * they answer with a fixed text instead of doing the work. It also covers the local side, namely
 * importing cfg files into the settings, building name lists from ini keys, publishing models to
 * QML and clearing the stores. The tests share the global settings objects and the application
 * folders, and run in the order declared. The two unregister tests come last and empty both
 * stores, so a test placed after them would find no keys left.
 */
#include "admin/businessmanager.h"
#include "admin/staffmanager.h"
#include "cloud/cloudcomms.h"
#include "cloud/dcloudcomms.h"
#include "foundation/appsettings.h"
#include "foundation/globals.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using TestSupport::writeFile;

// There is no init or cleanup here, so keys and files left by one test can be seen by the next. A
// test that needs a certain start has to set it up itself.
class TestCloudStubs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void updateSettings_data();
    void updateSettings();
    void setUserNamesKeyOrder();
    void busNamesKeyOrder();
    void notConnectedOperations();
    void sendLogs();
    void fetchAccountAddresses_data();
    void fetchAccountAddresses();
    void managersPublishTheirModels();
    void unregisterFalseClearsInMemory();
    void unregisterTrueClearsStoresAndExits();

private:
    // Declared before m_cloud, which is given a pointer to it. Members are destroyed in reverse
    // order, so the client goes first.
    std::unique_ptr<VeskOrder> m_order;
    std::unique_ptr<CloudComms> m_cloud;
};

void TestCloudStubs::initTestCase()
{
    TestSupport::initApplicationFolders();
    m_order = std::make_unique<VeskOrder>();
    m_cloud = std::make_unique<CloudComms>(m_order.get());
}

void TestCloudStubs::updateSettings_data()
{
    QTest::addColumn<QByteArray>("edi"); // empty: no edi.cfg
    QTest::addColumn<QVariant>("ediEnabled"); // invalid: key removed
    QTest::addColumn<QVariant>("ediRemote");

    // Without the file both keys must disappear, not just become false or empty.
    QTest::newRow("no edi.cfg removes both") << QByteArray() << QVariant() << QVariant();
    QTest::newRow("enabled 1") << QByteArray("[General]\nediEnabled=1\nediRemote=vlo\n")
                               << QVariant(true) << QVariant("vlo");
    // "FALSE", "0" and an empty value must all read as off, while "1" and "yes" read as on.
    QTest::newRow("enabled FALSE") << QByteArray("[General]\nediEnabled=FALSE\nediRemote=x\n")
                                   << QVariant(false) << QVariant("x");
    QTest::newRow("enabled 0") << QByteArray("[General]\nediEnabled=0\n") << QVariant(false)
                               << QVariant(QString(""));
    QTest::newRow("enabled empty")
        << QByteArray("[General]\nediEnabled=\n") << QVariant(false) << QVariant(QString(""));
    QTest::newRow("enabled yes") << QByteArray("[General]\nediEnabled=yes\n") << QVariant(true)
                                 << QVariant(QString(""));
}

void TestCloudStubs::updateSettings()
{
    QFETCH(QByteArray, edi);
    QFETCH(QVariant, ediEnabled);
    QFETCH(QVariant, ediRemote);

    QVERIFY(writeFile(Utils::cfgFolder + "/values.cfg",
                      "[General]\nflagA=YES\nflagB=No\ntextC=maybe\nlistD=a,b,c\n"
                      "userID_s=FromCfg\n"));
    // The rows share one folder, so the file from the row before has to go first, or a row without
    // edi.cfg would read it.
    QFile::remove(Utils::cfgFolder + "/edi.cfg");
    if (!edi.isEmpty())
        QVERIFY(writeFile(Utils::cfgFolder + "/edi.cfg", edi));
    // Old values make both outcomes visible: a key that should be overwritten or removed would
    // otherwise still say "stale".
    Utils::settings->setValue("ediEnabled", "stale");
    Utils::settings->setValue("ediRemote", "stale");
    // The import must also empty this cached list, as it may have been built from the old
    // settings.
    Utils::sortedProductTypes = QStringList{"cached"};

    m_cloud->updateSettings();

    appSettings* s = Utils::settings;
    // The qualified call reads through the base class, past any value() of appSettings, and so
    // shows the stored type. "YES" must have become a real bool; "maybe" below stays text.
    QCOMPARE(s->QSettings::value("flagA").type(), QVariant::Bool);
    QCOMPARE(s->value("flagA"), QVariant(true));
    QCOMPARE(s->value("flagB"), QVariant(false));
    QCOMPARE(s->value("textC"), QVariant("maybe"));
    QCOMPARE(s->QSettings::value("listD").toStringList(), QStringList({"a", "b", "c"}));
    // Device keys are imported too.
    QCOMPARE(s->value("userID_s"), QVariant("FromCfg"));
    QVERIFY(Utils::sortedProductTypes.isEmpty());
    // An invalid variant marks the row where the keys must be absent. contains() is needed for
    // that, since reading a missing key gives no error.
    if (ediEnabled.isValid()) {
        QCOMPARE(s->value("ediEnabled"), ediEnabled);
        // Compared as text, so a file without an ediRemote line expects "" here, not the old
        // "stale".
        QCOMPARE(s->value("ediRemote").toString(), ediRemote.toString());
    } else {
        QVERIFY(!s->contains("ediEnabled"));
        QVERIFY(!s->contains("ediRemote"));
    }
}

// The first colon-separated field of each entry goes to uidList and the second to users, at the
// same position in both. Entries follow the key as text, not as a number: "1", "10", "2", which
// puts Cy (10) before Bo (2).
void TestCloudStubs::setUserNamesKeyOrder()
{
    Utils::iniSettings->remove("staff");
    Utils::iniSettings->setValue("staff/2", "Bo:Bo Brown:123:2460000");
    Utils::iniSettings->setValue("staff/10", "Cy:Cy Clark::");
    Utils::iniSettings->setValue("staff/1", "Admin:Administrator::");
    StaffManager::setUserNames();
    QCOMPARE(Utils::settings->QSettings::value("uidList").toStringList(),
             QStringList({"Admin", "Cy", "Bo"}));
    QCOMPARE(Utils::settings->QSettings::value("users").toStringList(),
             QStringList({"Administrator", "Cy Clark", "Bo Brown"}));

    Utils::iniSettings->remove("staff");
    StaffManager::setUserNames();
    // With no staff the lists must still be written. A missing key would also read as an empty
    // list, so contains() is what tells the two apart.
    QVERIFY(Utils::settings->contains("uidList"));
    QCOMPARE(Utils::settings->QSettings::value("uidList").toStringList(), QStringList());
    QCOMPARE(Utils::settings->QSettings::value("users").toStringList(), QStringList());
}

void TestCloudStubs::busNamesKeyOrder()
{
    // Holds only while no earlier test writes a busNames key.
    QCOMPARE(BusinessManager::busNames(), QStringList());
    Utils::iniSettings->setValue("busNames/2", "Second Ltd");
    Utils::iniSettings->setValue("busNames/10", "Tenth Ltd");
    Utils::iniSettings->setValue("busNames/1", "First Ltd");
    // Text order again: "10" sorts before "2", so the tenth name comes second.
    QCOMPARE(BusinessManager::busNames(), QStringList({"First Ltd", "Tenth Ltd", "Second Ltd"}));
}

void TestCloudStubs::notConnectedOperations()
{
    const QString notConnected = "Not connected to the online services.";
    QVERIFY(!m_cloud->checkInternet());
    QCOMPARE(m_cloud->resetPassword("a", "b", false), CloudComms::notConfiguredText());
    QCOMPARE(m_cloud->forgotPassword("x@y.z"), CloudComms::notConfiguredText());
    QCOMPARE(m_cloud->registerAtVLO("x@y.z", "", "a", true), CloudComms::notConfiguredText());
    QCOMPARE(m_cloud->registerStaff("A1234"), CloudComms::notConfiguredText());
    // This call returns a number, so the reason has to be fetched from lastMessage.
    QCOMPARE(m_cloud->checkEmailAddress("a@b.co"), 0);
    QCOMPARE(m_cloud->lastMessage(), CloudComms::notConfiguredText());

    // Made after the direct calls above, so the counts cover just the two async calls. No event
    // loop runs in this test, so a result emitted later would not be counted.
    QSignalSpy results(m_cloud.get(), &CloudComms::asyncResult);
    QSignalSpy posted(m_cloud.get(), &CloudComms::orderPosted);
    // Said at once, so the screen's progress bar ends.
    m_cloud->asyncPostOrders();
    QCOMPARE(m_cloud->lastMessage(), CloudComms::notConfiguredText());
    m_cloud->asyncGetTransfers();
    // Two calls give three results, and their order is checked as well as their text. No order may
    // be reported as posted.
    QCOMPARE(results.count(), 3);
    QCOMPARE(results.at(0).at(0).toString(), CloudComms::notConfiguredText());
    QCOMPARE(results.at(1).at(0).toString(), QString("You are not connected to the Internet"));
    QCOMPARE(results.at(2).at(0).toString(), CloudComms::notConfiguredText());
    QCOMPARE(posted.count(), 0);

    DCloudComms sync;
    QSignalSpy syncChanged(&sync, &DCloudComms::syncResultChanged);
    sync.syncSettings();
    QCOMPARE(sync.syncResult(), CloudComms::notConfiguredText());
    // One syncSettings call must give one change signal.
    QCOMPARE(syncChanged.count(), 1);
}

// Both calls fail, but at different steps. Without diag1.txt the answer is that there is nothing
// to send; once the file exists, the same call gets as far as the missing configuration. The log
// check therefore comes first.
void TestCloudStubs::sendLogs()
{
    const QString diag = Utils::appDataFolder + "/logs/diag1.txt";
    QFile::remove(diag);
    QVERIFY(!m_cloud->sendLogs());
    QCOMPARE(m_cloud->lastMessage(), QString("No logs to send"));
    QVERIFY(writeFile(diag, "a line\n"));
    QVERIFY(!m_cloud->sendLogs());
    QCOMPARE(m_cloud->lastMessage(),
             QString("The online services are not configured on this device."));
}

// The accepted forms are a capital C with six digits and a capital M with seven. "M123456" is one
// digit short, and "C123456x" shows that the whole text must match, not just its start.
void TestCloudStubs::fetchAccountAddresses_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("error");
    QTest::newRow("short C") << "C12345"
                             << "Invalid acount number: C12345";
    QTest::newRow("lower case") << "c123456"
                                << "Invalid acount number: c123456";
    QTest::newRow("M with six") << "M123456"
                                << "Invalid acount number: M123456";
    QTest::newRow("trailing text") << "C123456x"
                                   << "Invalid acount number: C123456x";
    // No edi.cfg here: nothing to connect with.
    QTest::newRow("C valid") << "C123456"
                             << "Failed to get valid connection data. Contact support.";
    // The later error is the proof that the number itself was accepted.
    QTest::newRow("M valid") << "M1234567"
                             << "Failed to get valid connection data. Contact support.";
}

void TestCloudStubs::fetchAccountAddresses()
{
    QFETCH(QString, account);
    QFETCH(QString, error);
    BusinessManager manager;
    // A leftover error must be replaced by the new one, not kept or added to.
    manager.set_error("previous");
    manager.fetchAccountAddresses(account);
    QCOMPARE(manager.error(), error);
}

void TestCloudStubs::managersPublishTheirModels()
{
    QQmlEngine engine;
    // Set before the managers are built, because their models are expected in this context as soon
    // as the constructors return.
    context_p = engine.rootContext();
    {
        BusinessManager first;
        const QObject* firstModel = context_p->contextProperty("businessItems").value<QObject*>();
        QVERIFY(firstModel);
        {
            // The newer manager takes over the property name. The first is still alive here, so
            // its model's address cannot have been reused and the comparison is meaningful.
            BusinessManager second;
            QVERIFY(context_p->contextProperty("businessItems").value<QObject*>() != firstModel);
        }
        StaffManager staff;
        QVERIFY(context_p->contextProperty("staffItems").value<QObject*>());
    }
    // Once the manager is gone the property must read as null and not as a pointer to a destroyed
    // model.
    QVERIFY(!context_p->contextProperty("staffItems").value<QObject*>());
    // The context belongs to the local engine, so the global pointer must not outlive this
    // function.
    context_p = nullptr;
}

void TestCloudStubs::unregisterFalseClearsInMemory()
{
    Utils::settings->setValue("regem_s", "shop@example.com");
    // Puts the key on disk first, so that the bytes read next are a real copy to compare with.
    // unregister(false) must empty both stores in memory and leave this file unchanged.
    Utils::settings->sync();
    const QByteArray onDisk = TestSupport::readFile(Utils::settings->fileName());
    m_cloud->unregister(false);
    QVERIFY(Utils::settings->allKeys().isEmpty());
    QVERIFY(Utils::iniSettings->allKeys().isEmpty());
    QCOMPARE(TestSupport::readFile(Utils::settings->fileName()), onDisk);
}

void TestCloudStubs::unregisterTrueClearsStoresAndExits()
{
    const QString deployment =
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/deployment.ini";
    const QByteArray deploymentBytes = "[General]\ncipherKey=12345\n";
    // This file must come through unregister(true) byte for byte; only the two settings stores are
    // cleared.
    QVERIFY(writeFile(deployment, deploymentBytes));
    Utils::settings->setValue("regem_s", "shop@example.com");
    Utils::settings->sync();
    Utils::iniSettings->setValue("rms_sl", QStringList{"Hall", "Study"});
    Utils::iniSettings->sync();

    CloudComms cloud(m_order.get());
    // QTest also fails the test if an expected message never arrives, so this line checks that the
    // log entry is written.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Unregister account .*shop@example.com"));
    // Queued so that it runs inside exec(). Asking the application to exit before its loop has
    // started has no effect, and exec() would then never return. The captured local stays valid
    // because exec() returns before the function ends.
    QTimer::singleShot(0, &cloud, [&cloud] { cloud.unregister(true); });
    QCOMPARE(QCoreApplication::exec(), 0);

    // Opened by file name with plain QSettings, so the check does not go through appSettings.
    QSettings native(Utils::settings->fileName(), QSettings::IniFormat);
    QVERIFY(native.allKeys().isEmpty());
    QSettings shared(Utils::iniSettings->fileName(), QSettings::IniFormat);
    QVERIFY(shared.allKeys().isEmpty());
    QCOMPARE(TestSupport::readFile(deployment), deploymentBytes);
}

// The guiless main creates a QCoreApplication, which the last test needs for exec().
QTEST_GUILESS_MAIN(TestCloudStubs)
#include "tst_cloud_stubs.moc"
