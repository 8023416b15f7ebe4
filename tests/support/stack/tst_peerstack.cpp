/*
 * Tests a running demo stack through the application's own classes: CloudComms and BusinessManager
 * talk to the store, mail, page and FTP peers, while tools/stack runs as a child process to
 * restart and stop them. Ports and pids come from the stack.env file in the stack's folder, read
 * afresh at each use. The tests share one stack and Qt Test runs them in the order of their
 * declaration, which matters: peersAnswer expects the device counter at 1, demoLogin leaves it at
 * 2, and downLeavesNoPeer stops the peers, after which upAndDownTwice works in a folder of its
 * own.
 */
#include "admin/businessmanager.h"
#include "cloud/cloudcomms.h"
#include "foundation/appsettings.h"
#include "foundation/deploymentconfig.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "storage/qamazonconnection.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <memory>

namespace {
// Has to match the account the demo seed writes; the bucket name below likewise has to be the one
// the stack was seeded with.
const QString kAccount = QStringLiteral("demo@vesk.example");
const QString kBucket = QStringLiteral("accounts");

// stack.env as name -> value (the values the stack writes need no shell quoting but these).
QMap<QString, QString> stackEnv(const QString& dir)
{
    QMap<QString, QString> values;
    const QStringList lines =
        QString::fromUtf8(TestSupport::readFile(dir + QStringLiteral("/stack.env")))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // Takes everything after the first "=", so a value may contain more of them: A='x=y' gives
        // A the value x=y once the quotes are off.
        QString value = line.section(QLatin1Char('='), 1);
        if (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))
            value = value.mid(1, value.size() - 2);
        values.insert(line.section(QLatin1Char('='), 0, 0), value);
    }
    return values;
}

// The pids of the four peers as stack.env names them; each also has its pid file.
QList<int> peerPids(const QString& dir)
{
    QList<int> pids;
    const QMap<QString, QString> env = stackEnv(dir);
    for (const char* peer : {"ftp", "mail", "pages", "s3"}) {
        // A missing or unreadable pid becomes 0 and the peer is left out, as it is when its pid
        // file disagrees. Callers therefore check for exactly four pids before they use the list.
        const int pid =
            env.value(QStringLiteral("VLO_STACK_%1_PID").arg(QString::fromLatin1(peer).toUpper()))
                .toInt();
        if (pid > 0
            && TestSupport::readFile(dir + QStringLiteral("/peers/%1/pid").arg(QLatin1String(peer)))
                    .trimmed()
                    .toInt()
                == pid)
            pids.append(pid);
    }
    return pids;
}

bool running(int pid)
{
    // Signal 0 delivers nothing and only asks whether the process can be signalled. A process that
    // has ended but is not yet reaped still counts as running.
    return ::kill(pid, 0) == 0;
}

// Runs tools/stack; the peers it starts go with this process.
QString stack(const QStringList& args)
{
    // Returns an empty string on success and otherwise the reason with the tool's output, so that
    // comparing with QString() prints the cause in the test log.
    QProcess p;
    // Merged, so readAll() below also returns what the tool wrote to its error output.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{qEnvironmentVariable("VLO_SOURCE_DIR") + QStringLiteral("/tools/stack")}
                + args);
    if (!p.waitForFinished(120000))
        return QStringLiteral("tools/stack did not finish");
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("tools/stack %1 failed: %2")
            .arg(args.join(QLatin1Char(' ')), QString::fromUtf8(p.readAll()));
    return QString();
}

// Ties the started peers to this process and limits their lifetime. Only the up commands use it,
// since down starts nothing.
QStringList withParent(const QStringList& args)
{
    return args
        + QStringList{QStringLiteral("--parent-pid"),
                      QString::number(QCoreApplication::applicationPid()),
                      QStringLiteral("--lifetime"), QStringLiteral("600")};
}
}

// The demo stack of tools/stack, this test running inside it (stack exec): what it holds after
// the demo seed, that each peer answers as the application talks to it, and its restarts.
class TestPeerStack : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void seededObjects();
    void peersAnswer();
    void certificatesAreVerified();
    void demoLogin();
    void secondUpKeepsPackageDates();
    void downLeavesNoPeer();
    void upAndDownTwice();

private:
    std::unique_ptr<CloudComms> cloud();
    QMap<QString, QDateTime> packageDates();

    QString m_dir;
    // Passed to each CloudComms that cloud() makes. Those are locals of the tests, so the order
    // outlives them.
    std::unique_ptr<VeskOrder> m_order;
};

void TestPeerStack::initTestCase()
{
    TestSupport::initApplicationFolders();
    m_dir = qEnvironmentVariable("VLO_STACK_DIR");
    QVERIFY2(!m_dir.isEmpty(), "not run through tools/stack exec");
    // A skip in initTestCase skips every test of the class, so none of them has to check for the
    // host names itself.
    if (qEnvironmentVariableIsSet("VLO_NO_HOSTS"))
        QSKIP("no mount namespace here: the stack's host names and CA are not in place");
    QVERIFY(QFileInfo(qEnvironmentVariable("VLO_DEPLOYMENT")).isFile());
    // Masks out the owner's bits: what remains has to be empty, which is the state the seed leaves
    // deployment.ini in.
    QCOMPARE(QFileInfo(qEnvironmentVariable("VLO_DEPLOYMENT")).permissions()
                 & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
    m_order = std::make_unique<VeskOrder>();
}

// Each call builds a fresh client on a reset deployment configuration, so no test works with
// another's connection state.
std::unique_ptr<CloudComms> TestPeerStack::cloud()
{
    DeploymentConfig::reset();
    auto c = std::make_unique<CloudComms>(m_order.get());
    c->setNetworkBounds(10000, 10000, 10000);
    return c;
}

QMap<QString, QDateTime> TestPeerStack::packageDates()
{
    QMap<QString, S3Info> found;
    // The temporary client lives until the end of this statement, by which time the listing has to
    // be in found.
    cloud()->connection()->getCloudDirContentsLastModified(kBucket, QStringLiteral("0_cfg/"),
                                                           found);
    QMap<QString, QDateTime> dates;
    for (auto it = found.begin(); it != found.end(); ++it)
        dates.insert(it.key(), it.value().lastModified);
    return dates;
}

void TestPeerStack::seededObjects()
{
    auto c = cloud();
    QVERIFY2(c->configured(), qPrintable(c->lastMessage()));
    QStringList shared = c->connection()->getCloudDirContents(kBucket, QStringLiteral("0_cfg/"));
    // Listings stop at the next "/".
    QStringList account = c->connection()->getCloudDirContents(kBucket, kAccount + '/')
        + c->connection()->getCloudDirContents(kBucket, kAccount + "/st/");
    // Sorted so the comparison does not depend on the listing's order. The sort goes by character
    // code, which puts capitals first: V3VeskData.zip, VeskCfg.zip, un.ini.
    shared.sort();
    account.sort();
    QCOMPARE(shared, (QStringList{"0_cfg/V3VeskData.zip", "0_cfg/VeskCfg.zip", "0_cfg/un.ini"}));
    QCOMPARE(account,
             (QStringList{kAccount + "/enc", kAccount + "/nxtdev", kAccount + "/st/vlo.ini"}));
}

void TestPeerStack::peersAnswer()
{
    auto c = cloud();
    // A signed GET.
    QByteArray counter;
    QCOMPARE(c->getCloudData(c->connection(), counter, "nxtdev", kAccount), 0);
    QCOMPARE(counter, QByteArray("1"));

    // A mail the stand-in queues.
    const QString spool = stackEnv(m_dir).value(QStringLiteral("VLO_STACK_MAIL_SPOOL"));
    // Each queued mail shows up as one new folder in the spool, so the count has to grow by
    // exactly one.
    const int before = QDir(spool).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    QString to = QStringLiteral("someone@example.com");
    QString from = QStringLiteral("Demo <no-reply@demo.example>");
    QString subject = QStringLiteral("Stack test");
    QString body = QStringLiteral("A test mail.");
    QVERIFY2(c->sendMultiPart(&to, nullptr, &from, &subject, &body, nullptr, nullptr),
             qPrintable(c->lastMessage()));
    QCOMPARE(QDir(spool).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), before + 1);

    // The connectivity page.
    QVERIFY(c->checkInternet());

    // The FTP login of the configuration package's edi.cfg, on its port setting.
    QCOMPARE(c->checkForNewZip(QStringLiteral("0_cfg"), QStringLiteral("VeskCfg")), 1);
    // Has to follow the package download and precede the lead time fetch: it brings in ftpPort_i,
    // which the seed wrote into the package's values.cfg.
    c->updateSettings();
    QCOMPARE(Utils::settings->value("ftpPort_i").toInt(),
             stackEnv(m_dir).value("VLO_STACK_FTP_PORT").toInt());
    BusinessManager manager;
    manager.fetchLeadTime();
    QCOMPARE(manager.error(), QString());
    QVERIFY(Utils::settings->value("lead_time_i").toInt() > 0);
}

void TestPeerStack::certificatesAreVerified()
{
    // The store's certificate names the bucket hosts, not "localhost": a client that checks
    // certificates must refuse it there.
    const QString port = stackEnv(m_dir).value(QStringLiteral("VLO_STACK_S3_PORT"));
    QNetworkAccessManager manager;
    // Returns only the error code of a plain, unsigned request. Both calls below use the same
    // port, so only the host name differs.
    auto fetch = [&](const QString& host) {
        QNetworkRequest request(QUrl(QStringLiteral("https://%1:%2/").arg(host, port)));
        // Shorter than the 15 seconds waited below, so a stalled request ends with its own error
        // before the wait gives up.
        request.setTransferTimeout(10000);
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        QSignalSpy done(reply.get(), &QNetworkReply::finished);
        done.wait(15000);
        return reply->error();
    };
    const QNetworkReply::NetworkError named = fetch(kBucket + QStringLiteral(".s3.localtest"));
    // Only a failed handshake counts here: the store may well refuse an unsigned request, but it
    // does so after the certificate was accepted.
    QVERIFY2(named != QNetworkReply::SslHandshakeFailedError, "the stack's CA is not trusted");
    QCOMPARE(fetch(QStringLiteral("localhost")), QNetworkReply::SslHandshakeFailedError);
}

void TestPeerStack::demoLogin()
{
    // The password login of the demo account brings in what the demo needs to price and send.
    Utils::settings->clear();
    // With both stores empty, the values checked below can only have come from the login.
    Utils::iniSettings->clear();
    auto c = cloud();
    QCOMPARE(c->registerAtVLO(kAccount, QString(), QStringLiteral("demo1234"), true), QString());
    QCOMPARE(Utils::settings->value("regem_s").toString(), kAccount);
    QCOMPARE(Utils::settings->value("list1_sl").toStringList(),
             (QStringList{"Collect", "Deliver"}));
    // The seed writes "yes"; a QVariant string is true unless it is empty, "0" or "false".
    QCOMPARE(Utils::settings->value("showPrices_b").toBool(), true);
    QCOMPARE(Utils::iniSettings->value("tradeDiscount_d").toInt(), 10);
    QCOMPARE(Utils::iniSettings->value("busNames/C123456").toString(),
             QString("Demo Shutters Ltd"));
    QVERIFY(Utils::iniSettings->contains("staff/2"));
    QVERIFY(Utils::settings->value("lead_time_i").toInt() > 0);
    QByteArray counter;
    QCOMPARE(c->getCloudData(c->connection(), counter, "nxtdev", kAccount), 0);
    // The seeded counter of 1 has gone up by one with the login.
    QCOMPARE(counter, QByteArray("2"));
}

void TestPeerStack::secondUpKeepsPackageDates()
{
    const QMap<QString, QDateTime> before = packageDates();
    // Guards the last comparison: two failed listings would both be empty and so look equal.
    QCOMPARE(before.size(), 3);
    const QMap<QString, QString> env = stackEnv(m_dir);
    QCOMPARE(stack(withParent({"up", m_dir, "--seed", "demo"})), QString());
    const QMap<QString, QString> again = stackEnv(m_dir);
    // The ports have to stay, because the deployment file this process already uses names them.
    for (const char* key :
         {"VLO_STACK_S3_PORT", "VLO_STACK_MAIL_PORT", "VLO_STACK_PAGES_PORT", "VLO_STACK_FTP_PORT"})
        QCOMPARE(again.value(key), env.value(key));
    // A new pid proves that the store was really restarted and not just left running.
    QVERIFY(again.value("VLO_STACK_S3_PID") != env.value("VLO_STACK_S3_PID"));
    // An object written again would carry a new date, so equal dates show that the second seeding
    // left the packages alone.
    QCOMPARE(packageDates(), before);
}

void TestPeerStack::downLeavesNoPeer()
{
    // Read before the stack goes down, while stack.env and the pid files still describe the live
    // peers.
    const QList<int> pids = peerPids(m_dir);
    QCOMPARE(pids.size(), 4);
    for (int pid : pids)
        QVERIFY(running(pid));
    QCOMPARE(stack({"down", m_dir}), QString());
    // Polled for up to 10 seconds, as a peer may take a moment to disappear after the command
    // returns.
    for (int pid : pids)
        QTRY_VERIFY_WITH_TIMEOUT(!running(pid), 10000);
}

void TestPeerStack::upAndDownTwice()
{
    // A separate folder, without the demo seed, since the shared stack is already down. The second
    // round reuses it, so a start also has to cope with what the first round left behind.
    const QString dir = qEnvironmentVariable("VLO_TEST_ROOT") + QStringLiteral("/stack");
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(stack(withParent({"up", dir})), QString());
        const QList<int> pids = peerPids(dir);
        QCOMPARE(pids.size(), 4);
        for (int pid : pids)
            QVERIFY(running(pid));
        QCOMPARE(stack({"down", dir}), QString());
        for (int pid : pids)
            QTRY_VERIFY_WITH_TIMEOUT(!running(pid), 10000);
    }
}

// Runs on a QCoreApplication: the network calls need its event loop, but no display.
QTEST_GUILESS_MAIN(TestPeerStack)
#include "tst_peerstack.moc"
