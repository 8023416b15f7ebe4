#pragma once

#include "foundation/deploymentconfig.h"
#include "storage/qamazonconnection.h"
#include "tests/support/testsupport.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

namespace StorageTest {

// Points the deployment configuration at a new file holding `endpoint`. QSettings caches INI
// files by size and time, so every variant gets a file name of its own.
inline void useEndpoint(const QString& endpoint)
{
    static int serial = 0;
    const QString path = qEnvironmentVariable("VLO_TEST_ROOT") + QStringLiteral("/deployment")
        + QString::number(++serial) + QStringLiteral(".ini");
    TestSupport::writeFile(path, "[cloud]\nendpoint=" + endpoint.toUtf8() + '\n');
    qputenv("VLO_DEPLOYMENT", path.toUtf8());
    DeploymentConfig::reset();
}

// A connection that records what it would send and sends nothing.
class RecordingConnection : public QAmazonConnection
{
public:
    using QAmazonConnection::QAmazonConnection;
    QList<QNetworkRequest> sent;

    QNetworkReply* sendGet(const QNetworkRequest& request) override
    {
        sent.append(request);
        return QAmazonConnection::sendGet(QNetworkRequest());
    }
    QNetworkReply* sendPut(const QNetworkRequest& request, const QByteArray& body) override
    {
        sent.append(request);
        return QAmazonConnection::sendPut(QNetworkRequest(), body);
    }
};

inline QString queryItem(const QNetworkRequest& request, const QString& name)
{
    return QUrlQuery(request.url()).queryItemValue(name, QUrl::FullyEncoded);
}

}
