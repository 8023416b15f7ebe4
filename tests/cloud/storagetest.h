#pragma once

#include "cloud/cloudcomms.h"
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "tests/cloud/cloudtest.h"
#include "tests/storage/s3peer.h"

// The deployment of the storage tests: the s3 peer's endpoint, its buckets "bk" (accounts) and
// "other" (codes), and the account shop@example.com.
namespace CloudTest {

inline QMap<QString, QString> storageDeployment(const S3Peer& peer,
                                                const QByteArray& plainRecord = record)
{
    QMap<QString, QString> v = Deployment::standard(QString(), plainRecord);
    v.insert(QStringLiteral("cloud/endpoint"), peer.endpoint());
    v.insert(QStringLiteral("cloud/accountBucket"), QStringLiteral("bk"));
    v.insert(QStringLiteral("cloud/codesBucket"), QStringLiteral("other"));
    return v;
}

inline std::unique_ptr<CloudComms> storageCloud(VeskOrder* order,
                                                const QString& account = "shop@example.com")
{
    Utils::settings->setValue(QStringLiteral("regem_s"), account);
    auto cloud = std::make_unique<CloudComms>(order);
    cloud->setNetworkBounds(1500, 1500, 1500);
    return cloud;
}

}
