// The order store: files moving through the state folders with their backups and fresh times,
// saving and copying, loading (search, renaming, Astragal rule, date fallback), transfers, and
// failures that must lose nothing.
#include "foundation/appsettings.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/optiongroup.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

namespace {

// Has the form of a generated ID but ends in 7, so it cannot clash with the first ID that the
// reset sequence hands out, which ends in 1.
const QString kID = QStringLiteral("240305-3AB-7");
// Lower case with letters in it, so that toUpper() gives a different name for renameOnOpen().
const QString kUuid = QStringLiteral("3f2a9c1e-8b4d-4e2f-9a1b-0c3d5e7f9a2b");
// The parts match what init() sets: 240305 for 5 March 2024, 3 for the device number, AB for the
// user ID, and 1 for the first number of the sequence.
const QString kNewID = QStringLiteral("240305-3AB-1"); // first dated ID of the fixed day
const QStringList kFolders = {QString(),
                              QStringLiteral("in/"),
                              QStringLiteral("post/"),
                              QStringLiteral("posted/"),
                              QStringLiteral("xfer/"),
                              QStringLiteral("b/")};

// Nothing is inserted between the two parts, so the argument must bring its own folder, as in
// "post/" + kID.
QString orders(const QString& relative)
{
    return Utils::ordersFolder + relative;
}

// The default fixture is an order for Bea Lowe with two items; several tests below rely on both
// facts.
QByteArray fixtureBytes(const char* name = "store_order.json")
{
    return TestSupport::readFile(
        TestSupport::fixture(QStringLiteral("orders/") + QLatin1String(name)));
}

// Places an order file, 70 days old, so that a move's fresh time shows.
void place(const QString& relative, const QByteArray& data = fixtureBytes())
{
    // QVERIFY returns from this helper only. The failure is recorded, but the calling test carries
    // on.
    QVERIFY(TestSupport::writeFile(orders(relative), data));
    QFile file(orders(relative));
    // setFileTime() needs an open file, and ReadWrite opens it without cutting the contents just
    // written.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-70),
                             QFileDevice::FileModificationTime));
}

// Every file of the six state folders, as "folder/name".
QStringList listAll()
{
    // The final sort runs over the full "folder/name" strings, so expected lists must be sorted
    // the same way: digits come before letters, which puts the orders folder's own files ahead of
    // "b/", "in/" and "post/".
    QStringList all;
    for (const QString& folder : kFolders) {
        const QDir dir(orders(folder));
        // QDir::Files leaves out directories, so the state folders inside the orders folder are
        // not listed as its contents.
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
            all << folder + name;
    }
    all.sort();
    return all;
}

// A plain file where a folder should be makes every move into it fail, whatever rights the test
// runs with. Pass the name without a trailing slash, since it becomes a file name. init() puts the
// folder back.
void replaceWithFile(const QString& folder)
{
    QVERIFY(QDir(orders(folder)).removeRecursively());
    QVERIFY(TestSupport::writeFile(orders(folder), "not a folder"));
}

// Escaping keeps characters such as the dot literal. The pattern is not anchored, so it matches a
// message that goes on with an ID. A message announced with ignoreMessage() must actually arrive,
// or the test fails.
QRegularExpression text(const char* pattern)
{
    return QRegularExpression(QRegularExpression::escape(QLatin1String(pattern)));
}

// Each value is one row of lifecycle_data(). It travels through an int column and is cast back in
// lifecycle().
enum Action {
    SaveNew,
    Queue,
    Requeue,
    SaveQueued,
    OpenQueued,
    Send,
    PassToSelf,
    PassToOther,
    TransferUploaded,
    OpenReceived,
    OpenSent,
    OpenTransfer,
    OpenBackup,
    Delete,
};

}

// Works on real files below the orders folder, with one order object shared by all tests. init()
// rebuilds the folders, the clock, the settings and the order before each test and each data row,
// so no row depends on another. Failures are checked from both sides: the files that must survive
// on disk, and the state the order must keep in memory.
class TestOrderStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void lifecycle_data();
    void lifecycle();
    void saveUnchanged();
    void saveFailsWithoutSource_data();
    void saveFailsWithoutSource();
    void copyOrder_data();
    void copyOrder();
    void saveIsByteIdentical();
    void searchOrder();
    void renameOnOpen_data();
    void renameOnOpen();
    void openWithoutMove();
    void astragalRule();
    void dateFallback();
    void binaryFile();
    void notJson();
    void importPath();
    void transferToOther();
    void transferRefused_data();
    void transferRefused();
    void transferMoveFails();
    void queueFails();
    void directoryAtTarget();
    void backupFails();
    void reopenClash();
    void missingFiles();
    void unreadableFile();
    void appointmentTypes_data();
    void appointmentTypes();
    void hostileIDs_data();
    void hostileIDs();

private:
    // Performs one action on the shared order and returns whether every step of it succeeded. The
    // needed file must already be in place.
    bool run(Action action);

    // Declared before the order so that it is destroyed after it, the same sequence that
    // cleanupTestCase() follows.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<VeskOrder> m_order;
};

void TestOrderStore::initTestCase()
{
    TestSupport::initApplicationFolders();
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_order = std::make_unique<VeskOrder>();
    // The models are created once for the whole run; init() only empties the order and does not
    // rebuild them.
    m_order->createModels(*m_engine, qobject_cast<QGuiApplication*>(qApp));
}

void TestOrderStore::cleanupTestCase()
{
    Utils::setNow(QDateTime());
    // The order was given the engine in createModels(), so it is released first.
    m_order.reset();
    m_engine.reset();
}

void TestOrderStore::init()
{
    // Everything is removed, not just the files, because some tests swap a folder for a file or
    // leave a directory under an order's name.
    QDir(Utils::ordersFolder).removeRecursively();
    for (const QString& folder : kFolders)
        QVERIFY(QDir().mkpath(orders(folder)));
    // New IDs contain the date, so a fixed day makes them predictable: 5 March 2024 gives 240305.
    Utils::setNow(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    appSettings* s = Utils::settings;
    // Clearing the counters restarts the numbering at 1; otherwise a second row would not get
    // kNewID. The other keys are defaults and lists that single tests set for themselves.
    for (const char* key : {"doy", "orderSeq", "ordnum", "xfer", "fit_d", "qprc_b", "aptypes_sl"})
        s->remove(QString::fromLatin1(key));
    s->setValue(QStringLiteral("device_n"), 3);
    s->setValue(QStringLiteral("userID_s"), QStringLiteral("AB"));
    s->setValue(QStringLiteral("userName_s"), QStringLiteral("Ann Able"));
    // The two lists run in parallel: the position of a name gives its ID, so "Cy Dee" at index 1
    // stands for "CD".
    s->setValue(QStringLiteral("users"), QStringList{"Ann Able", "Cy Dee"});
    s->setValue(QStringLiteral("uidList"), QStringList{"AB", "CD"});
    m_order->clear();
    m_order->set_orderState(VeskOrder::UnKnown);
    // No event loop runs between tests, so objects handed to deleteLater() would pile up. This
    // deletes them before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool TestOrderStore::run(Action action)
{
    VeskOrder& o = *m_order;
    switch (action) {
    case SaveNew:
        // A new order does not count as changed, and saveOrder() writes nothing for an unchanged
        // one, so the flag is set by hand.
        o.newOrder();
        o.set_changed(true);
        return o.saveOrder();
    case Queue:
        // Loading with false leaves the file where it is, so the move seen in the result comes
        // from the save.
        return o.loadOrder(kID, VeskOrder::InProgress, false) && o.saveOrder(1);
    case Requeue:
        // The same target folder as Queue, but starting from a posted order and with state 2.
        return o.loadOrder(kID, VeskOrder::Posted, false) && o.saveOrder(2);
    case SaveQueued:
        if (!o.loadOrder(kID, VeskOrder::ForPosting, false))
            return false;
        o.set_changed(true);
        // Saving a queued order with state 0 takes it out of the queue: the file ends up back in
        // the orders folder.
        return o.saveOrder(0);
    case OpenQueued:
        return o.loadOrder(kID, VeskOrder::ForPosting, true);
    case Send:
        if (!o.loadOrder(kID, VeskOrder::ForPosting, false))
            return false;
        o.set_sentDate(QDateTime::currentDateTime());
        o.set_changed(true);
        // The save writes the sent date while the file is still queued, and only then does
        // posted() move it. With the order reversed, the save would not find its file in the
        // queue.
        return o.saveOrder(3) && VeskOrder::posted(kID);
    case PassToSelf:
        return o.loadOrder(kID, VeskOrder::InProgress, false)
            && o.xferOrderTo(QStringLiteral("Ann Able"));
    case PassToOther:
        return o.loadOrder(kID, VeskOrder::InProgress, false)
            && o.xferOrderTo(QStringLiteral("Cy Dee"));
    case TransferUploaded:
        // A static move that works on files alone; the shared order stays empty.
        return VeskOrder::moveOrderTo(kID, VeskOrder::ForTransfer, VeskOrder::Posted);
    case OpenReceived:
        return o.loadOrder(kID, VeskOrder::Received, true);
    case OpenSent:
        return o.loadOrder(kID, VeskOrder::Posted, true);
    case OpenTransfer:
        return o.loadOrder(kID, VeskOrder::ForTransfer, true);
    case OpenBackup:
        // The ID is the file name, so a backup is opened with its "-b" ending.
        return o.loadOrder(kID + QStringLiteral("-b"), VeskOrder::Backup, true);
    case Delete:
        return o.deleteOrder(kID, VeskOrder::Posted);
    }
    return false;
}

// Each row gives the file to start from, the action, the complete set of files afterwards, the
// file whose time must be fresh, and the resulting order state. As the file list is complete, a
// leftover in the old folder fails the row just as a missing backup does.
void TestOrderStore::lifecycle_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("moved"); // the file whose time must be fresh, or empty
    QTest::addColumn<int>("state");
    // Moves leave a backup named after the order with "-b" appended, here b/240305-3AB-7-b.
    const QString b = QStringLiteral("b/") + kID + QStringLiteral("-b");
    // A first save has no earlier file, so there is no backup and no move whose time could be
    // checked.
    QTest::newRow("first save") << "" << int(SaveNew) << QStringList{kNewID} << "" << 0;
    QTest::newRow("queue") << kID << int(Queue) << QStringList{b, "post/" + kID} << "post/" + kID
                           << 3;
    QTest::newRow("re-queue") << "posted/" + kID << int(Requeue) << QStringList{b, "post/" + kID}
                              << "post/" + kID << 3;
    QTest::newRow("edit queued") << "post/" + kID << int(SaveQueued) << QStringList{kID, b} << kID
                                 << 0;
    QTest::newRow("open queued") << "post/" + kID << int(OpenQueued) << QStringList{kID, b} << kID
                                 << 0;
    // The state stays at 3 because posted() is static and cannot update the open order.
    QTest::newRow("sent") << "post/" + kID << int(Send) << QStringList{b, "posted/" + kID}
                          << "posted/" + kID << 3;
    QTest::newRow("pass to self") << kID << int(PassToSelf) << QStringList{b, "in/" + kID}
                                  << "in/" + kID << 0;
    QTest::newRow("pass to other")
        << kID << int(PassToOther) << QStringList{b, "xfer/" + kID} << "xfer/" + kID << 0;
    QTest::newRow("transfer uploaded") << "xfer/" + kID << int(TransferUploaded)
                                       << QStringList{b, "posted/" + kID} << "posted/" + kID << 0;
    QTest::newRow("open received")
        << "in/" + kID << int(OpenReceived) << QStringList{kID, b} << kID << 0;
    QTest::newRow("open sent") << "posted/" + kID << int(OpenSent) << QStringList{kID, b} << kID
                               << 0;
    QTest::newRow("open transfer")
        << "xfer/" + kID << int(OpenTransfer) << QStringList{kID, b} << kID << 0;
    // The backup is treated like any other order: it moves out under its own name and leaves a
    // backup of itself, b/240305-3AB-7-b-b.
    QTest::newRow("open backup") << b << int(OpenBackup) << QStringList{kID + "-b", b + "-b"}
                                 << kID + "-b" << 0;
    // Deleting takes the file out of its folder but still leaves a backup.
    QTest::newRow("delete") << "posted/" + kID << int(Delete) << QStringList{b} << "" << 0;
}

void TestOrderStore::lifecycle()
{
    QFETCH(QString, start);
    QFETCH(int, action);
    QFETCH(QStringList, expected);
    QFETCH(QString, moved);
    QFETCH(int, state);
    // The first-save row has no starting file.
    if (!start.isEmpty())
        place(start);
    QVERIFY(run(Action(action)));
    expected.sort();
    QCOMPARE(listAll(), expected);
    QCOMPARE(m_order->orderState(), state);
    // These two actions load no order, so the flag would say nothing about them.
    if (action != Delete && action != TransferUploaded)
        QVERIFY(!m_order->changed());
    if (!moved.isEmpty()) {
        // place() dated the file 70 days back, so a time within a minute of now proves that the
        // move refreshed it. The real clock is used here because file times do not follow the
        // fixed one from init().
        const QDateTime mtime = QFileInfo(orders(moved)).lastModified();
        QVERIFY2(qAbs(mtime.secsTo(QDateTime::currentDateTime())) < 60,
                 qPrintable(mtime.toString(Qt::ISODate)));
    }
}

// An unchanged order counts as saved, so the call returns true without writing a file. After
// clear() no order is open, and the same kind of call returns false.
void TestOrderStore::saveUnchanged()
{
    m_order->newOrder();
    QVERIFY(m_order->saveOrder());
    QCOMPARE(listAll(), QStringList());
    m_order->clear();
    QVERIFY(!m_order->saveOrder(0)); // no order open
}

void TestOrderStore::saveFailsWithoutSource_data()
{
    QTest::addColumn<int>("state");
    // State 1 moves an existing file into the queue, and a new order has none.
    QTest::newRow("queue a never-saved order") << 1;
    // State 3 expects the file to be in the queue already.
    QTest::newRow("save a queued order that is not queued") << 3;
}

// The save must fail without leaving a half-made file, and changed must stay set so that the
// user's edits still count as unsaved.
void TestOrderStore::saveFailsWithoutSource()
{
    QFETCH(int, state);
    m_order->newOrder();
    m_order->set_changed(true);
    QTest::ignoreMessage(QtCriticalMsg, text("Failed to move order "));
    QVERIFY(!m_order->saveOrder(state));
    QCOMPARE(listAll(), QStringList());
    QVERIFY(m_order->changed());
}

void TestOrderStore::copyOrder_data()
{
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("expected");
    // The remark goes on a line of its own: "Back door" becomes "Back door", a line break, then
    // "Copy of: 240305-3AB-7". Without notes there is no leading line break.
    QTest::newRow("with notes") << "Back door" << QString("Back door\nCopy of: " + kID);
    QTest::newRow("without notes") << "" << QString("Copy of: " + kID);
}

void TestOrderStore::copyOrder()
{
    QFETCH(QString, notes);
    QFETCH(QString, expected);
    place(kID);
    QVERIFY(m_order->loadOrder(kID, VeskOrder::InProgress, false));
    m_order->set_orderNotes(notes);
    // A state other than InProgress is set first, so the check below proves that copying resets
    // it.
    m_order->set_orderState(VeskOrder::ForPosting);
    m_order->copyOrder();
    QCOMPARE(m_order->orderID(), kNewID);
    QCOMPARE(m_order->orderNotes(), expected);
    QCOMPARE(m_order->orderState(), int(VeskOrder::InProgress));
    // The copy must not inherit the date of the original.
    QVERIFY(!m_order->date().isValid());
    QVERIFY(!m_order->changed());
    // The copy is already on disk and the flag is clear, so no further save is needed. The new ID
    // ends in 1 and sorts before the original's 7.
    QCOMPARE(listAll(), QStringList({kNewID, kID}));
    // The notes were changed in memory before copying; they must not reach the original's file.
    QCOMPARE(TestSupport::readFile(orders(kID)), fixtureBytes());
}

void TestOrderStore::saveIsByteIdentical()
{
    place(kID);
    QVERIFY(m_order->loadOrder(kID, VeskOrder::InProgress, false));
    // Without the flag nothing would be written and the comparison would pass for the wrong
    // reason.
    m_order->set_changed(true);
    QVERIFY(m_order->saveOrder());
    // Comparing as text gives a readable message when the bytes differ.
    QCOMPARE(QString::fromUtf8(TestSupport::readFile(orders(kID))),
             QString::fromUtf8(fixtureBytes()));
}

void TestOrderStore::searchOrder()
{
    place("in/" + kID);
    // The second file has another customer name, so the name that is loaded tells which folder was
    // searched first: "in/" comes before "post/".
    place("post/" + kID, QByteArray(R"({"custName":"Queued"})"));
    QVERIFY(m_order->loadOrder(kID, VeskOrder::UnKnown, false));
    QCOMPARE(m_order->custName(), QStringLiteral("Bea Lowe"));
    QCOMPARE(m_order->orderID(), kID);
    // Loading with false moves nothing, even when the folder had to be searched for.
    QCOMPARE(listAll(), QStringList({"in/" + kID, "post/" + kID}));

    QTest::ignoreMessage(QtCriticalMsg, text("Failed to find order "));
    // No folder holds this ID, so the search itself must report the failure.
    QVERIFY(!m_order->loadOrder(QStringLiteral("240305-3AB-99"), VeskOrder::UnKnown, false));
}

void TestOrderStore::renameOnOpen_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("loadedAs");
    QTest::newRow("lower-case uuid") << kUuid << kNewID;
    // Leaves out the first hyphen and puts an x in front: x3f2a9c1e8b4d-4e2f-... is still
    // recognised and renamed.
    QTest::newRow("uuid inside a name") << "x" + kUuid.left(8) + kUuid.mid(9) << kNewID;
    // In capitals the same UUID is taken as an ordinary ID and kept.
    QTest::newRow("upper-case uuid") << kUuid.toUpper() << kUuid.toUpper();
}

void TestOrderStore::renameOnOpen()
{
    QFETCH(QString, id);
    QFETCH(QString, loadedAs);
    // These defaults differ from the fixture, whose fitting cost is 45, so the result shows
    // whether the settings or the file supplied the value.
    Utils::settings->setValue(QStringLiteral("fit_d"), 25);
    Utils::settings->setValue(QStringLiteral("qprc_b"), true);
    QByteArray data = fixtureBytes();
    // With the key gone, the value of sendEmailToCustomer has to come from the loader: true for a
    // renamed order, false for one that keeps its ID.
    data.replace(R"(,"toCust":true)", "");
    place("in/" + id, data);
    QVERIFY(m_order->loadOrder(id, VeskOrder::Received, true));
    QCOMPARE(m_order->orderID(), loadedAs);
    // The backup carries the new name as well, so no file is left under the old one.
    QCOMPARE(listAll(), QStringList({loadedAs, "b/" + loadedAs + "-b"}));
    if (loadedAs == id) {
        QCOMPARE(m_order->otid, QString());
        QCOMPARE(m_order->fittingCost(), 45.0);
        QVERIFY(!m_order->sendEmailToCustomer());
        return;
    }
    // The ID the order arrived with is kept in otid, which stays empty when there is no rename.
    QCOMPARE(m_order->otid, id);
    QCOMPARE(m_order->fittingCost(), 25.0);
    QVERIFY(m_order->perItemPrice());
    QVERIFY(m_order->sendEmailToCustomer());
    // The order's appointment type joins the list of known types, which init() had removed.
    QCOMPARE(Utils::settings->value(QStringLiteral("aptypes_sl")).toStringList(),
             QStringList{QStringLiteral("survey")});
}

void TestOrderStore::openWithoutMove()
{
    place("in/" + kID);
    QVERIFY(m_order->loadOrder(kID, VeskOrder::Received, false));
    QCOMPARE(listAll(), QStringList{"in/" + kID});
    QCOMPARE(m_order->orderID(), kID);
    QVERIFY(!m_order->changed());
}

// Loads five items that differ only in PanelConfig, each with an Astragal and a Louvre Size
// option, to show when the Astragal option is dropped on loading.
void TestOrderStore::astragalRule()
{
    QByteArray data = R"({"items":[)";
    const QStringList panels = {"L", "LR", "LCR", "TLT", ""};
    for (int i = 0; i < panels.size(); ++i) {
        data += (i ? "," : "")
            + QStringLiteral(
                  R"({"data":{"PanelConfig":"%1"},"options":[{"description":"Yes","group":"Astragal"},{"description":"64mm","group":"Louvre Size"}]})")
                  .arg(panels.at(i))
                  .toUtf8();
    }
    data += "]}";
    place(kID, data);
    QVERIFY(m_order->loadOrder(kID, VeskOrder::InProgress, false));
    // Dropped groups may still be waiting for deletion, and findChildren() would count them; this
    // deletes them first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto items = m_order->orderItemsModel()->items();
    QCOMPARE(items.size(), panels.size());
    // LR and LCR keep the option; L, TLT and an empty setting lose it. TLT has as many letters as
    // LCR, so the length alone does not decide.
    const QList<bool> kept = {false, true, true, false, false};
    for (int i = 0; i < items.size(); ++i) {
        QCOMPARE(items.at(i)->getOptionGroup(QStringLiteral("Astragal")) != nullptr, kept.at(i));
        // The rule concerns the Astragal group alone, so the neighbouring option must survive in
        // every item.
        QVERIFY(items.at(i)->getOptionGroup(QStringLiteral("Louvre Size")));
        QCOMPARE(items.at(i)->findChildren<OptionGroup*>().size(), kept.at(i) ? 2 : 1);
    }
    // After loading, the last item is the current one.
    QCOMPARE(m_order->getVeskOrderItem(), items.last());
}

void TestOrderStore::dateFallback()
{
    place(kID, fixtureBytes("store_nodate.json"));
    QVERIFY(m_order->loadOrder(kID, VeskOrder::InProgress, false));
    const QFileInfo info(orders(kID));
    // Not every file system records a creation time, so the expected value falls back to the
    // modification time. The two differ here because place() sets the latter 70 days back.
    const QDateTime expected = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
    QCOMPARE(m_order->date(), expected);
}

void TestOrderStore::binaryFile()
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    place(kID, QJsonDocument::fromJson(fixtureBytes()).toBinaryData());
    QT_WARNING_POP
    QVERIFY(m_order->loadOrder(kID, VeskOrder::InProgress, false));
    QCOMPARE(m_order->custName(), QStringLiteral("Bea Lowe"));
    QCOMPARE(m_order->orderItemsModel()->count(), 2);
}

// A failed load must leave the open order alone, so a good order is loaded first and its ID, items
// and customer are checked after each bad file.
void TestOrderStore::notJson()
{
    place(kID);
    QVERIFY(m_order->loadOrder(kID, VeskOrder::InProgress, false));
    // Three ways to fail: plain text, a binary header with a cut-off body, and valid JSON whose
    // root is an array instead of an object. The second contains zero bytes, so its length of 10
    // is given; otherwise the string would end after 5.
    for (const QByteArray& bad : {QByteArray("not json at all"),
                                  QByteArray("qbjs\x01\x00\x00\x00xx", 10), QByteArray("[1,2]")}) {
        place("in/X1", bad);
        QTest::ignoreMessage(QtCriticalMsg, text("Failed to load Json doc"));
        QVERIFY(!m_order->loadOrder(QStringLiteral("X1"), VeskOrder::Received, false));
        QCOMPARE(m_order->orderID(), kID);
        QCOMPARE(m_order->orderItemsModel()->count(), 2);
        QCOMPARE(m_order->custName(), QStringLiteral("Bea Lowe"));
    }
}

void TestOrderStore::importPath()
{
    const QString dir = Utils::appDataFolder + QStringLiteral("/tmp/drop");
    QVERIFY(TestSupport::writeFile(dir + QStringLiteral("/a;b.vlo"), fixtureBytes()));
    // The argument is the ID, a semicolon and the path. The file name holds a semicolon too, so
    // only the first one may split the text: "imp1" and ".../a;b.vlo".
    QVERIFY(m_order->loadOrder(QStringLiteral("imp1;") + dir + QStringLiteral("/a;b.vlo"),
                               VeskOrder::Import, false));
    QCOMPARE(m_order->orderID(), QStringLiteral("imp1"));
    QCOMPARE(m_order->custName(), QStringLiteral("Bea Lowe"));
    // Importing reads from outside and writes nothing to the state folders.
    QCOMPARE(listAll(), QStringList());
}

void TestOrderStore::transferToOther()
{
    place(kID);
    QVERIFY(m_order->loadOrder(kID, VeskOrder::InProgress, false));
    QVERIFY(m_order->xferOrderTo(QStringLiteral("Cy Dee")));
    // The user is chosen by name, but the order stores the matching IDs from the parallel lists.
    QCOMPARE(m_order->xto, QStringLiteral("CD"));
    QCOMPARE(m_order->xfrom, QStringLiteral("AB"));
    // The chosen name is remembered in the settings.
    QCOMPARE(Utils::settings->value(QStringLiteral("xfer")).toString(), QStringLiteral("Cy Dee"));
    // Read back from disk, since the receiver sees only the file: both IDs must have been written,
    // not just set in memory.
    const QJsonObject saved =
        QJsonDocument::fromJson(TestSupport::readFile(orders("xfer/" + kID))).object();
    QCOMPARE(saved.value(QLatin1String("xto")).toString(), QStringLiteral("CD"));
    QCOMPARE(saved.value(QLatin1String("xfrom")).toString(), QStringLiteral("AB"));
}

void TestOrderStore::transferRefused_data()
{
    QTest::addColumn<QString>("user");
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << "  ";
    QTest::newRow("unknown") << "Zed Nobody";
}

void TestOrderStore::transferRefused()
{
    QFETCH(QString, user);
    // An earlier choice is stored so that the last check can show that a refused transfer does not
    // overwrite it.
    Utils::settings->setValue(QStringLiteral("xfer"), QStringLiteral("Cy Dee"));
    place(kID);
    QVERIFY(m_order->loadOrder(kID, VeskOrder::InProgress, false));
    QTest::ignoreMessage(QtCriticalMsg, text("xferOrderTo: no such user"));
    QVERIFY(!m_order->xferOrderTo(user));
    // A refusal comes before any write or move, so the file keeps its contents and its place.
    QCOMPARE(TestSupport::readFile(orders(kID)), fixtureBytes());
    QCOMPARE(listAll(), QStringList{kID});
    QCOMPARE(m_order->xto, QString());
    QCOMPARE(Utils::settings->value(QStringLiteral("xfer")).toString(), QStringLiteral("Cy Dee"));
}

void TestOrderStore::transferMoveFails()
{
    place(kID);
    QVERIFY(m_order->loadOrder(kID, VeskOrder::InProgress, false));
    // The folder is blocked after loading, so the transfer gets as far as the move before it
    // fails.
    replaceWithFile(QStringLiteral("xfer"));
    QTest::ignoreMessage(QtCriticalMsg, text("Failed to move order "));
    QVERIFY(!m_order->xferOrderTo(QStringLiteral("Cy Dee")));
    QVERIFY(QFileInfo(orders(kID)).isFile());
    // The receiver is taken back and the order stays changed, so a later save does not carry the
    // mark of a transfer that never happened. The name is not remembered either.
    QCOMPARE(m_order->xto, QString());
    QVERIFY(m_order->changed());
    QVERIFY(Utils::settings->value(QStringLiteral("xfer")).toString().isEmpty());
}

void TestOrderStore::queueFails()
{
    place(kID);
    QVERIFY(m_order->loadOrder(kID, VeskOrder::InProgress, false));
    m_order->set_changed(true);
    // Blocks the queue folder, so the save fails at the move.
    replaceWithFile(QStringLiteral("post"));
    QTest::ignoreMessage(QtCriticalMsg, text("Failed to move order "));
    QVERIFY(!m_order->saveOrder(1));
    QCOMPARE(TestSupport::readFile(orders(kID)), fixtureBytes());
    QVERIFY(m_order->changed());
    // The state must not move on to queued when the file did not.
    QCOMPARE(m_order->orderState(), 0);
}

void TestOrderStore::directoryAtTarget()
{
    m_order->newOrder();
    m_order->set_changed(true);
    // A directory under the order's own name makes opening the file for writing fail, whatever
    // rights the test has.
    QVERIFY(QDir().mkpath(orders(m_order->orderID())));
    QTest::ignoreMessage(QtCriticalMsg, text("Couldn't open save file."));
    QVERIFY(!m_order->saveOrder());
    QVERIFY(m_order->changed());
}

void TestOrderStore::backupFails()
{
    place("in/" + kID);
    // With the backup folder blocked, opening must stop altogether: the file stays in "in/" and no
    // second copy appears in the orders folder.
    replaceWithFile(QStringLiteral("b"));
    QTest::ignoreMessage(QtCriticalMsg, text("Failed to move order "));
    QVERIFY(!m_order->loadOrder(kID, VeskOrder::Received, true));
    QVERIFY(QFileInfo(orders("in/" + kID)).isFile());
    QVERIFY(!QFileInfo::exists(orders(kID)));
}

// The backup and an edited open copy have the same name. Opening the backup would have to
// overwrite the edits, so it is refused and both files keep their contents.
void TestOrderStore::reopenClash()
{
    const QString id = kID + QStringLiteral("-b");
    place("b/" + id);
    const QByteArray edited = R"({"custName":"Edited","orderID":"240305-3AB-7-b"})";
    place(id, edited);
    QTest::ignoreMessage(QtCriticalMsg, text("Failed to move order "));
    QVERIFY(!m_order->loadOrder(id, VeskOrder::Backup, true));
    QCOMPARE(TestSupport::readFile(orders(id)), edited);
    QCOMPARE(TestSupport::readFile(orders("b/" + id)), fixtureBytes());
}

// Each call works on an ID with no file anywhere and must report its own failure without creating
// anything.
void TestOrderStore::missingFiles()
{
    QTest::ignoreMessage(QtCriticalMsg, text("Failed to find order in any folder"));
    QVERIFY(!m_order->deleteOrder(kID, VeskOrder::Posted));
    QTest::ignoreMessage(QtCriticalMsg, text("posted: order not found"));
    QVERIFY(!VeskOrder::posted(kID));
    QVERIFY(!VeskOrder::moveOrderTo(kID, VeskOrder::ForTransfer, VeskOrder::Posted));
    QTest::ignoreMessage(QtCriticalMsg, text("Failed to move order "));
    // With true the load fails at the move; with false it skips the move and fails at the read,
    // hence the two different messages.
    QVERIFY(!m_order->loadOrder(kID, VeskOrder::Posted, true));
    QTest::ignoreMessage(QtCriticalMsg, text("Couldn't read order."));
    QVERIFY(!m_order->loadOrder(kID, VeskOrder::Posted, false));
    QCOMPARE(listAll(), QStringList());
}

void TestOrderStore::unreadableFile()
{
    // A directory in place of the order file: the path exists but cannot be read as a file.
    QVERIFY(QDir().mkpath(orders("in/" + kID)));
    QTest::ignoreMessage(QtCriticalMsg, text("Couldn't read order."));
    QVERIFY(!m_order->loadOrder(kID, VeskOrder::Received, false));
}

// Starts from a list holding only "fitting" and gives the list expected after an order is opened.
// Blank and known types must not add an entry; a new one goes to the end.
void TestOrderStore::appointmentTypes_data()
{
    QTest::addColumn<QString>("apType");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty") << "" << QStringList{"fitting"};
    QTest::newRow("blank") << "  " << QStringList{"fitting"};
    QTest::newRow("known") << "fitting" << QStringList{"fitting"};
    QTest::newRow("new") << "survey" << QStringList{"fitting", "survey"};
}

void TestOrderStore::appointmentTypes()
{
    QFETCH(QString, apType);
    QFETCH(QStringList, expected);
    Utils::settings->setValue(QStringLiteral("aptypes_sl"), QStringList{"fitting"});
    QJsonObject json{{"apmnt", "2024-03-12T10:30:00.000"}};
    // The "empty" row leaves the key out, so it covers a file without the type, while "blank"
    // writes two spaces.
    if (!apType.isEmpty())
        json.insert(QStringLiteral("apType"), apType);
    place("in/" + kUuid, QJsonDocument(json).toJson(QJsonDocument::Compact));
    // Opened under a UUID, so this goes through the renaming path, as in renameOnOpen().
    QVERIFY(m_order->loadOrder(kUuid, VeskOrder::Received, true));
    QCOMPARE(Utils::settings->value(QStringLiteral("aptypes_sl")).toStringList(), expected);
}

// IDs become file names, so any that contain path parts must be refused. The last row has an empty
// ID, which is tried only in the import form.
void TestOrderStore::hostileIDs_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("parent") << "../x";
    QTest::newRow("slash") << "a/b";
    QTest::newRow("dotdot") << "..";
    QTest::newRow("empty import ID") << "";
}

void TestOrderStore::hostileIDs()
{
    QFETCH(QString, id);
    // Files a path escape would reach.
    const QByteArray outside = fixtureBytes();
    QVERIFY(TestSupport::writeFile(Utils::appDataFolder + QStringLiteral("/x"), outside));
    QVERIFY(TestSupport::writeFile(orders("a/b"), outside));
    // A valid order is opened first, so the checks below can show that refused calls leave it as
    // it was.
    place(kID);
    QVERIFY(m_order->loadOrder(kID, VeskOrder::InProgress, false));

    const QRegularExpression refused = text("Invalid order ID ");
    if (!id.isEmpty()) {
        // Goes through several states, since each builds its own path from the ID.
        for (int state : {0, 1, 3, 4, 5, 7}) {
            QTest::ignoreMessage(QtCriticalMsg, refused);
            QVERIFY(!m_order->loadOrder(id, VeskOrder::OrderState(state), true));
        }
        QTest::ignoreMessage(QtCriticalMsg, refused);
        QVERIFY(!m_order->deleteOrder(id, VeskOrder::Received));
        QTest::ignoreMessage(QtCriticalMsg, refused);
        QVERIFY(!VeskOrder::moveOrderTo(id, VeskOrder::UnKnown, VeskOrder::Posted));
        QTest::ignoreMessage(QtCriticalMsg, refused);
        QVERIFY(!VeskOrder::posted(id));
    }
    QTest::ignoreMessage(QtCriticalMsg, refused);
    // The path behind the semicolon leads to a readable order, so the refusal can only be due to
    // the ID.
    QVERIFY(!m_order->loadOrder(id + QStringLiteral(";") + orders(kID), VeskOrder::Import, false));

    QCOMPARE(m_order->orderID(), kID);
    QCOMPARE(m_order->orderItemsModel()->count(), 2);
    if (!id.isEmpty()) {
        // assign_orderID() takes the ID without a check, so saving has to make its own, both for a
        // plain save and for queueing.
        m_order->assign_orderID(id);
        m_order->set_changed(true);
        QTest::ignoreMessage(QtCriticalMsg, refused);
        QVERIFY(!m_order->saveOrder(0));
        QTest::ignoreMessage(QtCriticalMsg, refused);
        QVERIFY(!m_order->saveOrder(1));
    }
    // listAll() covers only the state folders, so the two files outside them are compared one by
    // one.
    QCOMPARE(TestSupport::readFile(Utils::appDataFolder + QStringLiteral("/x")), outside);
    QCOMPARE(TestSupport::readFile(orders("a/b")), outside);
    QCOMPARE(TestSupport::readFile(orders(kID)), fixtureBytes());
    QCOMPARE(listAll(), QStringList{kID});
}

QTEST_MAIN(TestOrderStore)
#include "tst_orderstore.moc"
