#pragma once

#include "tests/storage/storagehelpers.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <functional>

// The object-storage peer that tests/support/peers.py started for a fixture, and its control
// port: faults, the request log and seeding.
class S3Peer
{
public:
    explicit S3Peer(const QString& fixture)
        : m_dir(qEnvironmentVariable("VLO_PEERS") + QLatin1Char('/') + fixture)
    {}

    int port() const { return read(QStringLiteral("port")).toInt(); }
    QString endpoint() const { return QStringLiteral("s3.localtest:") + QString::number(port()); }

    // Trusts the peer's test CA and points the deployment file at the peer; the reason when
    // the peer cannot be reached by bucket host names.
    QString prepare() const
    {
        if (port() <= 0)
            return QStringLiteral("the s3 peer is not running");
        if (qEnvironmentVariableIsSet("VLO_NO_HOSTS")
            || QHostInfo::fromName(QStringLiteral("bk.s3.localtest")).error() != QHostInfo::NoError)
            return QStringLiteral("bucket host names do not resolve here (no mount namespace)");
        QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        trusting.addCaCertificates(QSslCertificate::fromPath(m_dir + QStringLiteral("/ca.pem")));
        QSslConfiguration::setDefaultConfiguration(trusting);
        StorageTest::useEndpoint(endpoint());
        return QString();
    }

    // A fault for the next `count` requests of `method` whose path and query match `pattern`.
    bool arm(const QString& kind, const QString& method, const QString& pattern, int count = 1,
             const QJsonObject& extra = QJsonObject()) const
    {
        QJsonObject fault = extra;
        fault.insert(QStringLiteral("kind"), kind);
        fault.insert(QStringLiteral("method"), method);
        fault.insert(QStringLiteral("pattern"), pattern);
        fault.insert(QStringLiteral("count"), count);
        return !control("POST", QStringLiteral("/fault"), fault).isEmpty();
    }
    // Clears faults, the log, and any stalled connection.
    bool reset() const { return !control("POST", QStringLiteral("/reset")).isEmpty(); }
    QJsonArray log() const
    {
        return QJsonDocument::fromJson(control("GET", QStringLiteral("/log"))).array();
    }
    int seed(const QString& prefix, int count, const QString& bucket = QStringLiteral("bk")) const
    {
        const QJsonObject what{{QStringLiteral("bucket"), bucket},
                               {QStringLiteral("prefix"), prefix},
                               {QStringLiteral("count"), count}};
        return QJsonDocument::fromJson(control("POST", QStringLiteral("/seed"), what))
            .object()
            .value(QStringLiteral("seeded"))
            .toInt();
    }

private:
    QByteArray read(const QString& name) const
    {
        return TestSupport::readFile(m_dir + QLatin1Char('/') + name).trimmed();
    }
    QByteArray control(const QByteArray& verb, const QString& path,
                       const QJsonObject& body = QJsonObject()) const
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:")
                                     + QString::fromLatin1(read(QStringLiteral("control")))
                                     + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        // Seeding thousands of objects on a loaded machine takes a while; still bounded.
        request.setTransferTimeout(120000);
        QNetworkReply* reply = manager.sendCustomRequest(
            request, verb, verb == "GET" ? QByteArray() : QJsonDocument(body).toJson());
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        const QByteArray answer =
            reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        delete reply;
        return answer;
    }

    QString m_dir;
};

namespace StorageTest {

// Runs `body` from inside an event loop, as the application's code runs, so that deferred
// deletions behave as they do there; they are carried out when the loop has returned.
inline void inEventLoop(const std::function<void()>& body)
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        struct Quit
        {
            QEventLoop& loop;
            ~Quit() { loop.quit(); }
        } quit{loop};
        body();
    });
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The path and query of a logged request.
inline QString loggedPath(const QJsonValue& entry)
{
    return entry.toObject().value(QStringLiteral("url")).toString().section(QLatin1Char('?'), 0, 0);
}

}
