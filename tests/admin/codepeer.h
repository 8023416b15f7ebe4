#pragma once

#include "admin/staffmanager.h"
#include "order/veskorder.h"
#include "tests/cloud/storagetest.h"

#include <QJsonObject>
#include <memory>

// The real cloud services object against the object-storage peers of the staff tests:
// "staff_codes" holds the account bucket "bk" and the codes bucket "other", "staff_nocodes"
// only "bk".
class CodePeer
{
public:
    enum Variant { Working, MissingCodesBucket, EndpointDown };

    S3Peer peer{QStringLiteral("staff_codes")};
    S3Peer bare{QStringLiteral("staff_nocodes")};

    // Why the peers cannot be used here; empty when they can.
    QString prepare()
    {
        m_order = std::make_unique<VeskOrder>();
        const QString missing = peer.prepare();
        return missing.isEmpty() ? bare.prepare() : missing;
    }

    // A fresh cloud object as cloudComms_p for `variant`, with an empty request log.
    CloudComms* use(Variant variant)
    {
        peer.reset();
        bare.reset();
        QMap<QString, QString> values =
            CloudTest::storageDeployment(variant == MissingCodesBucket ? bare : peer);
        if (variant == EndpointDown)
            values.insert(QStringLiteral("cloud/endpoint"),
                          QStringLiteral("s3.localtest:%1").arg(CloudTest::closedPort()));
        m_deployment.use(values);
        m_cloud = CloudTest::storageCloud(m_order.get());
        cloudComms_p = m_cloud.get();
        return m_cloud.get();
    }

    ~CodePeer()
    {
        cloudComms_p = nullptr;
        StaffManager::setCodeSource({});
    }

    // An object of another account, put through the same client.
    bool putForeign(const QString& code, const QByteArray& content)
    {
        const bool ok = m_cloud->copyDataToBucket(content, code, QStringLiteral("other"));
        peer.reset();
        return ok;
    }

    QByteArray content(const QString& code)
    {
        QByteArray data;
        const auto state = m_cloud->codeData(code, &data);
        peer.reset();
        return state == CloudComms::ObjectState::Found ? data : QByteArray("<missing>");
    }

    // "METHOD /key" of every request the peers answered since the last reset.
    QStringList requests() const
    {
        QStringList lines;
        for (const S3Peer* p : {&peer, &bare})
            for (const QJsonValue& entry : p->log())
                lines.append(entry.toObject().value(QStringLiteral("method")).toString()
                             + QLatin1Char(' ') + StorageTest::loggedPath(entry));
        return lines;
    }

    // The next codes drawn.
    static void draws(const QStringList& codes)
    {
        auto left = std::make_shared<QStringList>(codes);
        StaffManager::setCodeSource(
            [left] { return left->isEmpty() ? QStringLiteral("Z9998") : left->takeFirst(); });
    }

private:
    std::unique_ptr<VeskOrder> m_order;
    CloudTest::Deployment m_deployment;
    std::unique_ptr<CloudComms> m_cloud;
};
