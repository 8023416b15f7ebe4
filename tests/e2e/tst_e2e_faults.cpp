// The sending chain against peers that are down, stalled or answer with errors, pressed on the
// real saved-orders screen: each fault shows its text and ends the progress (or, offline,
// stays silent until Cancel), and a later Send delivers every order exactly once.
#include "cloud/cloudcomms.h"
#include "foundation/appsettings.h"
#include "foundation/simplecrypt.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "tests/e2e/e2eharness.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>
#include <utility>

// Takes the sending chain through one failure per data row and then through a recovery. For a row,
// init() builds three queued orders and one transfer and brings up the saved-orders screen;
// faults() arms the fault, presses Send and checks how that run ends. It then calls cleanup()
// itself to bring the peers back, sends again, and counts deliveries in the order folders, the
// supplier's folder and the mail spool. QtTest calls cleanup() once more after the row, so undoing
// has to be repeatable; the members hold what is still to undo. The device files must exist before
// the application starts, which is why main() prepares them first.
class TestE2eFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void faults_data();
    void faults();

private:
    // The three queued IDs of the current row, rebuilt by init(). The transferred order is kept
    // apart in m_transfer because it produces no supplier file, no mail and no "sentDate".
    QStringList m_orders;
    QString m_transfer;
    // The content of edi.cfg as it was before the first row. The "ftp-550" row overwrites that
    // file, and cleanup() writes these bytes back.
    QByteArray m_edi;
    // Kept as a member so that the lambda can disconnect itself, and cleanup() can drop the
    // connection when the awaited report never came.
    QMetaObject::Connection m_hook;
    // Peers that cleanup() has to start again. A name goes in before the stop command runs, so a
    // row that fails on that command still gets its peer back.
    QStringList m_stopped;
    bool m_paused = false;
    // Part of the order IDs, so no two rows of one run share an ID and leftovers of one row cannot
    // be counted for another.
    int m_row = 0;
};

namespace {
// Milliseconds allowed for a whole sending run. The waits return as soon as their condition holds,
// so only a failing row uses it up.
const int kChain = 30000;
const QString kAccount = QStringLiteral("demo@vesk.example");
// The FTP users of the supplier's server (tests/support/peers.py).
const QByteArray kFtpPassword = "p@ss%w:rd/x";
// Goes with the user "ro" in the "ftp-550" row; no other row logs in with it.
const QByteArray kReadOnlyPassword = "p@ss:w%41rd/1\xc3\xa9";

// Built from the environment because prepareDevice() needs it before an application object exists,
// when Qt's own standard paths would lack the application's name.
QString dataDir()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Vesk/Vlo");
}

// Blocks until the tool ends. QProcess::execute() gives a negative value when the program cannot
// start or crashes, so comparing with 0 covers a missing tool too. The "o" in "-qo" overwrites
// without asking; otherwise a repeated run would stop at a prompt.
bool unzip(const QString& zip, const QString& folder)
{
    QDir().mkpath(folder);
    return QProcess::execute(QStringLiteral("unzip"),
                             {QStringLiteral("-qo"), zip, QStringLiteral("-d"), folder})
        == 0;
}

// The device as the demo login leaves it: the native store, the account's settings, the
// packages and the update notice's version, made before the application starts.
bool prepareDevice()
{
    // The packages and the account's settings are copied straight from the object store's folder
    // on disk, where an object's content lies in a file with the suffix "._S3rver_object".
    const QString stack = qEnvironmentVariable("VLO_STACK_DIR");
    const QString store = stack + QStringLiteral("/s3/accounts/");
    if (stack.isEmpty())
        return false;
    // The file is named in full because no organisation or application name is set yet from which
    // QSettings could derive it.
    QSettings native(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Vesk/Vlo.conf"),
                     QSettings::IniFormat);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QVariantMap values{
        {"regem_s", kAccount},
        {"controller", true},
        {"userID_s", "Admin"},
        {"userName_s", "Administrator"},
        {"uidList", QStringList{"Admin", "sam"}},
        {"users", QStringList{"Administrator", "Sam Surveyor"}},
        {"device_n", 2},
        {"cfg_chk", now},
        {"currvers", "1.7.7"},
        {"currver", 10707},
        {"ediEnabled", true},
        {"ediRemote", "Varlo Shutters EDI"},
        {"ftpPort_i", qEnvironmentVariableIntValue("VLO_STACK_FTP_PORT")},
        {"ordersemail", "orders@supplier.example"},
        {"saveins3_b", true},
        {"showPrices_b", true},
        {"list1_sl", QStringList{"Collect", "Deliver"}},
        {"lead_time_i", 6},
        {"bus_s", "Demo Shutters Ltd"},
        {"currSuppAccnt", "C123456"},
        {"v3_b", true},
    };
    for (auto it = values.begin(); it != values.end(); ++it)
        native.setValue(it.key(), it.value());
    // Writes the file now, so that the status read in the return statement covers the write and
    // the application finds the values when it starts.
    native.sync();
    const QString data = dataDir();
    // Neither QFile::copy() nor QFile::open() creates missing folders.
    QDir().mkpath(data + QStringLiteral("/st"));
    QDir().mkpath(data + QStringLiteral("/un"));
    // QFile::copy() refuses to replace an existing file, so one left by an earlier run would make
    // the preparation fail.
    QFile::remove(data + QStringLiteral("/st/vlo.ini"));
    QFile un(data + QStringLiteral("/un/un.ini"));
    // The first step that fails ends the expression and main() exits with 1. `un` is closed on
    // return, which puts its line on disk before the application starts.
    return native.status() == QSettings::NoError
        && QFile::copy(store + kAccount + QStringLiteral("/st/vlo.ini._S3rver_object"),
                       data + QStringLiteral("/st/vlo.ini"))
        && unzip(store + QStringLiteral("0_cfg/V3VeskData.zip._S3rver_object"),
                 data + QStringLiteral("/V3VeskData"))
        && unzip(store + QStringLiteral("0_cfg/VeskCfg.zip._S3rver_object"),
                 data + QStringLiteral("/VeskCfg"))
        && un.open(QIODevice::WriteOnly) && un.write("[General]\ncurrvers=1.7.7\n") > 0;
}

// The order object the screens work on, taken from the QML root context. It belongs to the
// application, and whatever a test loads into it is visible to the screens until clear().
VeskOrder* order()
{
    QQmlEngine* engine = qmlEngine(E2e::window());
    return qobject_cast<VeskOrder*>(
        engine->rootContext()->contextProperty(QStringLiteral("_myOrder")).value<QObject*>());
}

// Looked up anew on each call, since a loader creates its page only when needed. While the loader
// is not found, the inner result is null and the search covers the whole window.
QObject* ordersPage()
{
    return E2e::find(QStringLiteral("ordersPage"), E2e::find(QStringLiteral("savedLoader")));
}

// Reads the screen's property and not the cloud object, so the checks follow what the user sees.
// The page must exist.
bool sending()
{
    return ordersPage()->property("sending").toBool();
}

// Empty after a run that went through and also after a cancelled one, so an empty text alone does
// not prove delivery; faults() looks at the folders as well.
QString resultText()
{
    return ordersPage()->property("resultText").toString();
}

// One order of the demo account, written as the capture and completion screens leave it.
QByteArray orderJson(const QString& id)
{
    // "@id" stands in two places and replace() fills both: the ID 261201-F3-1 also gives the
    // reference "Ref 261201-F3-1".
    QByteArray json = R"({"orderID":"@id","confirm":true,"manOrderID":"Ref @id",
        "props":{"AccountName":"Demo Shutters Ltd","list1sel_s":"Collect"},
        "items":[{"room":"Hall","width":700,"drop":1200,"product":"Varlo Shutters",
            "supplier":"Quillane","range":"Hardwood","color":"Painted","band":"A",
            "btypeCode":"HWD","fabricCode":"HWD-P","item_price":"253.00","extras_price":"0.00",
            "data":{"PanelConfig":"LR"},
            "options":[{"group":"Colour","description":"Pure White","code":"PW"},
                {"group":"Frame Style","description":"Classic","code":"FCL"},
                {"group":"Louvre Size","description":"63mm","code":"L63"},
                {"group":"Shutter Style","description":"Full Height","code":"FH"}]}]})";
    return json.replace("@id", id.toUtf8());
}

// The empty entry is the orders folder itself. The others end in a slash so that folder, entry and
// ID join into a path. init() empties these places and faults() searches them for an order.
QStringList stateFolders()
{
    return {QString(), QStringLiteral("in/"), QStringLiteral("post/"), QStringLiteral("posted/"),
            QStringLiteral("xfer/")};
}

// A file that is missing, unreadable or not a JSON object gives an empty object, so callers see
// absent fields and fail on their own comparison.
QJsonObject readJson(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object()
                                       : QJsonObject();
}

// An EDI configuration for another FTP user on the same server. The integrity mode is set before
// encrypting because it changes the output, and Base64 keeps the encrypted bytes on one line of
// the INI text.
QByteArray ediConfig(const QByteArray& user, const QByteArray& password)
{
    SimpleCrypt crypt(*Utils::cipherKey());
    crypt.setIntegrity(SimpleCrypt::Sha1Check);
    return "[General]\nediEnabled=1\nediRemote=Varlo Shutters EDI\nediAddress=127.0.0.1\n"
           "ediScheme=ftp\nediUserName="
        + user + "\nediUserPass=" + crypt.encryptToByteArray(password).toBase64() + "\n";
}

// Replaces the whole content; a short write counts as failure. The folder must exist already.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}
}

// Runs once before the rows and leaves the application on the saved-orders screen, where init()
// expects to find the Home button.
void TestE2eFaults::initTestCase()
{
    QVERIFY(QTest::qWaitForWindowExposed(E2e::window()));
    E2e::window()->resize(1024, 700);
    // The logged-in device opens on Home; the start-up's own fetches end before any fault.
    QTRY_COMPARE(E2e::state(), QStringLiteral("Home"));
    QTRY_VERIFY_WITH_TIMEOUT(
        !E2e::find(QStringLiteral("leadTimeLine"))->property("text").toString().isEmpty(), kChain);
    // Shorter bounds let the stalled and paused rows end well within kChain. They are set after
    // the start-up's fetches, which run with the application's own bounds.
    E2e::cloud()->setNetworkBounds(3000, 3000, 3000);
    // The offline row waits for a log line, so the log has to be watched before the first row.
    E2e::watchMessages();
    QFile edi(dataDir() + QStringLiteral("/VeskCfg/edi.cfg"));
    QVERIFY(edi.open(QIODevice::ReadOnly));
    m_edi = edi.readAll();
    QVERIFY(E2e::click(QStringLiteral("viewOrdersButton")));
    QTRY_COMPARE(E2e::state(), QStringLiteral("SavedOrders"));
    QTRY_VERIFY(ordersPage() && ordersPage()->property("visible").toBool());
}

// The files written here are only drafts. They are loaded into the application's order object, and
// its own saveOrder() and xferOrderTo() queue them, so a row starts from what the application
// itself produces.
void TestE2eFaults::init()
{
    // Every row starts from empty order folders, supplier folder and spool, with orders of
    // its own: three queued for sending and one passed to "sam".
    for (const QString& sub : stateFolders()) {
        // Only files are listed, so the pass over the orders folder itself leaves its subfolders
        // in place. A folder that does not exist lists nothing and passes.
        QDir dir(Utils::ordersFolder + sub);
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
            QVERIFY(dir.remove(name));
    }
    // The delivery checks count everything in these folders, so a file left from the previous row
    // would break them.
    QVERIFY(E2e::clearPeerFolders());
    ++m_row;
    m_orders.clear();
    for (int i = 1; i <= 4; ++i) {
        // In the second row this gives 261201-F2-1 to 261201-F2-4; the fourth becomes the
        // transfer. faults() relies on the "-F" to pick these orders out of "posted/".
        const QString id = QStringLiteral("261201-F%1-%2").arg(m_row).arg(i);
        QVERIFY(writeFile(Utils::ordersFolder + id, orderJson(id)));
        QVERIFY(order()->loadOrder(id, VeskOrder::InProgress, false));
        if (i < 4) {
            QVERIFY(order()->saveOrder(1));
            m_orders << id;
        } else {
            QVERIFY(order()->xferOrderTo(QStringLiteral("Sam Surveyor")));
            m_transfer = id;
        }
        // The object is shared with the screens and with the next turn of this loop, so it must
        // not keep the order just queued.
        order()->clear();
    }
    // The screen reads its lists when it is shown.
    QVERIFY(E2e::click(QStringLiteral("homeButton")));
    QTRY_COMPARE(E2e::state(), QStringLiteral("Home"));
    QVERIFY(E2e::click(QStringLiteral("viewOrdersButton")));
    QTRY_COMPARE(E2e::state(), QStringLiteral("SavedOrders"));
    QObject* queued = E2e::find(QStringLiteral("queuedView"), ordersPage());
    // The transfer waits in the same column.
    QTRY_COMPARE(queued->property("count").toInt(), 4);
    // Cleared last, after the screens were changed, so that the log and the reports hold only what
    // the row's own Send causes.
    E2e::messages().clear();
    E2e::reports().clear();
}

// In a passing row this runs twice. std::exchange() takes each note of a stopped or paused peer
// and clears it, so the second call starts and resumes nothing. The other steps just set the
// normal state again.
void TestE2eFaults::cleanup()
{
    // Peers back to normal whatever the row did, and even when it failed.
    QObject::disconnect(m_hook);
    // Each step stands left of "&& ok", so it runs even after an earlier one failed: if resuming
    // FTP fails, the stopped peers are still started.
    bool ok = true;
    if (std::exchange(m_paused, false))
        ok = E2e::stack(QStringLiteral("resume"), QStringLiteral("ftp")) && ok;
    for (const QString& peer : std::exchange(m_stopped, {}))
        ok = E2e::stack(QStringLiteral("start"), peer) && ok;
    ok = E2e::mailMode(QStringLiteral("ok")) && ok;
    ok = E2e::storeFault(QByteArray()) && ok;
    ok = writeFile(dataDir() + QStringLiteral("/VeskCfg/edi.cfg"), m_edi) && ok;
    // A row that failed halfway may leave its run going. The button reads Cancel only during a
    // run; without this check the click would start a new one.
    if (sending())
        E2e::click(QStringLiteral("sendButton"), ordersPage());
    // Checked last, because a failed QVERIFY returns at once and would leave the remaining peers
    // as they are.
    QVERIFY(ok);
}

void TestE2eFaults::faults_data()
{
    QTest::addColumn<QString>("fault");
    // A part of the failure text the screen shows; empty: the silent offline case.
    QTest::addColumn<QString>("text");
    // The orders the failed run delivered before the fault.
    QTest::addColumn<int>("sentBefore");

    QTest::newRow("mail stopped before order 2's mail") << "mail-stop-2"
                                                        << "Connection refused" << 1;
    QTest::newRow("mail stall") << "mail:stall"
                                << "The message service did not answer in time." << 0;
    QTest::newRow("mail status=500") << "mail:status=500"
                                     << "server replied: Internal Server Error" << 0;
    // The text that ends this run as a failure is a friendly one, so the wording of an answer
    // cannot serve as the sign of success.
    QTest::newRow("mail noqueue") << "mail:noqueue"
                                  << "Thank you." << 0;
    QTest::newRow("mail empty") << "mail:empty"
                                << "The message service returned an empty answer; nothing was sent."
                                << 0;
    QTest::newRow("FTP stopped at upload") << "ftp-stop"
                                           << "Connection refused to host 127.0.0.1" << 0;
    QTest::newRow("FTP paused before upload") << "ftp-pause-2"
                                              << "Transfer Timed Out" << 1;
    QTest::newRow("FTP 550 on STOR")
        << "ftp-550"
        << "Uploading file failed:\nThe system cannot find the file specified." << 0;
    // The expected 0 says that a failed transfer ends the run before any of the three queued
    // orders has gone.
    QTest::newRow("object store stopped at the transfer") << "s3-stop"
                                                          << "Connection refused" << 0;
    // All three orders still go: a tracking copy that cannot be stored only leaves a line in the
    // log.
    QTest::newRow("tracking copy 500") << "copy-500"
                                       << "" << 3;
    QTest::newRow("connectivity page down") << "pages-stop"
                                            << "" << 0;
}

void TestE2eFaults::faults()
{
    QFETCH(QString, fault);
    QFETCH(QString, text);
    QFETCH(int, sentBefore);

    // mid(5) drops "mail:", so "mail:status=500" arms "status=500". A single answer is armed,
    // enough to end the run at its first mail.
    if (fault.startsWith(QLatin1String("mail:"))) {
        QVERIFY(E2e::mailMode(fault.mid(5)));
    } else if (fault == QLatin1String("ftp-stop")) {
        m_stopped << QStringLiteral("ftp");
        QVERIFY(E2e::stack(QStringLiteral("stop"), QStringLiteral("ftp")));
    } else if (fault == QLatin1String("ftp-550")) {
        // The server stays up; only the user in the configuration changes, so the upload meets an
        // error answer and not a dead connection.
        QVERIFY(writeFile(dataDir() + QStringLiteral("/VeskCfg/edi.cfg"),
                          ediConfig("ro", kReadOnlyPassword)));
    } else if (fault == QLatin1String("s3-stop")) {
        m_stopped << QStringLiteral("s3");
        QVERIFY(E2e::stack(QStringLiteral("stop"), QStringLiteral("s3")));
    } else if (fault == QLatin1String("pages-stop")) {
        m_stopped << QStringLiteral("pages");
        QVERIFY(E2e::stack(QStringLiteral("stop"), QStringLiteral("pages")));
    } else if (fault == QLatin1String("copy-500")) {
        // The count is far above the three copies of a run, so no tracking copy gets through
        // before cleanup() resets the store.
        QVERIFY(E2e::storeFault(
            R"({"kind":"status","status":500,"method":"PUT","pattern":"/jbs/","count":100})"));
    } else if (fault.endsWith(QLatin1String("-2"))) {
        // When the first order's report arrives (an empty one: it went), before the second
        // order's step starts.
        const QString command = fault.contains(QLatin1String("pause")) ? QStringLiteral("pause")
                                                                       : QStringLiteral("stop");
        // "ftp-pause-2" gives "pause" and "ftp"; "mail-stop-2" gives "stop" and "mail".
        const QString peer =
            fault.startsWith(QLatin1String("ftp")) ? QStringLiteral("ftp") : QStringLiteral("mail");
        // Noted separately because a stopped peer is brought back with "start" and a paused one
        // with "resume".
        if (command == QLatin1String("stop"))
            m_stopped << peer;
        else
            m_paused = true;
        // The command and the peer are captured by value, since this block has ended by the time
        // the report arrives.
        m_hook = QObject::connect(E2e::cloud(), &CloudComms::asyncResult, E2e::cloud(),
                                  [this, command, peer] {
                                      // Disconnected first, so that later reports do not repeat
                                      // the command.
                                      QObject::disconnect(m_hook);
                                      E2e::stack(command, peer);
                                  });
    }

    QObject* page = ordersPage();
    QVERIFY(E2e::click(QStringLiteral("sendButton"), page));
    if (fault == QLatin1String("pages-stop")) {
        // Offline the chain stays silent and the bar runs until Cancel.
        QTRY_VERIFY_WITH_TIMEOUT(!E2e::messages().filter(QStringLiteral("checkInternet")).isEmpty(),
                                 kChain);
        // The log line shows that the chain has reached its connectivity check, so an empty list
        // means silence and not a run that has yet to begin.
        QVERIFY(E2e::reports().isEmpty());
        QVERIFY(sending());
        QCOMPARE(E2e::find(QStringLiteral("sendButton"), page)->property("text").toString(),
                 QStringLiteral("Cancel"));
        QVERIFY(E2e::click(QStringLiteral("sendButton"), page));
        QTRY_VERIFY(!sending());
        QCOMPARE(resultText(), QString());
    } else if (fault == QLatin1String("copy-500")) {
        QTRY_VERIFY_WITH_TIMEOUT(!sending(), kChain);
        QCOMPARE(E2e::reports().last(), QString());
        // One line per order in the application's log.
        QString log;
        QDir logs(Utils::appDataFolder + QStringLiteral("/logs"));
        for (const QString& name : logs.entryList(QDir::Files)) {
            QFile f(logs.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            log += QString::fromUtf8(f.readAll());
        }
        for (const QString& id : m_orders) {
            const QString line =
                QStringLiteral("The tracking copy of order %1 was not stored").arg(id);
            // The count covers all log files, but the ID belongs to this row alone, so lines of
            // earlier rows do not add to it.
            QCOMPARE(log.count(line), 1);
        }
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!sending(), kChain);
        qInfo() << "failure text:" << resultText();
        QVERIFY(!resultText().isEmpty());
        QVERIFY2(resultText().contains(text, Qt::CaseInsensitive), qPrintable(resultText()));
    }
    QVERIFY(!E2e::item(QStringLiteral("sendProgress"), page)->isVisible());
    const QStringList posted =
        QDir(Utils::ordersFolder + QStringLiteral("posted/")).entryList(QDir::Files);
    // The transfer may or may not have gone before the fault, so it is taken out: with orders 1
    // and 4 in "posted/", 2 - 1 leaves 1.
    QCOMPARE(posted.filter(QStringLiteral("-F")).size() - (posted.contains(m_transfer) ? 1 : 0),
             sentBefore);

    // Peers back, then one Send delivers the rest.
    cleanup();
    E2e::reports().clear();
    // After the "copy-500" row nothing is waiting any more, so there is nothing to send again.
    if (!QDir(Utils::ordersFolder + QStringLiteral("post/")).isEmpty(QDir::Files)
        || !QDir(Utils::ordersFolder + QStringLiteral("xfer/")).isEmpty(QDir::Files)) {
        QVERIFY(E2e::click(QStringLiteral("sendButton"), page));
        QTRY_VERIFY_WITH_TIMEOUT(!sending(), kChain);
        QCOMPARE(resultText(), QString());
    }

    // Every order in "posted/" once and nowhere else, the sent ones dated.
    for (const QString& id : m_orders + QStringList{m_transfer}) {
        QStringList where;
        for (const QString& sub : stateFolders()) {
            if (QFile::exists(Utils::ordersFolder + sub + id))
                where << sub;
        }
        // Comparing the whole list catches a lost order, which gives an empty list, as well as one
        // that lies in two folders.
        QCOMPARE(where, QStringList{QStringLiteral("posted/")});
        const QJsonObject json = readJson(Utils::ordersFolder + QStringLiteral("posted/") + id);
        // Both sides are truth values: the date must be missing for the transfer and present for
        // the other three.
        QCOMPARE(json.value(QStringLiteral("sentDate")).toString().isEmpty(), id == m_transfer);
    }
    // One supplier file per order.
    QMap<QString, QString> fileOf;
    QDir ftp(E2e::ftpOrders());
    const QStringList xml = ftp.entryList(QDir::Files);
    for (const QString& name : xml) {
        QFile f(ftp.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray body = f.readAll();
        for (const QString& id : m_orders) {
            // The closing quote keeps an ID from matching a longer one that begins the same way,
            // and the leading space keeps out attributes whose names merely end in CustOrderID.
            if (body.contains(" CustOrderID=\"" + id.toUtf8() + '"')) {
                QVERIFY2(!fileOf.contains(id), qPrintable(id + QStringLiteral(" twice")));
                fileOf.insert(id, name);
            }
        }
    }
    QCOMPARE(fileOf.size(), 3);
    // Together with the line above this rules out extra files, such as a partial one left by the
    // interrupted upload.
    QCOMPARE(xml.size(), 3);
    // One accepted supplier mail per order, at most one confirmation.
    QMap<QString, int> supplierMail;
    QMap<QString, int> confirmations;
    QDir spool(E2e::mailSpool());
    for (const QString& n : spool.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // "fields" is a list of pairs of name and value; for an attachment the value is an object
        // that carries the file's name.
        const QJsonArray fields =
            readJson(spool.filePath(n) + QStringLiteral("/message.json"))["fields"].toArray();
        for (const QJsonValue& v : fields) {
            const QJsonArray pair = v.toArray();
            if (pair.at(0).toString() != QLatin1String("attachment"))
                continue;
            const QString file = pair.at(1)["name"].toString();
            for (const QString& id : m_orders) {
                // An entry exists for each of the three IDs, as the size check above ensured, so
                // an attachment without a name cannot match by way of an empty default.
                if (file == fileOf.value(id))
                    ++supplierMail[id];
                if (file == id + QStringLiteral(".vlo"))
                    ++confirmations[id];
            }
        }
    }
    for (const QString& id : m_orders) {
        QCOMPARE(supplierMail.value(id), 1);
        QVERIFY(confirmations.value(id) <= 1);
    }
    // The transfer was addressed by display name, yet the object lies under the user ID "sam";
    // "users" and "uidList" in prepareDevice() hold the two in the same position.
    QVERIFY(!E2e::storedObject(QStringLiteral("accounts"),
                               kAccount + QStringLiteral("/xfer/sam/") + m_transfer)
                 .isEmpty());
}

int main(int argc, char** argv)
{
    // Has to come before E2e::run(), because the application decides from these files whether it
    // opens on Home or asks for a login.
    if (!prepareDevice()) {
        qCritical("e2e_faults: the logged-in device could not be prepared");
        return 1;
    }
    TestE2eFaults test;
    return E2e::run(argc, argv, &test);
}

#include "tst_e2e_faults.moc"
