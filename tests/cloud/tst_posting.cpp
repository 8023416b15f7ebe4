/*
 * Drives whole runs of asyncPostOrders() and checks what they leave behind: order files, spooled
 * mails, XML files at the supplier and objects in the cloud. chain() covers runs that succeed,
 * failures() runs that can't finish, retry() a second run after a partial one, and overlap() calls
 * made while a run is live. init() empties those places and builds a new Cloud on the one shared
 * VeskOrder. The tests lean on the records in the order file: "uploaded", "supplierUpload" and
 * "mailed" decide which steps a later run may leave out.
 */
#include "tests/cloud/sendingtest.h"
#include "tests/foundation/peerhelpers.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using CloudTest::Deployment;
using namespace SendingTest;

namespace {
const QString kConfirmSubject = "Your Varlo Shutters order has been sent to Quillane: ";
// The last character of an ID is also the number in the order's reference: "240305-1FX-2" appears
// in subjects as "Ref 2".
const QString kIds[] = {"240305-1FX-1", "240305-1FX-2", "240305-1FX-3"};
}

// The posting run against the object store, the mail stand-in, the connectivity page and the
// supplier's FTP server.
class TestPosting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void chain_data();
    void chain();
    void failures_data();
    void failures();
    void retry_data();
    void retry();
    void overlap_data();
    void overlap();

private:
    // The peers of one set share a prefix, so with the set "a" the FTP peer is "a_ftp".
    QString fixture(const QString& kind) const { return m_set + "_" + kind; }
    void queueOrders(int count);
    QList<QJsonObject> spool() const { return SendingTest::spool(fixture("mail")); }
    QStringList subjects() const;
    // The files on the supplier's server, sorted.
    QStringList uploads() const { return supplierUploads(fixture("ftp")); }
    // Starts a run and waits for its end: the final empty report, a failure or silence.
    QStringList run(int expectedReports, int waitMs = 20000);

    QString m_set;
    Deployment m_deployment;
    std::unique_ptr<S3Peer> m_peer;
    std::unique_ptr<VeskOrder> m_order;
    // Holds a plain pointer to m_order. It is declared after it, so it is destroyed first and the
    // pointer stays valid.
    std::unique_ptr<Cloud> m_cloud;
};

void TestPosting::initTestCase()
{
    // Names the set of peers to use. Without it the whole test fails instead of being skipped.
    m_set = qEnvironmentVariable("VLO_SENDING_SET");
    QVERIFY(!m_set.isEmpty());
    TestSupport::initApplicationFolders();
    QVERIFY(TestSupport::copyFixture(QStringLiteral("catalogue"), Utils::appDataFolder));
    m_order = std::make_unique<VeskOrder>();
    m_peer = std::make_unique<S3Peer>(fixture("s3"));
    const QString missing = m_peer->prepare();
    // Only a missing object store leads to a skip; a missing mail or FTP peer is a failure.
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    QVERIFY(CloudTest::trustPeer(fixture("mail")));
    QVERIFY2(Peers::port(fixture("ftp")) > 0, "the FTP peer is not running");
}

void TestPosting::init()
{
    QVERIFY(m_peer->reset());
    QVERIFY(CloudTest::setMailMode(fixture("mail"), "ok", 0));
    clearSpool(fixture("mail"));
    // Set before the Cloud is created below. failures() keeps the same order when it switches to
    // its offline deployment.
    m_deployment.use(postingDeployment(*m_peer, fixture("mail"), fixture("pages")));
    resetSettings();
    usePostingSettings(Peers::port(fixture("ftp")));
    QVERIFY(clearSupplierUploads(fixture("ftp")));
    clearOrders();
    QFile::remove(Utils::cfgFolder + "/edi.cfg");
    // "0" turns the upload off, so a test that wants one has to call writeEdi() again with "1".
    writeEdi("0", "Varlo Shutters EDI");
    // The order object lives through all rows, so an order loaded by the previous row has to be
    // dropped here.
    m_order->clear();
    m_cloud = std::make_unique<Cloud>(m_order.get());
    m_cloud->setNetworkBounds(8000, 8000, 8000);
    // Works through the new Cloud, so it can't move above its creation.
    clearCloud(*m_cloud);
}

// count may be at most 3, the size of kIds. A failed QVERIFY leaves only this helper: the failure
// is recorded, but the calling test carries on.
void TestPosting::queueOrders(int count)
{
    for (int i = 0; i < count; ++i)
        QVERIFY(writeOrder(VeskOrder::ForPosting, kIds[i]));
}

namespace {
// Each spooled field is a pair of name and value. The value is a string for text and an object for
// a file, in which case the file's name is returned. The first match wins, and a missing field
// gives an empty string, just like an empty one.
QString field(const QJsonObject& message, const QString& name)
{
    for (const QJsonValue& f : message.value("fields").toArray()) {
        if (f.toArray().at(0).toString() == name)
            return f.toArray().at(1).isString()
                ? f.toArray().at(1).toString()
                : f.toArray().at(1).toObject().value("name").toString();
    }
    return QString();
}
// Unlike field(), collects every match, so a mail with one attachment too many is noticed.
QStringList attachments(const QJsonObject& message)
{
    QStringList out;
    for (const QJsonValue& f : message.value("fields").toArray()) {
        if (f.toArray().at(0).toString() == "attachment")
            out << f.toArray().at(1).toObject().value("name").toString();
    }
    return out;
}
// The SHA-256 of the first attachment, as the stand-in spooled it.
QString firstAttachmentSha(const QJsonObject& message)
{
    for (const QJsonValue& f : message.value("fields").toArray()) {
        if (f.toArray().at(0).toString() == "attachment")
            return f.toArray().at(1).toObject().value("sha256").toString();
    }
    return QString();
}
QVariantMap fileOf(VeskOrder::OrderState state, const QString& id)
{
    return TestSupport::readJson(folderOf(state) + id);
}
}

QStringList TestPosting::subjects() const
{
    QStringList out;
    for (const QJsonObject& m : spool())
        out << field(m, "subject");
    return out;
}

// Returns the report texts in the order they came. The result of the wait is dropped on purpose:
// after a timeout the list is too short, and the caller's comparison shows it.
QStringList TestPosting::run(int expectedReports, int waitMs)
{
    // Connected before the run starts, so that a report made during the call itself is counted.
    QSignalSpy results(m_cloud.get(), &CloudComms::asyncResult);
    m_cloud->asyncPostOrders();
    // A run is over when it is no longer live and no step is pending.
    (void)QTest::qWaitFor(
        [&] { return results.count() >= expectedReports && !m_cloud->postingLive(); }, waitMs);
    // Gives surplus reports time to arrive; without the pause a run that reports once too often
    // could pass.
    QTest::qWait(50);
    QStringList texts;
    for (const QList<QVariant>& r : results)
        texts << r.at(0).toString();
    return texts;
}

void TestPosting::chain_data()
{
    QTest::addColumn<int>("orders");
    QTest::addColumn<bool>("transfer");
    QTest::addColumn<bool>("leadingXml");
    QTest::addColumn<QString>("ordersEmail");
    QTest::addColumn<QString>("ediEnabled");
    QTest::addColumn<QString>("remote");
    // chain() stores "kept" in the order beforehand. It survives where EDI is off, and is replaced
    // by the remote name where ediEnabled is "1".
    QTest::addColumn<QString>("receipt"); // supplierRcpt afterwards

    QTest::newRow("three orders and a transfer") << 3 << true << false << "orders@supplier.test"
                                                 << "1"
                                                 << "Varlo Shutters EDI"
                                                 << "Varlo Shutters EDI";
    // With nothing to send the run still ends with its one final empty report.
    QTest::newRow("empty folders") << 0 << false << false << "orders@supplier.test"
                                   << "0"
                                   << "Varlo Shutters EDI"
                                   << "kept";
    QTest::newRow("leading xml deleted") << 1 << false << true << "orders@supplier.test"
                                         << "0"
                                         << "Varlo Shutters EDI"
                                         << "kept";
    // Without an address for orders no mail goes at all, not even the confirmation to the shop,
    // yet the upload still takes place.
    QTest::newRow("no orders mail") << 2 << false << false << ""
                                    << "1"
                                    << "Varlo Shutters EDI"
                                    << "Varlo Shutters EDI";
    // Any text but "1" has to count as off, here "false" where other rows use "0".
    QTest::newRow("edi disabled") << 1 << false << false << "orders@supplier.test"
                                  << "false"
                                  << "Varlo Shutters EDI"
                                  << "kept";
    // EDI is on, so the receipt takes the remote name, but nothing is uploaded because that name
    // isn't one of Varlo Shutters.
    QTest::newRow("other supplier") << 1 << false << false << "orders@supplier.test"
                                    << "1"
                                    << "Other Blinds EDI"
                                    << "Other Blinds EDI";
}

void TestPosting::chain()
{
    QFETCH(int, orders);
    QFETCH(bool, transfer);
    QFETCH(bool, leadingXml);
    QFETCH(QString, ordersEmail);
    QFETCH(QString, ediEnabled);
    QFETCH(QString, remote);
    QFETCH(QString, receipt);
    Utils::settings->setValue("ordersemail", ordersEmail);
    writeEdi(ediEnabled, remote);
    for (int i = 0; i < orders; ++i)
        QVERIFY(writeOrder(VeskOrder::ForPosting, kIds[i], {{"supplierRcpt", "kept"}}));
    if (transfer)
        QVERIFY(writeOrder(VeskOrder::ForTransfer, "240305-1FX-9", {{"xto", "fitter"}}));
    // "0.xml" sorts before the order IDs, which start with "2", so it stands at the head of the
    // folder. The run has to remove it and go on to the order.
    if (leadingXml)
        QVERIFY(TestSupport::writeFile(folderOf(VeskOrder::ForPosting) + "0.xml", "<a/>"));

    // An upload needs both the switch and the right supplier: "1" with "Other Blinds EDI" gives
    // false, as does "false" with "Varlo Shutters EDI".
    const bool exporter = ediEnabled == "1" && remote.startsWith("Varlo Shutters");

    // One empty report per order and one at the end; a transfer step reports nothing.
    const QStringList reports = run(orders + 1);
    // Three orders and a transfer give four empty strings. A failure text among them would break
    // the comparison even if the count were right.
    QCOMPARE(reports, QStringList(QVector<QString>(orders + 1).toList()));
    QCOMPARE(files(VeskOrder::ForPosting), QStringList());
    QStringList posted;
    QStringList uploadNames;
    const QStringList atSupplier = uploads();
    QCOMPARE(atSupplier.size(), exporter ? orders : 0);
    for (int i = 0; i < orders; ++i) {
        posted << kIds[i];
        const QVariantMap file = fileOf(VeskOrder::Posted, kIds[i]);
        const QString upload = file.value("supplierUpload").toString();
        uploadNames << upload;
        QCOMPARE(file.value("uploaded").toBool(), exporter);
        if (exporter) {
            // The digits after the underscore can't be foretold, so the name is read from the
            // order file and then used to find the file at the supplier.
            QVERIFY2(QRegularExpression("^C111111_[0-9]+$").match(upload).hasMatch(),
                     qPrintable(upload));
            QVERIFY2(atSupplier.contains("Shutter_" + upload + ".xml"), qPrintable(upload));
            const QByteArray xml = TestSupport::readFile(
                Peers::dir(fixture("ftp")) + "/root/Orders/Shutter_" + upload + ".xml");
            QVERIFY(xml.contains("CustOrderID=\"" + kIds[i].toUtf8() + "\""));
        } else {
            QCOMPARE(upload, QString());
        }
        // The date is set whether or not there was an upload.
        QVERIFY(file.contains("sentDate"));
        QCOMPARE(file.value("xfrom").toString(), QString("Admin"));
        QCOMPARE(file.value("supplierRcpt").toString(), receipt);
        QVERIFY(QFileInfo::exists(Utils::ordersFolder + "b/" + kIds[i] + "-b"));
        QCOMPARE(
            cloudKeys(*m_cloud, account + "/jbs/").count(account + "/jbs/" + kIds[i] + ".vesk"), 1);
    }
    if (transfer) {
        posted << "240305-1FX-9";
        // The receiver's name from "xto" becomes part of the object key, which is why failures()
        // tries an empty and a path-like one.
        QCOMPARE(cloudKeys(*m_cloud, account + "/xfer/fitter/"),
                 QStringList{account + "/xfer/fitter/240305-1FX-9"});
    }
    posted.sort();
    QCOMPARE(files(VeskOrder::Posted), posted);
    // One object marks the change however many orders were sent; a run without orders must not
    // create it.
    QCOMPARE(cloudKeys(*m_cloud, account + "/mod/"),
             orders ? QStringList{account + "/mod/jbs"} : QStringList());

    const QList<QJsonObject> mails = spool();
    // A mismatch ends the test here, so the loop below can rely on complete pairs and read at(i +
    // 1) without a further check.
    QCOMPARE(mails.size(), ordersEmail.isEmpty() ? 0 : 2 * orders);
    // Mails come in pairs, the supplier's first and then the shop's confirmation. Indexes 4 and 5
    // thus belong to kIds[2], hence the i / 2.
    for (int i = 0; i < mails.size(); i += 2) {
        const QJsonObject& supplier = mails.at(i);
        const QJsonObject& confirm = mails.at(i + 1);
        const QString ref = "Ref " + kIds[i / 2].right(1);
        QCOMPARE(field(supplier, "to"), QString("orders@supplier.test"));
        // The shop's name takes two shapes: hyphens replace its spaces and brackets in the sender,
        // while the subject keeps it with the double space.
        QCOMPARE(field(supplier, "from"), QString("Acme-Blinds-UK <shop@example.com>"));
        QCOMPARE(field(supplier, "subject"),
                 "Varlo Shutters Order from: Acme  Blinds (UK) Ref: " + ref);
        // The upload line and the XML under the supplier's name only when an upload went.
        const QString upload = uploadNames.at(i / 2);
        if (exporter) {
            QVERIFY(field(supplier, "html").contains("<p>Upload ID: Shutter_" + upload + ".xml"));
            QCOMPARE(attachments(supplier), QStringList{"Shutter_" + upload + ".xml"});
            // The same XML as the supplier's server got.
            const QByteArray xml = TestSupport::readFile(
                Peers::dir(fixture("ftp")) + "/root/Orders/Shutter_" + upload + ".xml");
            // The spool is asked for the attachment's SHA-256, so the supplier's file is hashed to
            // compare the two.
            QCOMPARE(firstAttachmentSha(supplier),
                     QString::fromLatin1(
                         QCryptographicHash::hash(xml, QCryptographicHash::Sha256).toHex()));
        } else {
            QVERIFY(!field(supplier, "html").contains("Upload ID"));
            QCOMPARE(attachments(supplier), QStringList());
        }
        QCOMPARE(field(confirm, "to"), QString("shop@example.com"));
        QCOMPARE(field(confirm, "from"), QString("Varlo Shutters App<no-reply@mail.test>"));
        QCOMPARE(field(confirm, "subject"), kConfirmSubject + ref);
        // The confirmation carries the order itself, whether or not an XML file was uploaded.
        QCOMPARE(attachments(confirm), QStringList{kIds[i / 2] + ".vlo"});
    }
}

void TestPosting::failures_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<QString>("folder"); // where the order ends: post, posted, xfer
    QTest::addColumn<int>("mails");
    QTest::addColumn<int>("mailed"); // the order file's record
    QTest::addColumn<int>("uploads"); // files on the supplier's server

    const QString noqueue = "{\"message\": \"Thank you.\"}";
    QTest::newRow("edi.cfg missing")
        << "noedi"
        << QStringList{"Missing configuration file (edi.cfg). Try logging out and back in or "
                       "contact support."}
        << "post" << 0 << 0 << 0;
    // The upload comes before the mail, so one file is at the supplier although no mail was
    // accepted. Mail refusals are expected to report the same text twice.
    QTest::newRow("supplier mail refused")
        << "supplier" << QStringList{noqueue, noqueue} << "post" << 0 << 0 << 1;
    // The supplier's mail has gone by then: one mail spooled and "mailed" at 1, but the order
    // stays queued until the confirmation goes too.
    QTest::newRow("confirmation refused")
        << "confirm" << QStringList{noqueue, noqueue} << "post" << 1 << 1 << 1;
    QTest::newRow("unloadable order")
        << "unloadable" << QStringList{"Failed to load order 240305-1FX-1"} << "post" << 0 << 0
        << 0;
    QTest::newRow("transfer without receiver")
        << "noxto" << QStringList{"The order 240305-1FX-9 has no valid receiving user."} << "xfer"
        << 0 << 0 << 0;
    // "../x" would lead out of the receiver's folder, so it is refused with the same text as an
    // empty name.
    QTest::newRow("transfer to a bad name")
        << "badxto" << QStringList{"The order 240305-1FX-9 has no valid receiving user."} << "xfer"
        << 0 << 0 << 0;
    QTest::newRow("user removed")
        << "removed"
        << QStringList{"The user ID: Admin has been removed from this Varlo Shutters account"}
        << "post" << 0 << 0 << 0;
    // Being offline is no error to the user: nothing is reported, and the order stays queued.
    QTest::newRow("offline") << "offline" << QStringList() << "post" << 0 << 0 << 0;
    QTest::newRow("undeletable xml")
        << "xml" << QStringList{"Failed to remove 0.xml"} << "post" << 0 << 0 << 0;
}

void TestPosting::failures()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, reports);
    QFETCH(QString, folder);
    QFETCH(int, mails);
    QFETCH(int, mailed);
    QFETCH(int, uploads);
    writeEdi("1", "Varlo Shutters EDI");
    // The suffix covers both "noxto" and "badxto", the two rows that queue a transfer instead of
    // an order.
    const QString id = setup.endsWith("xto") ? "240305-1FX-9" : kIds[0];
    if (setup.endsWith("xto")) {
        QVERIFY(writeOrder(VeskOrder::ForTransfer, id, {{"xto", setup == "badxto" ? "../x" : ""}}));
    } else if (setup == "unloadable") {
        QVERIFY(TestSupport::writeFile(folderOf(VeskOrder::ForPosting) + id, "not an order"));
    } else {
        queueOrders(1);
    }
    std::unique_ptr<TestSupport::UnwritableFolder> locked;
    if (setup == "noedi")
        QFile::remove(Utils::cfgFolder + "/edi.cfg");
    if (setup == "supplier")
        QVERIFY(CloudTest::setMailMode(fixture("mail"), "noqueue"));
    // One mode per mail in turn: the supplier's is accepted, and the confirmation after it is
    // refused.
    if (setup == "confirm")
        QVERIFY(CloudTest::setMailMode(fixture("mail"), "ok,noqueue"));
    if (setup == "removed") {
        // The list holds only "admin", so the user "Admin" counts as removed: IDs are compared
        // with case.
        useStaff({"admin:Lower Case::"});
        // Loaded beforehand so that the empty orderID() checked below shows that the run let go of
        // the order.
        QVERIFY(m_order->loadOrder(id, VeskOrder::ForPosting, false));
    }
    if (setup == "offline") {
        QMap<QString, QString> values = CloudTest::storageDeployment(*m_peer);
        // Nothing listens on a closed port, so the connectivity page can't be reached although the
        // store itself is up.
        values.insert("cloud/connectivityUrl",
                      QStringLiteral("http://127.0.0.1:%1/").arg(CloudTest::closedPort()));
        m_deployment.use(values);
        m_cloud = std::make_unique<Cloud>(m_order.get());
        m_cloud->setNetworkBounds(3000, 3000, 3000);
    }
    if (setup == "xml") {
        QVERIFY(TestSupport::writeFile(folderOf(VeskOrder::ForPosting) + "0.xml", "<a/>"));
        // Locked only after the order and the XML file are written, since neither could be created
        // afterwards.
        locked = std::make_unique<TestSupport::UnwritableFolder>(folderOf(VeskOrder::ForPosting));
        if (!locked->ready())
            QSKIP(qPrintable(locked->why()));
    }
    // Taken after all the setup, so that what is new in the later list comes from the run alone.
    const QStringList before = dataFiles();

    // A silent row waits for one report that must not come: qMax(1, 0) is 1, so the wait runs its
    // full 1500 ms and the list has to be empty. The other rows finish as soon as their reports
    // are in.
    const QStringList texts = run(qMax(1, int(reports.size())), reports.isEmpty() ? 1500 : 20000);
    QCOMPARE(texts, reports);
    QVERIFY(!m_cloud->postingLive());
    const VeskOrder::OrderState state = folder == "post" ? VeskOrder::ForPosting
        : folder == "xfer"                               ? VeskOrder::ForTransfer
                                                         : VeskOrder::Posted;
    QVERIFY(QFileInfo::exists(folderOf(state) + id));
    QCOMPARE(files(VeskOrder::Posted), QStringList());
    QCOMPARE(spool().size(), mails);
    // The unloadable file isn't JSON, so there is no record in it to read.
    if (setup != "unloadable")
        QCOMPARE(fileOf(state, id).value("mailed").toInt(), mailed);
    // An upload that went is recorded, so the next run does not upload again.
    const QStringList atSupplier = this->uploads();
    QCOMPARE(atSupplier.size(), uploads);
    if (uploads) {
        const QVariantMap file = fileOf(state, id);
        QVERIFY(file.value("uploaded").toBool());
        QCOMPARE(atSupplier,
                 QStringList{"Shutter_" + file.value("supplierUpload").toString() + ".xml"});
    }
    if (setup == "confirm" || setup == "supplier" || setup == "unloadable" || setup == "removed")
        QCOMPARE(m_order->orderID(), QString());
    if (setup == "confirm")
        QCOMPARE(m_cloud->pending(), QList<int>());
    // Nothing written outside the order folders' own files, backups and the supplier's XML.
    for (const QString& f : dataFiles())
        QVERIFY2(before.contains(f) || f.startsWith("Orders/") || f == "tmp/Shutter" + id + ".xml",
                 qPrintable(f));
    // Unlocks the folder again; if a check ends the test early, the destructor of locked takes
    // this over.
    locked.reset();
}

void TestPosting::retry_data()
{
    QTest::addColumn<QString>("first"); // how the first run fails
    QTest::addColumn<QString>("between"); // what the user does before the next run
    QTest::addColumn<QStringList>("nextSubjects");
    QTest::addColumn<bool>("uploadAgain"); // the next run logs in to the supplier's server
    QTest::addColumn<bool>("newName"); // ... and uploads under a new name beside the old file

    const QStringList both{"Varlo Shutters Order from: Acme  Blinds (UK) Ref: Ref 1",
                           kConfirmSubject + "Ref 1"};
    // The upload is already recorded, so the next run sends both mails but doesn't log in to the
    // supplier's server again.
    QTest::newRow("after a refused supplier mail") << "noqueue"
                                                   << "" << both << false << false;
    QTest::newRow("after a refused confirmation")
        << "ok,noqueue"
        << "" << QStringList{kConfirmSubject + "Ref 1"} << false << false;
    // Saving without a change keeps the records, so only the missing confirmation is sent.
    QTest::newRow("queued again unchanged")
        << "ok,noqueue"
        << "requeue" << QStringList{kConfirmSubject + "Ref 1"} << false << false;
    // An edit makes the mailed order out of date: everything goes again, but under the old upload
    // name, so the supplier's file is overwritten and not doubled.
    QTest::newRow("queued again edited") << "ok,noqueue"
                                         << "edit" << both << true << false;
    // A resent order counts as a fresh one and gets its own upload name, so the first file stays
    // beside the new one.
    QTest::newRow("resent") << "ok,noqueue"
                            << "resend" << both << true << true;
    QTest::newRow("imported with stale records") << "ok,noqueue"
                                                 << "import" << both << true << true;
    // Last: once the application is told to exit, no later wait in this process runs.
    QTest::newRow("wait ended by exit") << "exit"
                                        << "" << both << false << false;
}

void TestPosting::retry()
{
    QFETCH(QString, first);
    QFETCH(QString, between);
    QFETCH(QStringList, nextSubjects);
    QFETCH(bool, uploadAgain);
    QFETCH(bool, newName);
    const QString id = kIds[0];
    // The exit row keeps the "0" from init(), so no upload comes before the wait it wants to
    // interrupt.
    if (first != "exit")
        writeEdi("1", "Varlo Shutters EDI");
    queueOrders(1);
    if (first == "exit") {
        // The mail is held for 2000 ms and the exit comes after 500, so it falls inside the wait
        // for the answer.
        QVERIFY(CloudTest::setMailMode(fixture("mail"), "delay=2000"));
        QTimer::singleShot(500, [] { QCoreApplication::exit(0); });
    } else {
        QVERIFY(CloudTest::setMailMode(fixture("mail"), first));
    }
    // The reports are ignored here; the state of the order file tells how far the run got.
    run(2);
    QVERIFY(QFileInfo::exists(folderOf(VeskOrder::ForPosting) + id));
    QVERIFY(!QFileInfo::exists(folderOf(VeskOrder::Posted) + id));
    const QVariantMap partly = fileOf(VeskOrder::ForPosting, id);
    // "mailed" counts the accepted mails: 0 for none, 1 once the supplier's has gone, 2 when the
    // confirmation has followed.
    QCOMPARE(partly.value("mailed").toInt(), first == "ok,noqueue" ? 1 : 0);
    const int mailsBefore = int(spool().size());
    if (first == "exit") {
        // Nothing recorded, moved or mailed.
        QVERIFY(!partly.contains("sentDate"));
        QCOMPARE(mailsBefore, 0);
        return;
    }
    // The upload went and is recorded before the mail that failed.
    const QString firstUpload = partly.value("supplierUpload").toString();
    QVERIFY(partly.value("uploaded").toBool());
    QCOMPARE(uploads(), QStringList{"Shutter_" + firstUpload + ".xml"});
    // An upload that overwrites a file under the same name leaves the list of files as it was. New
    // lines in this log are what gives it away.
    const QString logins = Peers::dir(fixture("ftp")) + "/connections.log";
    const int loginsBefore = TestSupport::readFile(logins).count('\n');

    if (between == "requeue" || between == "edit") {
        QVERIFY(m_order->loadOrder(id, VeskOrder::ForPosting, true));
        // The only difference between the two rows: this flag decides whether saving keeps or
        // drops the records of the first run.
        m_order->set_changed(between == "edit");
        QVERIFY(m_order->saveOrder(1));
    } else if (between == "resend") {
        // Resending starts from a posted order, but this one is still queued after the refused
        // confirmation, so it is moved first.
        QVERIFY(VeskOrder::moveOrderTo(id, VeskOrder::ForPosting, VeskOrder::Posted));
        QVERIFY(m_order->loadOrder(id, VeskOrder::Posted, false));
        QVERIFY(m_order->saveOrder(2));
    } else if (between == "import") {
        const QString outside = Utils::appDataFolder + "/tmp/outside.vlo";
        // The file leaves the order folders with its records still inside; incomingOrderFile() has
        // to strip them, as checked below.
        QVERIFY(QFile::rename(folderOf(VeskOrder::ForPosting) + id, outside));
        m_order->incomingOrderFile(outside);
        QVERIFY(QFileInfo::exists(Utils::ordersFolder + id));
        QVERIFY(!TestSupport::readJson(Utils::ordersFolder + id).contains("mailed"));
        QVERIFY(m_order->loadOrder(id, VeskOrder::InProgress, false));
        QVERIFY(m_order->saveOrder(1));
    }
    if (!between.isEmpty()) {
        const QVariantMap queued = fileOf(VeskOrder::ForPosting, id);
        // Only the unchanged order keeps its count of 1. The edited, resent and imported ones
        // start again from 0.
        QCOMPARE(queued.value("mailed").toInt(), between == "requeue" ? 1 : 0);
    }
    m_order->clear();

    QCOMPARE(run(2), (QStringList{QString(), QString()}));
    // mid() skips the mails of the first run, so with one mail before, the comparison starts at
    // the second subject.
    QCOMPARE(subjects().mid(mailsBefore), nextSubjects);
    const QVariantMap sent = fileOf(VeskOrder::Posted, id);
    QCOMPARE(sent.value("mailed").toInt(), 2);
    QVERIFY(sent.value("uploaded").toBool());
    QCOMPARE(TestSupport::readFile(logins).count('\n') > loginsBefore, uploadAgain);
    const QString nextUpload = sent.value("supplierUpload").toString();
    QCOMPARE(nextUpload != firstUpload, newName);
    // One file per order at the supplier, overwritten; a fresh send adds its own.
    QStringList atSupplier{"Shutter_" + firstUpload + ".xml"};
    if (newName)
        atSupplier << "Shutter_" + nextUpload + ".xml";
    // uploads() is sorted, and the new name may come before or after the old one.
    atSupplier.sort();
    QCOMPARE(uploads(), atSupplier);
    // The supplier got the order when its mail went.
    if (nextSubjects.size() == 1)
        QCOMPARE(sent.value("sentDate"), partly.value("sentDate"));
}

void TestPosting::overlap_data()
{
    QTest::addColumn<QString>("during"); // what happens while the first supplier mail waits
    QTest::addColumn<int>("sent"); // orders that reach "posted/"
    QTest::addColumn<QString>("report");

    // A second start during a live run must not send any order twice; all three still go once.
    QTest::newRow("send twice") << "send" << 3 << "";
    QTest::newRow("stop then send") << "stopsend" << 3 << "";
    // A stop lets the order in hand finish, with both of its mails, and leaves the other two
    // queued.
    QTest::newRow("stop") << "stop" << 1 << "";
    QTest::newRow("stop with a fetch queued") << "stopfetch" << 1 << "";
    // The run uses the shared order object. When that is emptied during the wait, the order can't
    // be completed and has to stay queued.
    QTest::newRow("order object cleared")
        << "clear" << 0 << "Sending of order 240305-1FX-1 was interrupted; it stays queued.";
}

void TestPosting::overlap()
{
    QFETCH(QString, during);
    QFETCH(int, sent);
    QFETCH(QString, report);
    writeEdi("1", "Varlo Shutters EDI");
    queueOrders(3);
    // Holds the answer long enough for the timer below, set to 1000 ms, to act in the middle of
    // the wait.
    QVERIFY(CloudTest::setMailMode(fixture("mail"), "delay=2000"));
    // Inside the first supplier mail's wait, after the first upload.
    QTimer::singleShot(1000, [&] {
        if (during == "send") {
            m_cloud->asyncPostOrders();
        } else if (during == "stopsend") {
            m_cloud->stopPosting();
            m_cloud->asyncPostOrders();
        } else if (during == "stop") {
            m_cloud->stopPosting();
        } else if (during == "stopfetch") {
            // Queued before the stop, to show that a waiting fetch neither keeps the run alive nor
            // starts it again.
            m_cloud->asyncGetTransfers();
            m_cloud->stopPosting();
        } else {
            m_order->clear();
        }
    });
    QSignalSpy results(m_cloud.get(), &CloudComms::asyncResult);
    m_cloud->asyncPostOrders();
    QTRY_VERIFY_WITH_TIMEOUT(!m_cloud->postingLive(), 30000);
    // A stopped run could still be revived by a step already under way, so the state is checked
    // again after a pause.
    QTest::qWait(300);
    QVERIFY(!m_cloud->postingLive());
    QCOMPARE(files(VeskOrder::Posted).size(), sent);
    // No order may be lost: with one sent after a stop, the other two must still be queued.
    QCOMPARE(files(VeskOrder::ForPosting).size(), 3 - sent);
    // One supplier mail per order, never two.
    const QStringList all = subjects();
    for (const QString& id : kIds) {
        const QString subject =
            "Varlo Shutters Order from: Acme  Blinds (UK) Ref: Ref " + id.right(1);
        QVERIFY(all.count(subject) <= 1);
    }
    // When the object is cleared only the supplier's mail of the first order went; otherwise each
    // sent order has its pair.
    QCOMPARE(all.size(), during == "clear" ? 1 : 2 * sent);
    // Each order uploaded once; nothing after a stop.
    QCOMPARE(uploads().size(), during == "clear" ? 1 : sent);
    // The number of reports differs between the rows, so it is enough that the expected text is
    // among them.
    bool found = false;
    for (const QList<QVariant>& r : results)
        found = found || r.at(0).toString() == report;
    QVERIFY(found);
    if (during == "clear") {
        // The supplier's mail was accepted before the interruption was noticed, and it must be
        // recorded, or the next run would send it again.
        QCOMPARE(fileOf(VeskOrder::ForPosting, kIds[0]).value("mailed").toInt(), 1);
        const QString recorded =
            fileOf(VeskOrder::ForPosting, kIds[0]).value("supplierUpload").toString();
        QCOMPARE(uploads(), QStringList{"Shutter_" + recorded + ".xml"});
        // Three orders and the final report make four. Five mails are left, one for the first
        // order and two for each of the others. Even at 2 s each they take about 10 s, within the
        // 20 s that run() waits.
        QCOMPARE(run(4), (QStringList{QString(), QString(), QString(), QString()}));
        // mid(1) leaves out the supplier mail of the interrupted run, so a count of 0 means that
        // it wasn't repeated.
        QCOMPARE(subjects().mid(1).count("Varlo Shutters Order from: Acme  Blinds (UK) Ref: Ref 1"),
                 0);
        QCOMPARE(files(VeskOrder::Posted).size(), 3);
        QCOMPARE(uploads().size(), 3);
        // The first order keeps its upload name, which together with the total of three files
        // shows that it wasn't uploaded under a second one.
        QCOMPARE(fileOf(VeskOrder::Posted, kIds[0]).value("supplierUpload").toString(), recorded);
    }
}

QTEST_GUILESS_MAIN(TestPosting)
#include "tst_posting.moc"
