/*
 * Exercises Cloud::getTransfers(), which collects the orders waiting for this user in the object
 * store. Each test seeds objects under the user's transfer prefix, runs the call inside an event
 * loop and then looks at the Received folder, the keys left in the cloud, the single asyncResult
 * text and the stored "postcheck" date. An object may leave the cloud only once its order is
 * stored locally; whatever is refused stays there. init() rebuilds the settings, folders and Cloud
 * object for each row.
 */
#include "tests/cloud/sendingtest.h"

#include <QSignalSpy>
#include <QTest>

using CloudTest::Deployment;
using namespace SendingTest;

// The receiving side of orders passed between staff members, against the object store.
class TestTransfers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void receive_data();
    void receive();
    void shortObjectKeepsInbox_data();
    void shortObjectKeepsInbox();
    void staffCheck_data();
    void staffCheck();
    // Last: the store refuses to delete some of these names.
    void hostileNames();

private:
    // Builds the key under which an order waits for the user "fitter", the same name that init()
    // gives to resetSettings(). An order 240305-1FX-9 becomes the account followed by
    // /xfer/fitter/240305-1FX-9.
    QString xferKey(const QString& name) const
    {
        return account + QStringLiteral("/xfer/fitter/") + name;
    }
    S3Peer m_peer{QStringLiteral("transfers")};
    Deployment m_deployment;
    // Declared before m_cloud, which is built on its raw pointer, so the order outlives the Cloud
    // object.
    std::unique_ptr<VeskOrder> m_order;
    std::unique_ptr<Cloud> m_cloud;
};

void TestTransfers::initTestCase()
{
    TestSupport::initApplicationFolders();
    m_order = std::make_unique<VeskOrder>();
    const QString missing = m_peer.prepare();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
}

void TestTransfers::init()
{
    QVERIFY(m_peer.reset());
    m_deployment.use(CloudTest::storageDeployment(m_peer));
    resetSettings(QStringLiteral("fitter"));
    clearOrders();
    Utils::settings->setValue(QStringLiteral("regem_s"), account);
    m_cloud = std::make_unique<Cloud>(m_order.get());
    m_cloud->setNetworkBounds(5000, 5000, 5000);
    // Comes last because it works through the Cloud object just made, which needs the deployment
    // and account set above.
    clearCloud(*m_cloud);
}

void TestTransfers::receive_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("archive");
    QTest::addColumn<bool>("inProgress"); // an order of that name in the orders folder itself
    QTest::addColumn<QString>("received");

    QTest::newRow("plain") << "240305-1FX-9" << false << false << "240305-1FX-9";
    QTest::newRow("archived") << "240305-1FX-9" << true << false << "240305-1FX-9";
    // The name is already taken by an order in progress, so the received one gets "-i" added
    // rather than sharing it.
    QTest::newRow("clash") << "240305-1FX-9" << true << true << "240305-1FX-9-i";
    // A uuid is unique by design, so it keeps its name even though an order in progress has the
    // same one.
    QTest::newRow("uuid keeps its name") << "0123abcd-4567-89ab-cdef-0123456789ab" << false << true
                                         << "0123abcd-4567-89ab-cdef-0123456789ab";
}

void TestTransfers::receive()
{
    QFETCH(QString, name);
    QFETCH(bool, archive);
    QFETCH(bool, inProgress);
    QFETCH(QString, received);
    // With this set, a received order is also stored under the account's "a" prefix, using the
    // name it was received under.
    Utils::settings->setValue(QStringLiteral("cld_b"), archive);
    if (inProgress)
        QVERIFY(writeOrder(VeskOrder::InProgress, name));
    // Sent partly elsewhere: that state is not this device's.
    const QByteArray sent = orderBytes(
        name, {{"supplierUpload", "X_1"}, {"uploaded", true}, {"mailed", 2}, {"xto", "fitter"}});
    // Sends an order carrying the sender's own upload and mail state. The inbox copy must lose
    // those three fields but keep "xto".
    QVERIFY(seedKeys("transfers", {xferKey(name)}, sent));

    // Connected before the call so that the result is not missed. Exactly one result with an empty
    // text means success.
    QSignalSpy results(m_cloud.get(), &CloudComms::asyncResult);
    StorageTest::inEventLoop([&] { m_cloud->getTransfers(); });
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).toString(), QString());

    QCOMPARE(files(VeskOrder::Received), QStringList{received});
    const QVariantMap inbox = TestSupport::readJson(folderOf(VeskOrder::Received) + received);
    // Only the file is renamed on a clash: for 240305-1FX-9-i the orderID inside is still
    // 240305-1FX-9.
    QCOMPARE(inbox.value("orderID").toString(), name);
    QCOMPARE(inbox.value("xto").toString(), QString("fitter"));
    QVERIFY(!inbox.contains("supplierUpload") && !inbox.contains("uploaded")
            && !inbox.contains("mailed"));
    // The object must be gone after receipt, or the next refresh would fetch the same order again.
    QCOMPARE(cloudKeys(*m_cloud, account + "/xfer/fitter/"), QStringList());
    QCOMPARE(cloudKeys(*m_cloud, account + "/a/"),
             archive ? QStringList{account + "/a/" + received} : QStringList());
    QCOMPARE(Utils::settings->value("postcheck", QVariant()).toDate(), Utils::now().date());
}

void TestTransfers::shortObjectKeepsInbox_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty object") << QByteArray();
    // This is valid JSON with an orderID, but only 26 bytes long, so being able to parse it is not
    // enough for an order to be accepted.
    QTest::newRow("short object") << QByteArray("{\"orderID\":\"240305-1FX-9\"}");
}

void TestTransfers::shortObjectKeepsInbox()
{
    QFETCH(QByteArray, content);
    // The note sets this copy apart from the incoming one, so overwriting or truncating the inbox
    // file shows up in the byte comparison.
    const QByteArray earlier = orderBytes("240305-1FX-9", {{"jobNotes", "earlier copy"}});
    QVERIFY(TestSupport::writeFile(folderOf(VeskOrder::Received) + "240305-1FX-9", earlier));
    QVERIFY(seedKeys("transfers", {xferKey("240305-1FX-9")}, content));

    TestSupport::MessageCapture log;
    StorageTest::inEventLoop([&] { m_cloud->getTransfers(); });
    QVERIFY(log.contains("Failed to write received order"));
    QCOMPARE(TestSupport::readFile(folderOf(VeskOrder::Received) + "240305-1FX-9"), earlier);
    QCOMPARE(files(VeskOrder::Received), QStringList{"240305-1FX-9"});
    // Kept for the next refresh.
    QCOMPARE(cloudKeys(*m_cloud, account + "/xfer/fitter/"), QStringList{xferKey("240305-1FX-9")});
}

// Offers a full, well-formed order under names that must not become file names, so the name alone
// is the ground for refusal. They cover the parent folder, a backslash, a control character, an
// exclamation mark and a dot.
void TestTransfers::hostileNames()
{
    const QByteArray order = orderBytes("240305-1FX-9");
    const QStringList names{"..", "a\\b", QString("x") + QChar(1) + "y", "bad!name", "a.b"};
    QStringList keys;
    for (const QString& n : names)
        keys << xferKey(n);
    QVERIFY(seedKeys("transfers", keys, order));
    const QStringList before = dataFiles();
    // Taken from the store's listing rather than from keys, so the last check compares with what
    // the store really holds.
    const QStringList objects = cloudKeys(*m_cloud, account + "/xfer/fitter/");

    StorageTest::inEventLoop([&] { m_cloud->getTransfers(); });
    const QStringList after = dataFiles();
    // Nothing arrives, in "in/" or anywhere else.
    QStringList added;
    for (const QString& f : after) {
        if (!before.contains(f))
            added << f;
    }
    // Runs before the stricter comparisons so that a file landing outside an inbox is named in the
    // failure.
    for (const QString& f : qAsConst(added))
        QVERIFY2(f.startsWith("Orders/in/") || f.contains("/in/"), qPrintable(f));
    QCOMPARE(files(VeskOrder::Received), QStringList());
    QCOMPARE(after, before);
    QCOMPARE(cloudKeys(*m_cloud, account + "/xfer/fitter/"), objects);
}

void TestTransfers::staffCheck_data()
{
    QTest::addColumn<bool>("onStaff");
    QTest::addColumn<int>("checkedDaysAgo"); // -1: never checked
    QTest::addColumn<bool>("fetched");

    QTest::newRow("on staff, checked yesterday") << true << 1 << true;
    // The staff list is consulted at most once a day, so a removal goes unnoticed until the day
    // after the last check.
    QTest::newRow("removed, checked today: no check") << false << 0 << true;
    QTest::newRow("removed, checked yesterday") << false << 1 << false;
    QTest::newRow("removed, never checked") << false << -1 << false;
}

void TestTransfers::staffCheck()
{
    QFETCH(bool, onStaff);
    QFETCH(int, checkedDaysAgo);
    QFETCH(bool, fetched);
    const QDate today = Utils::now().date();
    // For -1 nothing is written, which leaves the date absent as on a device that has never
    // checked.
    if (checkedDaysAgo >= 0)
        Utils::settings->setValue("postcheck", today.addDays(-checkedDaysAgo));
    // The short name must match exactly, case and all.
    useStaff(onStaff ? QStringList{"Admin:Administrator::", "fitter:Fitter Two::"}
                     : QStringList{"Admin:Administrator::", "Fitter:Fitter Two::"});
    QVERIFY(seedKeys("transfers", {xferKey("240305-1FX-9")}, orderBytes("240305-1FX-9")));

    QSignalSpy results(m_cloud.get(), &CloudComms::asyncResult);
    StorageTest::inEventLoop([&] { m_cloud->getTransfers(); });
    QCOMPARE(results.count(), 1);
    const QString removed = "The user ID: fitter has been removed from this Varlo Shutters account";
    QCOMPARE(results.at(0).at(0).toString(), fetched ? QString() : removed);
    QCOMPARE(files(VeskOrder::Received), fetched ? QStringList{"240305-1FX-9"} : QStringList());
    const QDate stored = Utils::settings->value("postcheck", QVariant()).toDate();
    // A refusal leaves the old date alone. If today's date were stored, the next refresh would
    // skip the check and hand the orders to a removed user, as the "checked today" row shows.
    if (fetched)
        QCOMPARE(stored, today);
    else
        QCOMPARE(stored, checkedDaysAgo < 0 ? QDate() : today.addDays(-checkedDaysAgo));
}

QTEST_GUILESS_MAIN(TestTransfers)
#include "tst_transfers.moc"
