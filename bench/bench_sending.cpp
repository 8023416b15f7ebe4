// Times the sending chain and the transfer fetch against the object store, the mail stand-in,
// the connectivity page and the supplier's FTP server, each against a floor measured in the
// same run that issues the same requests the same way. Smoke run by default (3 orders, 10
// transfer objects, one round, no target check); VLO_BENCH_FULL=1 runs 200 orders through the
// chain, one step with 2 000 against one with 20 orders waiting, and a fetch of 500 objects,
// and fails over target. The full run takes four to five minutes: two interleaved rounds of
// the chain (each of its runs takes over half a minute), five of the steps and of the fetch.
#include "admin/ediconfig.h"
#include "bench/benchsupport.h"
#include "output/documents.h"
#include "output/uploadtovlo.h"
#include "storage/qamazonconnection.h"
#include "tests/cloud/sendingtest.h"

#include <QDateTime>
#include <QHttpMultiPart>
#include <QSaveFile>
#include <QTextDocumentFragment>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

using namespace SendingTest;

namespace {
const QString kS3 = QStringLiteral("bench_sending_s3");
const QString kMail = QStringLiteral("bench_sending_mail");
const QString kPages = QStringLiteral("bench_sending_pages");
const QString kFtp = QStringLiteral("bench_sending_ftp");
const QString kBucket = QStringLiteral("bk");

// The broken run only has to show that the checks fail: it keeps the smoke sizes.
bool fullSizes()
{
    return Bench::full() && !Bench::broken();
}

int rounds()
{
    return fullSizes() ? 5 : 1;
}

QString orderID(int i)
{
    return QStringLiteral("260101-BEN-%1").arg(i, 5, 10, QLatin1Char('0'));
}

bool queueOrders(int count)
{
    clearOrders();
    bool ok = true;
    for (int i = 0; i < count; ++i)
        ok = writeOrder(VeskOrder::ForPosting, orderID(i)) && ok;
    return ok;
}

int keyCount(CloudComms& cloud, const QString& folder)
{
    return int(cloudKeys(cloud, account + QLatin1Char('/') + folder).size());
}

// Starts a posting run and waits for its end: the final report, a failure, or the bound.
QStringList postAll(CloudComms& cloud, int waitMs)
{
    QStringList texts;
    QEventLoop loop;
    const auto connection =
        QObject::connect(&cloud, &CloudComms::asyncResult, &loop, [&](const QString& text) {
            texts << text;
            if (!cloud.postingLive())
                loop.quit();
        });
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    cloud.asyncPostOrders();
    if (cloud.postingLive())
        loop.exec();
    QObject::disconnect(connection);
    return texts;
}

// The times from each order's report to the next over `steps` steps of one run; the run is
// stopped after them.
std::vector<qint64> stepTimes(CloudComms& cloud, int steps, QStringList* texts)
{
    std::vector<qint64> marks;
    QElapsedTimer clock;
    QEventLoop loop;
    const auto connection =
        QObject::connect(&cloud, &CloudComms::asyncResult, &loop, [&](const QString& text) {
            marks.push_back(clock.nsecsElapsed());
            *texts << text;
            if (int(marks.size()) == steps + 1 || !cloud.postingLive()) {
                cloud.stopPosting();
                loop.quit();
            }
        });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    clock.start();
    cloud.asyncPostOrders();
    if (cloud.postingLive())
        loop.exec();
    QObject::disconnect(connection);
    // The next step sees the stop request and ends the run.
    QElapsedTimer bound;
    bound.start();
    while (cloud.postingLive() && bound.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::vector<qint64> out;
    for (size_t i = 1; i < marks.size(); ++i)
        out.push_back(marks[i] - marks[i - 1]);
    return out;
}

qint64 medianOf(std::vector<qint64> values)
{
    if (values.empty())
        return 1;
    std::sort(values.begin(), values.end());
    return std::max<qint64>(values[values.size() / 2], 1);
}

// The chain's requests, sent as it sends them but with everything else made beforehand: the
// connectivity check and the mail posts each through a network manager of their own, the
// upload through a file transfer of its own (one login each), the tracking copy and its change
// mark through the store's connection.
class Floor
{
public:
    Floor(CloudComms& cloud, const QString& html)
        : m_cloud(cloud),
          m_html(html),
          m_text(QTextDocumentFragment::fromHtml(html).toPlainText()),
          m_check(QStringLiteral("http://127.0.0.1:%1/").arg(CloudTest::peerPort(kPages))),
          m_mail(QStringLiteral("https://localhost:%1/v3/%2/messages")
                     .arg(CloudTest::peerPort(kMail))
                     .arg(CloudTest::mailDomain))
    {}

    bool check()
    {
        QNetworkAccessManager manager;
        QNetworkRequest request{m_check};
        request.setTransferTimeout(10000);
        QNetworkReply* reply = manager.get(request);
        const bool ok = CloudComms::waitForReply(reply) && reply->error() == QNetworkReply::NoError
            && reply->bytesAvailable() > 0;
        ++(ok ? m_checks : m_failures);
        return ok;
    }

    void upload(const QString& xml, int i)
    {
        const QUrl url = EdiConfig::supplierUrl(
            QStringLiteral("ftp"), QStringLiteral("127.0.0.1"), QStringLiteral("edi"),
            Peers::ftpPassword, QStringLiteral("/Orders/Shutter_floor_%1.xml").arg(i));
        FileTransfer transfer;
        QEventLoop loop;
        QObject::connect(&transfer, &FileTransfer::finished, &loop, &QEventLoop::quit);
        transfer.appendTransfer(url, xferPut, xml);
        loop.exec();
        if (!transfer.error().isEmpty())
            ++m_failures;
    }

    void mail(const QString& to, const QString& from, const QString& subject,
              const QString& attachment, const QString& attachmentName)
    {
        auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        auto text = [&](const char* field, const QString& value) {
            QHttpPart part;
            part.setRawHeader("Content-Disposition",
                              QByteArray("form-data; name=\"") + field + QByteArray("\""));
            part.setBody(value.toUtf8());
            form->append(part);
        };
        text("to", to);
        text("subject", subject);
        text("from", from);
        text("html", m_html);
        text("text", m_text);
        QHttpPart part;
        part.setRawHeader("Content-Type", "application/octet-stream");
        part.setRawHeader("Content-Disposition",
                          "form-data; name=\"attachment\"; filename=\"" + attachmentName.toUtf8()
                              + '"');
        QFile file(attachment);
        if (file.open(QIODevice::ReadOnly))
            part.setBody(file.readAll());
        form->append(part);

        QNetworkAccessManager manager;
        QNetworkRequest request{m_mail};
        request.setRawHeader("Authorization", "Basic " + CloudTest::mailCredential.toBase64());
        request.setTransferTimeout(30000);
        QNetworkReply* reply = manager.post(request, form);
        form->setParent(reply);
        if (!CloudComms::waitForReply(reply) || reply->error() != QNetworkReply::NoError
            || !reply->readAll().contains("Queued"))
            ++m_failures;
    }

    void track(const QString& id, const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            ++m_failures;
            return;
        }
        QAmazonConnection* s3 = m_cloud.connection();
        QNetworkReply* reply = s3->putDataToFile(account + QStringLiteral("/jbs/%1.vesk").arg(id),
                                                 kBucket, file.readAll(), false);
        if (reply->error() != QNetworkReply::NoError)
            ++m_failures;
        reply =
            s3->putDataToFile(account + QStringLiteral("/mod/jbs"), kBucket, QByteArray(), false);
        if (reply->error() != QNetworkReply::NoError)
            ++m_failures;
    }

    // The requests of a run over `count` orders: a check at the start, then per order a
    // check, the upload, both mails and the tracking copy.
    void run(int count)
    {
        m_checks = m_failures = 0;
        check();
        const QString post = folderOf(VeskOrder::ForPosting);
        for (int i = 0; i < count; ++i) {
            const QString id = orderID(i);
            check();
            const QString xml = Utils::appDataFolder + QStringLiteral("/tmp/Shutter%1.xml").arg(id);
            upload(xml, i);
            mail(QStringLiteral("orders@supplier.test"),
                 QStringLiteral("Acme-Blinds-UK <%1>").arg(account),
                 QStringLiteral("Varlo Shutters Order from: Acme  Blinds (UK) Ref: Ref ")
                     + id.right(1),
                 xml, QStringLiteral("Shutter_floor_%1.xml").arg(i));
            mail(account, QStringLiteral("Varlo Shutters App<no-reply@mail.test>"),
                 QStringLiteral("Your Varlo Shutters order has been sent to Quillane: Ref ")
                     + id.right(1),
                 post + id, id + QStringLiteral(".vlo"));
            track(id, post + id);
        }
    }

    int checks() const { return m_checks; }
    int failures() const { return m_failures; }

private:
    CloudComms& m_cloud;
    QString m_html;
    QString m_text;
    QUrl m_check;
    QUrl m_mail;
    int m_checks = 0;
    int m_failures = 0;
};

// The body of an order's mails, as the chain builds it.
QString mailBody(const QString& id)
{
    VeskOrder order;
    if (!order.loadOrder(id, VeskOrder::ForPosting, false))
        return QString();
    return Documents(&order).orderDetails(false)
        + QStringLiteral("<p>Upload ID: Shutter_C111111_1700000000000.xml");
}

void chain(Cloud& cloud)
{
    const int orders = fullSizes() ? 200 : 3;
    // A round of the full run takes over a minute: two, one in each order, keep the run short.
    const int runs = fullSizes() ? 2 : 1;
    const int waitMs = fullSizes() ? 240000 : 60000;
    // The floor's files: the orders to attach and the XML the chain would upload.
    Bench::check(queueOrders(orders), "the orders are queued");
    for (int i = 0; i < orders; ++i)
        UploadToVLO().veskToVLOXml(folderOf(VeskOrder::ForPosting) + orderID(i));
    Floor floor(cloud, mailBody(orderID(0)));

    auto prepare = [&] {
        Bench::check(queueOrders(orders), "the orders are queued");
        clearSpool(kMail);
        Bench::check(clearSupplierUploads(kFtp), "the supplier's folder is emptied");
        clearCloudFolder(cloud, QStringLiteral("/jbs/"));
        clearCloudFolder(cloud, QStringLiteral("/mod/"));
    };
    QStringList reports;
    const Bench::Timed measured{
        prepare, [&] { reports = postAll(cloud, waitMs); },
        [&] {
            Bench::check(reports == QStringList(QVector<QString>(orders + 1).toList()),
                         "the chain reports each order and its end, no failure");
            Bench::check(files(VeskOrder::ForPosting).isEmpty()
                             && files(VeskOrder::Posted).size() == orders,
                         "every order is in posted/");
            Bench::check(supplierUploads(kFtp).size() == orders,
                         "every order is on the supplier's server");
            Bench::check(spool(kMail).size() == 2 * orders, "two mails are spooled per order");
            Bench::check(keyCount(cloud, QStringLiteral("jbs/")) == orders,
                         "every order has its tracking copy");
        }};
    const Bench::Timed bare{
        prepare, [&] { floor.run(orders); },
        [&] {
            Bench::check(floor.failures() == 0 && floor.checks() == orders + 1,
                         "the floor's requests all succeed");
            Bench::check(supplierUploads(kFtp).size() == orders && spool(kMail).size() == 2 * orders
                             && keyCount(cloud, QStringLiteral("jbs/")) == orders,
                         "the floor's uploads, mails and copies arrived");
        }};
    const Bench::Pair time = Bench::interleaved(runs, measured, bare);
    std::printf("chain of %d orders (%d rounds)\n", orders, runs);
    Bench::reportRatio("  asyncPostOrders against its requests", time.measured, time.floor, 2.0);
}

void steps(Cloud& cloud)
{
    const int few = fullSizes() ? 20 : 3;
    const int many = fullSizes() ? 2000 : 30;
    const int timed = fullSizes() ? 5 : 1;
    const int runs = rounds();
    std::vector<qint64> fewTimes;
    std::vector<qint64> manyTimes;
    auto round = [&](int waiting, std::vector<qint64>& into) {
        // Every timed step starts with at least `waiting` orders in "post/".
        const int queued = waiting + timed;
        Bench::check(queueOrders(queued), "the orders are queued");
        clearSpool(kMail);
        Bench::check(clearSupplierUploads(kFtp), "the supplier's folder is emptied");
        QStringList texts;
        const std::vector<qint64> times = stepTimes(cloud, timed, &texts);
        Bench::check(int(times.size()) == timed && !cloud.postingLive(),
                     "the steps ran and the run stopped after them");
        Bench::check(texts == QStringList(QVector<QString>(timed + 1).toList()),
                     "each step reports its order, no failure");
        Bench::check(files(VeskOrder::Posted).size() == timed + 1
                         && files(VeskOrder::ForPosting).size() == queued - timed - 1,
                     "each step moved one order to posted/");
        Bench::check(supplierUploads(kFtp).size() == timed + 1
                         && spool(kMail).size() == 2 * (timed + 1),
                     "each step uploaded its order and sent both mails");
        into.insert(into.end(), times.begin(), times.end());
    };
    for (int i = 0; i < runs; ++i) {
        if (i % 2) {
            round(many, manyTimes);
            round(few, fewTimes);
        } else {
            round(few, fewTimes);
            round(many, manyTimes);
        }
    }
    clearOrders();
    std::printf("one step, %d against %d orders waiting (median of %d)\n", many, few,
                int(manyTimes.size()));
    Bench::reportRatio("  posting step", medianOf(manyTimes), medianOf(fewTimes), 1.5);
}

void fetch(Cloud& cloud)
{
    const int objects = fullSizes() ? 500 : 10;
    const QString prefix = account + QStringLiteral("/xfer/fitter/");
    Utils::settings->setValue(QStringLiteral("userID_s"), QStringLiteral("fitter"));
    Utils::settings->setValue(QStringLiteral("cld_b"), true);
    // Broken on purpose: objects too short to be orders are never written to "in/".
    const QByteArray content =
        Bench::broken() ? QByteArray("{\"orderID\":\"x\"}") : orderBytes(orderID(0));
    // Each fetch its own names, so the archive need not be emptied between them (one delete
    // per object); an earlier run's objects are told apart by the time of this one.
    clearCloudFolder(cloud, QStringLiteral("/xfer/fitter/"));
    const QString token = QString::number(QDateTime::currentMSecsSinceEpoch());
    int fetches = 0;
    QStringList names;
    auto prepare = [&] {
        clearOrders();
        names.clear();
        QStringList keys;
        for (int i = 0; i < objects; ++i) {
            names << QStringLiteral("%1-%2-%3")
                         .arg(token)
                         .arg(fetches)
                         .arg(i, 5, 10, QLatin1Char('0'));
            keys << prefix + names.last();
        }
        ++fetches;
        Bench::check(seedKeys(kS3, keys, content), "the transfer objects are seeded");
    };
    auto arrived = [&] {
        const QStringList archived = cloudKeys(cloud, account + QStringLiteral("/a/"));
        const bool all = std::all_of(names.begin(), names.end(), [&](const QString& name) {
            return archived.contains(account + QStringLiteral("/a/") + name);
        });
        return all && cloudKeys(cloud, prefix).isEmpty();
    };
    // Exactly this fetch's objects, each saved in in/.
    auto inInbox = [&] {
        QStringList expected = names;
        expected.sort();
        return files(VeskOrder::Received) == expected;
    };
    QStringList reports;
    const Bench::Timed measured{
        prepare,
        [&] {
            reports.clear();
            const auto c = QObject::connect(&cloud, &CloudComms::asyncResult,
                                            [&](const QString& text) { reports << text; });
            StorageTest::inEventLoop([&] { cloud.getTransfers(); });
            QObject::disconnect(c);
        },
        [&] {
            Bench::check(inInbox(), "every object is in in/");
            Bench::check(reports == QStringList(QVector<QString>(objects).toList()),
                         "the fetch reports each object, no failure");
            Bench::check(arrived(), "every object is archived and removed");
        }};
    int failures = 0;
    const QString inbox = Utils::ordersFolder + Utils::orderState2Folder.value(VeskOrder::Received);
    const Bench::Timed bare{
        prepare,
        [&] {
            failures = 0;
            StorageTest::inEventLoop([&] {
                QAmazonConnection* s3 = cloud.connection();
                const QStringList listed = s3->getCloudDirContents(kBucket, prefix);
                failures += listed.size() == objects ? 0 : 1;
                for (const QString& key : listed) {
                    const QString name = key.section(QLatin1Char('/'), -1);
                    QNetworkReply* reply =
                        s3->getReplyIfModified(kBucket.toUtf8(), key.toUtf8(), {});
                    const QByteArray bytes = reply->readAll();
                    if (reply->error() != QNetworkReply::NoError || bytes.isEmpty())
                        ++failures;
                    // Saved whole before its cloud copy goes, as a received order must be.
                    QSaveFile out(inbox + name);
                    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()
                        || !out.commit())
                        ++failures;
                    if (!s3->putCopy(key, account + QStringLiteral("/a/") + name, kBucket))
                        ++failures;
                    if (!s3->remove(key, kBucket))
                        ++failures;
                }
            });
        },
        [&] {
            Bench::check(failures == 0, "the floor's requests and saves all succeed");
            Bench::check(inInbox(), "the floor saved every object");
            Bench::check(arrived(), "the floor archived and removed every object");
        }};
    const Bench::Pair time = Bench::interleaved(rounds(), measured, bare);
    clearOrders();
    std::printf("fetch of %d transfer objects\n", objects);
    Bench::reportRatio("  getTransfers against requests and saves", time.measured, time.floor, 1.5);
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestSupport::initApplicationFolders();
    if (!Bench::check(TestSupport::copyFixture(QStringLiteral("catalogue"), Utils::appDataFolder),
                      "the catalogue is in place"))
        return Bench::exitCode();
    S3Peer peer(kS3);
    const QString missing = peer.prepare();
    if (!missing.isEmpty()) {
        std::printf("bench_sending skipped: %s\n", qPrintable(missing));
        return 0;
    }
    if (!Bench::check(CloudTest::trustPeer(kMail) && Peers::port(kFtp) > 0
                          && CloudTest::peerPort(kPages) > 0,
                      "the mail, FTP and page peers are running"))
        return Bench::exitCode();
    CloudTest::Deployment deployment;
    deployment.use(postingDeployment(peer, kMail, kPages));
    resetSettings();
    usePostingSettings(Peers::port(kFtp));
    writeEdi(QStringLiteral("1"), QStringLiteral("Varlo Shutters EDI"));
    // Broken on purpose: without the orders address no mail goes, which the checks must see.
    if (Bench::broken())
        Utils::settings->remove(QStringLiteral("ordersemail"));
    Utils::settings->setValue(QStringLiteral("postcheck"), Utils::now().date());

    VeskOrder order;
    Cloud cloud(&order);
    Bench::check(cloud.configured(), "the online services are configured");
    QElapsedTimer clock;
    clock.start();
    chain(cloud);
    steps(cloud);
    fetch(cloud);
    std::printf("(the run took %.0f s)\n", clock.elapsed() / 1000.0);
    return Bench::exitCode();
}
