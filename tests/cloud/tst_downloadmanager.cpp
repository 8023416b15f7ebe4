// The installer download against a local HTTPS file server, and what happens to the file once
// the queue drains, over the recording platform services.
#include "cloud/downloadmanager.h"
#include "tests/cloud/cloudtest.h"
#include "tests/support/recordingplatformservices.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>

namespace {
// Each test of this program has a file server of its own, so their request logs stay apart.
const QString kPeer = qEnvironmentVariable("VLO_DOWNLOAD_PEER");

// Gives an empty string when the platform names no download folder; initTestCase() stops on that.
QString downloads()
{
    return QStandardPaths::standardLocations(QStandardPaths::DownloadLocation).value(0);
}

// The port goes in before the path. The other way round, the "%2" in a path such as "name/%2e%2e"
// would be taken for a place marker by the next arg().
QUrl peerUrl(const QString& path)
{
    return QUrl(
        QStringLiteral("https://127.0.0.1:%1/%2").arg(CloudTest::peerPort(kPeer)).arg(path));
}

// Requests the server saw, whether or not they got past the handshake.
int peerRequests()
{
    // Counting failed handshakes as well means that a difference of 0 proves the manager never
    // reached the server with a request.
    return CloudTest::peerLog(kPeer).size()
        + CloudTest::peerLog(kPeer, QStringLiteral("handshake.log")).size();
}

// The bytes come from the server's own page folder, so saved files and digests are compared with
// what is really sent.
QByteArray served(const QString& name)
{
    return TestSupport::readFile(CloudTest::peerDir(kPeer) + QStringLiteral("/pages/") + name);
}

QString sha256(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// The manager's signals in the order they came: "finished", "shutdown", "error: <text>".
struct Events
{
    // The lambdas write into this object, so it has to stay in place for as long as the manager
    // can signal.
    explicit Events(DownloadManager& m)
    {
        QObject::connect(&m, &DownloadManager::finished, [this] { list << "finished"; });
        QObject::connect(&m, &DownloadManager::shutdown, [this] { list << "shutdown"; });
        QObject::connect(&m, &DownloadManager::errorMessage,
                         [this](const QString& e) { list << QStringLiteral("error: ") + e; });
    }
    // Until the queue has drained one way or the other, then a little longer so that a signal
    // that must not follow would show up.
    bool waitForEnd()
    {
        // Gives up after 20 seconds with false, which the callers turn into a test failure.
        const bool ended = QTest::qWaitFor(
            [this] { return list.contains("finished") || list.contains("shutdown"); }, 20000);
        // The "stall" row of failures() needs this time too: its "Download timed out" comes after
        // "finished".
        QTest::qWait(150);
        return ended;
    }
    QStringList list;
};

// "%path" and "%dir" in expected texts stand for the saved file and its folder; a text ending
// in "*" matches any text that starts with the rest.
bool matches(const QStringList& actual, QStringList expected, const QString& path)
{
    // A signal too many or too few is a mismatch, not only a wrong text.
    if (actual.size() != expected.size())
        return false;
    for (int i = 0; i < expected.size(); ++i) {
        QString e = expected[i];
        e.replace(QStringLiteral("%path"), path).replace(QStringLiteral("%dir"), downloads());
        // The condition is true on a mismatch. "error: Download failed: *" loses its star and is
        // compared as a prefix, which leaves the system's own wording open; other texts must be
        // equal.
        if (e.endsWith(QLatin1Char('*')) ? !actual[i].startsWith(e.chopped(1)) : actual[i] != e)
            return false;
    }
    return true;
}

QString describe(const QList<QPair<QString, QString>>& calls)
{
    QStringList out;
    for (const auto& c : calls)
        out << c.first + QLatin1Char(' ') + c.second;
    return out.join(QStringLiteral(" | "));
}
}

// Drives a real DownloadManager for each row. Where platform services are recorded, they are
// created before the manager and so outlive it. The tests append one address, wait for the queue
// to drain, then compare the signals, the calls to the platform and the files on disk.
class TestDownloadManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void savesBesideEarlierDownloads_data();
    void savesBesideEarlierDownloads();
    void failures_data();
    void failures();
    void noLengthShowsZero();
    void rateTexts_data();
    void rateTexts();
    void goesWithItsOwner();

    void install_data();
    void install();
};

void TestDownloadManager::initTestCase()
{
    // Must come before the first download: without trust in this CA, the handshakes with the local
    // server would fail.
    QVERIFY2(CloudTest::trustPeer(kPeer), "the file server's CA");
    // init() deletes the downloads folder with everything in it, so the run stops here if the path
    // is empty or outside the home folder.
    QVERIFY(downloads().startsWith(QDir::homePath()));
}

// Runs before every row, so file names taken by one row do not shift the numbering in the next.
void TestDownloadManager::init()
{
    QDir(downloads()).removeRecursively();
    QVERIFY(QDir().mkpath(downloads()));
}

void TestDownloadManager::savesBesideEarlierDownloads_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("servedAs");

    QTest::newRow("fresh") << "Setup.pkg" << QStringList() << "Setup.pkg"
                           << "Setup.pkg";
    // The counter goes before the suffix and skips names in use: Setup.pkg and Setup(1).pkg exist,
    // so the file becomes Setup(2).pkg. A name without a suffix gets it at the end instead, as in
    // "download.1" below.
    QTest::newRow("two earlier downloads")
        << "Setup.pkg" << QStringList{"Setup.pkg", "Setup(1).pkg"} << "Setup(2).pkg"
        << "Setup.pkg";
    // The request goes to "/", which is the server's index page.
    QTest::newRow("dot dot in the address") << "name/%2e%2e" << QStringList() << "download"
                                            << "index.html";
    QTest::newRow("dot dot beside a download")
        << "name/%2e%2e" << QStringList{"download"} << "download.1"
        << "index.html";
    // A last segment that decodes to "..", a slash or a NUL cannot serve as a file name, so the
    // file is saved as "download" and stays inside the folder.
    QTest::newRow("encoded slash") << "name/%2F" << QStringList() << "download"
                                   << "Setup.pkg";
    QTest::newRow("NUL") << "name/a%00b" << QStringList() << "download"
                         << "Setup.pkg";
}

// Every row ends under the Linux rule, whose message names the saved file.
void TestDownloadManager::savesBesideEarlierDownloads()
{
    QFETCH(QString, path);
    QFETCH(QStringList, existing);
    QFETCH(QString, saved);
    QFETCH(QString, servedAs);

    for (const QString& name : existing)
        QVERIFY(TestSupport::writeFile(downloads() + '/' + name, "earlier"));
    RecordingPlatformServices services;
    DownloadManager m;
    Events events(m);
    m.append(peerUrl(path));
    QVERIFY(events.waitForEnd());

    const QString file = downloads() + '/' + saved;
    QVERIFY2(matches(events.list, {"error: The update was downloaded to %path", "finished"}, file),
             qPrintable(events.list.join(" | ")));
    // Compares whole contents, and the loop after it shows that the earlier files were not
    // overwritten.
    QCOMPARE(TestSupport::readFile(file), served(servedAs));
    for (const QString& name : existing)
        QCOMPARE(TestSupport::readFile(downloads() + '/' + name), QByteArray("earlier"));
}

// An error does not hold up the queue: "finished" follows in every row. The requests column tells
// a download that failed at the server (1) from one turned down before any contact (0).
void TestDownloadManager::failures_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("missing") << "/missing" << true << 1
                             << QStringList{"error: Download failed: *", "finished"};
    QTest::newRow("redirect") << "/moved" << true << 1
                              << QStringList{"error: Download failed: the download was redirected",
                                             "finished"};
    // The idle limit cancels the reply, which reports its error and drains the queue; the time-out
    // text arrives last.
    QTest::newRow("stall") << "/stall" << true << 1
                           << QStringList{"error: Download failed: Operation canceled", "finished",
                                          "error: Download timed out"};
    const QStringList refused{"error: Download failed: the update address must start with https",
                              "finished"};
    QTest::newRow("http") << "http://127.0.0.1:%1/Setup.pkg" << true << 0 << refused;
    QTest::newRow("file") << "file:///etc/hostname" << true << 0 << refused;
    QTest::newRow("ftp") << "ftp://127.0.0.1:%1/Setup.pkg" << true << 0 << refused;
    // No request is expected here, so the file has to be opened before anything is sent.
    QTest::newRow("no download folder")
        << "/Setup.pkg" << false << 0
        << QStringList{"error: Failed to save file %dir/Setup.pkg: *", "finished"};
}

void TestDownloadManager::failures()
{
    QFETCH(QString, url);
    QFETCH(bool, folder);
    QFETCH(int, requests);
    QFETCH(QStringList, expected);

    if (!folder)
        QVERIFY(QDir(downloads()).removeRecursively());
    RecordingPlatformServices services;
    // Makes .pkg an installer format, so that a failed download wrongly handed on would show up
    // among the calls.
    services.scriptedSuffixes = QStringList{QStringLiteral(".pkg")};
    DownloadManager m;
    // A short idle limit, so that the stalled row ends soon.
    m.setIdleInterval(300);
    Events events(m);
    // The server's logs grow from row to row, so only the difference counts.
    const int before = peerRequests();
    // A leading slash means a path on the HTTPS server, and peerUrl() adds that slash itself.
    // Other rows give a full address, with %1 for the port if they need it.
    if (url.startsWith('/'))
        m.append(peerUrl(url.mid(1)));
    else
        m.append(QUrl(url.contains("%1") ? url.arg(CloudTest::peerPort(kPeer)) : url));
    QVERIFY(events.waitForEnd());

    QVERIFY2(matches(events.list, expected, QString()), qPrintable(events.list.join(" | ")));
    QCOMPARE(peerRequests() - before, requests);
    QVERIFY2(services.calls.isEmpty(), qPrintable(describe(services.calls)));
    // Nothing is left behind, and nothing was made where there was no folder.
    QCOMPARE(QDir(downloads()).entryList(QDir::Files), QStringList());
    // The folder is as the row left it: still there, or still missing and not made by the manager.
    QCOMPARE(QFileInfo::exists(downloads()), folder);
}

void TestDownloadManager::noLengthShowsZero()
{
    RecordingPlatformServices services;
    DownloadManager m;
    Events events(m);
    QStringList rates;
    QList<double> progs;
    connect(&m, &DownloadManager::rateChanged, [&](const QString& r) { rates << r; });
    connect(&m, &DownloadManager::progChanged, [&](double p) { progs << p; });
    m.append(peerUrl(QStringLiteral("nolength")));
    QVERIFY(events.waitForEnd());

    // Only the last report, as the reply ends, knows the total.
    QCOMPARE(rates, (QStringList{"0%", "100%"}));
    // The rate text starts out empty, so "0%" is a change and is signalled. A progress of 0 brings
    // no signal, which leaves 1.0 as the single value.
    QCOMPARE(progs, QList<double>{1.0});
    QCOMPARE(events.list.last(), QStringLiteral("finished"));
    // The whole body was saved, 32768 bytes, although its length was not announced.
    QCOMPARE(QFileInfo(downloads() + "/nolength").size(), 8 * 4096);
}

void TestDownloadManager::rateTexts_data()
{
    QTest::addColumn<qint64>("firstReceived");
    QTest::addColumn<qint64>("firstTotal");
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<double>("prog");

    // The percentage is cut, not rounded: 99.9 shows as "99%", so "100%" does not appear before
    // all bytes are in.
    QTest::newRow("just below all") << 0LL << 0LL << 999LL << 1000LL << "99%" << 0.999;
    QTest::newRow("all") << 0LL << 0LL << 1000LL << 1000LL << "100%" << 1.0;
    QTest::newRow("a third") << 0LL << 0LL << 1LL << 3LL << "33%" << 1.0 / 3;
    // Guards the arithmetic: as doubles, 0.29 * 100 is slightly below 29, and cutting that would
    // show "28%".
    QTest::newRow("29 of 100") << 0LL << 0LL << 29LL << 100LL << "29%" << 0.29;
    QTest::newRow("unknown total at first") << 0LL << 0LL << 500LL << -1LL << "0%" << 0.0;
    // Without a usable total there is nothing to divide by, so the 45% of the first report stays
    // although 60 bytes have arrived.
    QTest::newRow("total lost keeps the last") << 45LL << 100LL << 60LL << 0LL << "45%" << 0.45;
    QTest::newRow("negative total keeps the last")
        << 45LL << 100LL << 60LL << -1LL << "45%" << 0.45;
}

void TestDownloadManager::rateTexts()
{
    QFETCH(qint64, firstReceived);
    QFETCH(qint64, firstTotal);
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(QString, rate);
    QFETCH(double, prog);

    DownloadManager m;
    QCOMPARE(m.rate(), QString());
    // Calls the slot by name and gives false if there is none. Manager and test share a thread, so
    // the call is direct and the new values can be read at once.
    auto report = [&m](qint64 r, qint64 t) {
        return QMetaObject::invokeMethod(&m, "downloadProgress", Q_ARG(qint64, r),
                                         Q_ARG(qint64, t));
    };
    // A first total of 0 marks rows without an earlier report.
    if (firstTotal != 0)
        QVERIFY(report(firstReceived, firstTotal));
    // Connected after the first report, so that report is not counted.
    int rateSignals = 0;
    connect(&m, &DownloadManager::rateChanged, [&] { ++rateSignals; });
    QVERIFY(report(received, total));
    QCOMPARE(m.rate(), rate);
    QCOMPARE(m.prog(), prog);
    // A report that changes nothing signals nothing.
    const int afterFirst = rateSignals;
    QVERIFY(report(received, total));
    QCOMPARE(rateSignals, afterFirst);
}

// The notice takes its manager with it: the download ends, its partial file stays, and
// nothing is started or announced afterwards.
void TestDownloadManager::goesWithItsOwner()
{
    RecordingPlatformServices services;
    services.scriptedSuffixes = QStringList{QStringLiteral(".pkg")};
    QPointer<DownloadManager> m = new DownloadManager;
    // Lives on after the manager is deleted, so it can still be checked for late signals.
    Events recorded(*m);
    m->append(peerUrl(QStringLiteral("stall")));
    // Deleting before the server has seen the request would not test a running download.
    QTRY_VERIFY_WITH_TIMEOUT(CloudTest::peerLog(kPeer).contains("GET /stall"), 20000);
    // Let its first bytes arrive.
    QTest::qWait(300);
    delete m.data();
    // Gives a signal or an installer start that was still queued the time to happen before the
    // checks.
    QTest::qWait(200);
    QCOMPARE(recorded.list, QStringList());
    QVERIFY(services.calls.isEmpty());
    QVERIFY(QFileInfo(downloads() + "/stall").size() > 0);
}

void TestDownloadManager::install_data()
{
    QTest::addColumn<QStringList>("suffixes");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("digest");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("expected");

    // Worked out from the served file at run time. The .exe row expects the same digest to match,
    // so Setup.exe has to be served with the same bytes.
    const QString right = sha256(served(QStringLiteral("Setup.pkg")));
    const QStringList mac{".pkg", ".dmg"};
    const QStringList notVerified{
        "error: The installer could not be verified and was not started: %path", "finished"};

    // With no installer format the digest plays no part in the outcome: the folder is shown and
    // the message says where the file is.
    QTest::newRow("no installer format (Linux)")
        << QStringList() << true << "Setup.pkg" << right << QStringList{"revealFolder %dir"}
        << QStringList{"error: The update was downloaded to %path", "finished"};
    QTest::newRow("pkg, matching digest")
        << mac << true << "Setup.pkg" << right << QStringList{"startInstaller %path"}
        << QStringList{"shutdown"};
    QTest::newRow("pkg, digest in capitals")
        << mac << true << "Setup.pkg" << right.toUpper() << QStringList{"startInstaller %path"}
        << QStringList{"shutdown"};
    // The start is tried but reports failure, so the program is not asked to shut down and the
    // queue ends with "finished".
    QTest::newRow("pkg, installer does not start")
        << mac << false << "Setup.pkg" << right << QStringList{"startInstaller %path"}
        << QStringList{"finished"};
    QTest::newRow("exe, matching digest")
        << QStringList{".exe"} << true << "Setup.exe" << right
        << QStringList{"startInstaller %path"} << QStringList{"shutdown"};
    QTest::newRow("pkg, different digest") << mac << true << "Setup.pkg" << sha256("other")
                                           << QStringList{"revealFolder %dir"} << notVerified;
    QTest::newRow("pkg, no digest") << mac << true << "Setup.pkg" << QString()
                                    << QStringList{"revealFolder %dir"} << notVerified;
    // 63 of the 64 hex digits: a matching beginning is not a match. This digest, a missing one and
    // a wrong one all lead to the folder being shown and nothing started.
    QTest::newRow("pkg, digest cut short") << mac << true << "Setup.pkg" << right.left(63)
                                           << QStringList{"revealFolder %dir"} << notVerified;
    // A suffix that is not in the list is neither started nor shown in its folder, even with the
    // right digest.
    QTest::newRow("zip under the pkg rule")
        << mac << true << "Setup.zip" << right << QStringList() << QStringList{"finished"};
}

void TestDownloadManager::install()
{
    QFETCH(QStringList, suffixes);
    QFETCH(bool, starts);
    QFETCH(QString, name);
    QFETCH(QString, digest);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, expected);

    RecordingPlatformServices services;
    services.scriptedSuffixes = suffixes;
    services.scriptedStart = starts;
    DownloadManager m;
    // Shortens the pause between the start of the installer and the shutdown signal.
    m.setShutdownDelay(50);
    // Set before the download is queued, so that it is in place when the file is complete.
    m.set_expectedSha256(digest);
    Events events(m);
    m.append(peerUrl(name));
    QVERIFY(events.waitForEnd());

    const QString path = downloads() + '/' + name;
    QVERIFY2(matches(events.list, expected, path), qPrintable(events.list.join(" | ")));
    // Written as "name argument", the form used in the calls column, so that matches() can fill in
    // %path and %dir here too.
    QStringList made;
    for (const auto& c : services.calls)
        made << c.first + QLatin1Char(' ') + c.second;
    QVERIFY2(matches(made, calls, path), qPrintable(made.join(" | ")));
    QVERIFY(QFileInfo::exists(path));
}

// The application object has to exist before the tests run, as network replies, timers and the
// waits depend on its event loop.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    TestDownloadManager test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_downloadmanager.moc"
