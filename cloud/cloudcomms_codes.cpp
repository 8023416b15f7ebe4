/*
 * Looks up, reads and deletes single objects in the codes bucket through the shared storage
 * connection. Each call starts by checking that the connection is ready and the code is usable as
 * a key. The two lookups then tell a code that does not exist from a request that failed, while
 * removal only reports success or failure.
 */
#include "cloud/cloudcomms.h"

#include "storage/qamazonconnection.h"

#include <QNetworkReply>
#include <QNetworkRequest>

// Access codes live in their own bucket, keyed by the code alone.

CloudComms::ObjectState CloudComms::codeState(const QString& code, QDateTime* modified)
{
    const QString& bucket = m_config.codesBucket;
    if (!_storageReady(m_s3.get(), bucket) || !_checkKey(code, false))
        return ObjectState::Failed;
    // The reply decides: the connection's error code keeps its value after a success.
    QNetworkReply* reply = m_s3->cloudObjectExists(bucket.toUtf8(), code.toUtf8());
    // Tested ahead of the general error check, so an unknown code comes back as Missing and not as
    // Failed.
    if (reply->error() == QNetworkReply::ContentNotFoundError)
        return ObjectState::Missing;
    if (reply->error() != QNetworkReply::NoError) {
        checkReply(reply, false);
        return ObjectState::Failed;
    }
    if (modified)
        *modified = reply->header(QNetworkRequest::LastModifiedHeader).toDateTime();
    return ObjectState::Found;
}

CloudComms::ObjectState CloudComms::codeData(const QString& code, QByteArray* data)
{
    const QString& bucket = m_config.codesBucket;
    if (!_storageReady(m_s3.get(), bucket) || !_checkKey(code, false))
        return ObjectState::Failed;
    QNetworkReply* reply = m_s3->getReply(bucket.toUtf8(), code.toUtf8(), nullptr);
    if (reply->error() == QNetworkReply::ContentNotFoundError)
        return ObjectState::Missing;
    if (!checkReply(reply, false))
        return ObjectState::Failed;
    // Written only on Found; after Missing or Failed the caller's buffer keeps its old content.
    if (data)
        *data = reply->readAll();
    return ObjectState::Found;
}

bool CloudComms::removeCode(const QString& code)
{
    const QString& bucket = m_config.codesBucket;
    if (!_storageReady(m_s3.get(), bucket) || !_checkKey(code, false))
        return false;
    if (m_s3->remove(code, bucket))
        return true;
    m_lastMessage = m_s3->lastError;
    return false;
}
