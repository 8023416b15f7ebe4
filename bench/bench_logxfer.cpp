// Times the log handler and the file transfer client against plain floors measured in the same
// run. Smoke run by default (1/100 of the sizes, no target check); VLO_BENCH_FULL=1 runs the
// full sizes and fails when one is over its target multiple of the floor.
#include "bench/benchsupport.h"
#include "foundation/filetransfer.h"
#include "foundation/logrotate.h"
#include "foundation/utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

void reportMemory(const char* name, qint64 grown, qint64 size, double target)
{
    const double ratio = double(grown) / double(size);
    std::printf("%-40s %10.1f MB  file %7.1f MB  ratio %5.2f  target %.1f\n", name, grown / 1e6,
                size / 1e6, ratio, target);
    if (Bench::full() && ratio > target) {
        std::printf("  OVER TARGET\n");
        ++Bench::failures();
    }
}

// A transfer and its floor: the best time of interleaved rounds and the largest memory growth.
struct Timed
{
    Bench::Pair time;
    qint64 memory = 0;
    qint64 floorMemory = 0;
};

// `verify` and `verifyFloor` check each side's result after its timed call, outside the timing.
Timed bestWithMemory(const std::function<void()>& work, const std::function<void()>& floor,
                     const std::function<void()>& verify = {},
                     const std::function<void()>& verifyFloor = {})
{
    Timed t;
    auto timedWork = [&] { t.memory = std::max(t.memory, Bench::memoryOf(work)); };
    auto timedFloor = [&] { t.floorMemory = std::max(t.floorMemory, Bench::memoryOf(floor)); };
    // One round of each first, untimed: the first transfer loads the network plugins, and the
    // first upload of a name makes its file at the peer where every later one replaces it.
    timedWork();
    if (verify)
        verify();
    timedFloor();
    if (verifyFloor)
        verifyFloor();
    // 25 rounds in the full run: a transfer takes tens of milliseconds, and the peer's pace
    // from one to the next swings by a third.
    t.time = Bench::interleaved(Bench::rounds() * 5, {{}, timedWork, verify},
                                {{}, timedFloor, verifyFloor});
    return t;
}

void waitFor(QNetworkReply* reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
}

void waitFor(FileTransfer& transfer)
{
    QEventLoop loop;
    QObject::connect(&transfer, &FileTransfer::finished, &loop, &QEventLoop::quit);
    loop.exec();
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vesk"));
    QCoreApplication::setApplicationName(QStringLiteral("Vlo"));
    Utils::init();
    const QString root = QDir::homePath() + QStringLiteral("/bench");
    QDir().mkpath(root);

    {
        const qint64 n = Bench::scaled(200000);
        const QString text(100, QLatin1Char('m'));
        const QByteArray bytes = text.toUtf8() + '\n';
        QDir().mkpath(root + QStringLiteral("/logs"));
        _log = new LogRotate(102400, root + QStringLiteral("/logs"), QStringLiteral("diag"), 2);
        const QtMessageHandler previous = qInstallMessageHandler(myMessageOutput);
        const QMessageLogContext context;
        const Bench::Pair lines = Bench::bestPair(
            Bench::rounds(),
            [&] {
                for (qint64 i = 0; i < n; ++i)
                    qt_message_output(QtInfoMsg, context, text);
            },
            [&] {
                QFile f(root + QStringLiteral("/plain.txt"));
                f.open(QIODevice::WriteOnly | QIODevice::Truncate);
                for (qint64 i = 0; i < n; ++i) {
                    f.write(bytes);
                    f.flush();
                }
            });
        Bench::reportRatio("log lines through the handler", lines.measured, lines.floor, 3.0);

        const QString big(int(Bench::scaled(1024 * 1024)), QLatin1Char('b'));
        const QByteArray bigBytes = big.toUtf8();
        // Best of 25, so that neither side pays for first-touch page faults; each is well
        // under a millisecond.
        QFile f(root + QStringLiteral("/big.txt"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        qint64 bigFloor = std::numeric_limits<qint64>::max();
        qint64 bigMeasured = bigFloor;
        for (int round = 0; round < std::max(25, Bench::rounds()); ++round) {
            bigFloor = std::min(bigFloor, Bench::timeIt([&] {
                                    f.write(bigBytes);
                                    f.flush();
                                }));
            // The switch that the previous large message made due happens here, not timed.
            qt_message_output(QtInfoMsg, context, QStringLiteral("next"));
            bigMeasured = std::min(
                bigMeasured, Bench::timeIt([&] { qt_message_output(QtInfoMsg, context, big); }));
        }
        qInstallMessageHandler(previous);
        delete _log;
        _log = nullptr;
        Bench::reportRatio("one large log message", bigMeasured, bigFloor, 2.0);
    }

    // Where the suite starts a peer, a missing one is a failure; by hand it only skips.
    const QString peers = qEnvironmentVariable("VLO_PEERS");
    QFile portFile(peers + QStringLiteral("/bench_ftp/port"));
    if (!portFile.open(QIODevice::ReadOnly)) {
        std::printf("no FTP peer: transfers not timed\n");
        if (!peers.isEmpty())
            Bench::check(false, "the suite's FTP peer is missing");
        return Bench::exitCode();
    }
    int port = portFile.readAll().trimmed().toInt();
    if (Bench::broken()) {
        // A port nothing listens on: every transfer fails.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port = probe.serverPort();
        probe.close();
    }
    QUrl base;
    base.setScheme(QStringLiteral("ftp"));
    base.setHost(QStringLiteral("127.0.0.1"));
    base.setPort(port);
    base.setUserName(QStringLiteral("edi"));
    base.setPassword(QStringLiteral("p@ss%w:rd/x"), QUrl::DecodedMode);

    const qint64 size = Bench::scaled(20 * 1024 * 1024);
    const QString local = root + QStringLiteral("/upload.bin");
    {
        QFile f(local);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QByteArray block(1024 * 1024, 'u');
        for (qint64 left = size; left > 0; left -= block.size())
            f.write(block.constData(), std::min<qint64>(left, block.size()));
    }
    QUrl putUrl = base;
    putUrl.setPath(QStringLiteral("/Orders/bench.bin"));
    QUrl plainUrl = base;
    plainUrl.setPath(QStringLiteral("/Orders/plain.bin"));

    // Uploads first, so the downloads have the file to fetch. Each floor logs in afresh, as
    // every transfer does: one manager per transfer keeps a login from serving another password.
    const Timed put = bestWithMemory(
        [&] {
            FileTransfer transfer;
            transfer.appendTransfer(putUrl, xferPut, local);
            waitFor(transfer);
            if (!Bench::check(transfer.error().isEmpty(), "FTP PUT through FileTransfer"))
                std::printf("  %s\n", qPrintable(transfer.error()));
        },
        [&] {
            QFile f(local);
            f.open(QIODevice::ReadOnly);
            QNetworkAccessManager fresh;
            QNetworkReply* reply = fresh.put(QNetworkRequest(plainUrl), &f);
            waitFor(reply);
            Bench::check(reply->error() == QNetworkReply::NoError, "bare FTP PUT");
            delete reply;
        });
    Bench::reportRatio("FTP PUT through FileTransfer", put.time.measured, put.time.floor, 1.5);
    reportMemory("  peak memory growth", put.memory, size, 3.0);
    std::printf("  (bare manager grew %.1f MB)\n", put.floorMemory / 1e6);

    // The bytes are read as the floor reads them; their content is checked outside the timing.
    QByteArray got;
    QByteArray floorGot;
    QString getError;
    const Timed get = bestWithMemory(
        [&] {
            FileTransfer transfer;
            transfer.appendTransfer(putUrl, xferGet, QString());
            waitFor(transfer);
            got = transfer.reply() ? transfer.reply()->readAll() : QByteArray();
            getError = transfer.error();
        },
        [&] {
            QNetworkAccessManager fresh;
            QNetworkReply* reply = fresh.get(QNetworkRequest(plainUrl));
            waitFor(reply);
            floorGot = reply->readAll();
            delete reply;
        },
        [&] {
            if (!Bench::check(got.size() == size && got.count('u') == size,
                              "FTP GET through FileTransfer: the uploaded bytes"))
                std::printf("  got %d bytes: %s\n", got.size(), qPrintable(getError));
            got.clear();
        },
        [&] {
            Bench::check(floorGot.size() == size, "bare FTP GET size");
            floorGot.clear();
        });
    Bench::reportRatio("FTP GET through FileTransfer", get.time.measured, get.time.floor, 1.5);
    reportMemory("  peak memory growth", get.memory, size, 3.0);
    std::printf("  (bare manager grew %.1f MB)\n", get.floorMemory / 1e6);
    return Bench::exitCode();
}
