// Times storage listings and request signing against floors measured in the same run: the same
// page requests sent with a bare network manager, and Qt's own HMAC. Smoke run by default
// (250 objects, 100 signatures, one pass, no target check); VLO_BENCH_FULL=1 runs the full
// sizes and fails when one is over its target.
#include "bench/benchsupport.h"
#include "storage/hmacsha.h"
#include "storage/qamazonconnection.h"
#include "tests/storage/s3peer.h"

#include <QCoreApplication>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <algorithm>
#include <cstdio>

namespace {

QByteArray fetch(QNetworkAccessManager& manager, const QNetworkRequest& request)
{
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const QByteArray body = reply->readAll();
    delete reply;
    return body;
}

// The listing's page requests without any reading of the pages beyond finding the token.
int plainListing(QNetworkAccessManager& manager, QAmazonConnection& connection,
                 QByteArray* firstPage)
{
    QCloudConnection::Request request;
    request.insert(QStringLiteral("verb"), QStringLiteral("GET"));
    request.insert(QStringLiteral("bucket"), QStringLiteral("bk"));
    request.insert(QStringLiteral("prefix"), QStringLiteral("p/"));
    request.insert(QStringLiteral("delimiter"), QStringLiteral("/"));
    int pages = 0;
    for (;;) {
        const QByteArray body = fetch(manager, connection.encode(request));
        if (pages++ == 0 && firstPage)
            *firstPage = body;
        const int start = body.indexOf("<NextContinuationToken>");
        if (start < 0 || body.isEmpty())
            return pages;
        const int from = start + int(qstrlen("<NextContinuationToken>"));
        request.insert(QStringLiteral("continuation-token"),
                       QString::fromLatin1(body.mid(from, body.indexOf('<', from) - from)));
    }
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    S3Peer peer(QStringLiteral("bench_s3"));
    const QString missing = peer.prepare();
    if (!missing.isEmpty()) {
        std::printf("bench_storage skipped: %s\n", qPrintable(missing));
        return 0;
    }
    const int objects = Bench::full() ? 2500 : 250;
    const int runs = Bench::full() ? 5 : 1;
    Bench::check(peer.seed(QStringLiteral("p/"), objects) == objects, "seeded objects");

    // Broken on purpose: a wrong secret makes every signed request fail.
    QAmazonConnection connection("Vesk", "S3RVER", Bench::broken() ? "WRONG" : "S3RVER");
    QNetworkAccessManager manager;
    QByteArray firstPage;
    int listed = 0;
    const auto list = [&] {
        QMap<QString, S3Info> result;
        connection.getCloudDirContentsLastModified(QStringLiteral("bk"), QStringLiteral("p/"),
                                                   result);
        listed = result.size();
    };
    // Once each untimed: connections and the peer's caches are warm for both.
    plainListing(manager, connection, &firstPage);
    list();
    // The peer's own answer time swings by half from one listing to the next: the best of
    // interleaved rounds compares the two at the peer's steady pace.
    const Bench::Pair t = Bench::bestPair(Bench::rounds() * 2, list,
                                          [&] { plainListing(manager, connection, &firstPage); });
    Bench::check(listed == objects && connection.lastError.isEmpty(), "listed every object");
    Bench::reportRatio("listing with details", t.measured, t.floor, 1.3);

    int parsed = 0;
    const qint64 parse = Bench::best(runs, [&] {
        QMap<QString, S3Info> result;
        QString token;
        connection.parseCloudDirContentListing2(&firstPage, result, token);
        parsed = result.size();
    });
    Bench::check(parsed == std::min(objects, 1000), "parsed the first page");
    Bench::reportTime("parse one listing page", parse, 10.0);

    const int signatures = Bench::full() ? 10000 : 100;
    QCloudConnection::Request get;
    get.insert(QStringLiteral("verb"), QStringLiteral("GET"));
    get.insert(QStringLiteral("bucket"), QStringLiteral("bk"));
    get.insert(QStringLiteral("filename"), QStringLiteral("shop+1@example.com/st/settings-01.ini"));
    const qint64 encoding = Bench::best(runs, [&] {
        for (int i = 0; i < signatures; ++i)
            connection.encode(get);
    });
    Bench::reportTime("encode (10 000 in the full run)", encoding, 200.0);

    QByteArrayList texts;
    for (int i = 0; i < signatures; ++i)
        texts.append("GET\n\n\n" + QByteArray::number(1700000200 + i)
                     + "\n/bk/shop%2B1%40example.com/st/settings-01.ini");
    QByteArray sink;
    const qint64 qtHmac = Bench::best(runs, [&] {
        for (const QByteArray& text : texts)
            sink = QMessageAuthenticationCode::hash(text, "S3RVER", QCryptographicHash::Sha1)
                       .toBase64();
    });
    const qint64 ours = Bench::best(runs, [&] {
        for (const QByteArray& text : texts)
            sink = HmacSHA::hash(HmacSHA::Sha1, text, "S3RVER");
    });
    Bench::check(
        sink
            == QMessageAuthenticationCode::hash(texts.last(), "S3RVER", QCryptographicHash::Sha1)
                   .toBase64(),
        "same HMAC as Qt's");
    Bench::reportRatio("HMAC-SHA1", ours, qtHmac, 2.0);
    return Bench::exitCode();
}
