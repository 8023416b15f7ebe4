/*
 * Moves single objects between the cloud buckets and memory or local files, and turns a failed
 * reply into text for the user. A request first passes _storageReady and a key check, either
 * makeKey for a prefix plus remainder or _checkKey for a full key, and only then reaches the
 * connection. The finished reply goes to checkReply, which words m_lastMessage, and _failureCode
 * supplies the matching number, with 0 for no error. Both look at the unread body, so they have to
 * run before readAll.
 */
#include "cloud/cloudcomms.h"

#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "storage/qamazonconnection.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QSaveFile>

namespace {
const QString kNoAccount = QStringLiteral("Your Vesk account has not been set");
const QString kInvalidName = QStringLiteral("Invalid name for cloud storage.");
const QString kFailedConnect =
    QStringLiteral("Failed to connect: Do you have an internet connection?");
const QString kAccessDenied =
    QStringLiteral("Access denied. Check that your device time is correct. It must be within 2 "
                   "mins of actual time, and account is correct");
const QString kNotPermitted =
    QStringLiteral("Connection not permitted. Check that your device time is correct. It must be "
                   "within 2 mins of actual time");
const QString kNotFound =
    QStringLiteral("Failed to find your account or catalogue data in the cloud.");
const QString kEmptyBody = QStringLiteral("Cloud data found but 0 bytes");
const QString kTimeout = QStringLiteral("The cloud storage did not answer in time.");
const QString kCutShort = QStringLiteral("Cloud data incomplete: the transfer was cut short.");

// A body shorter than the length its headers announced.
bool cutShort(QNetworkReply* reply)
{
    // A HEAD reply can announce the object's length but carries no body, so the comparison below
    // would call it short.
    if (reply->operation() == QNetworkAccessManager::HeadOperation)
        return false;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // Only unread bytes are counted: after readAll even a complete body would look short. With
    // 1000 announced and 600 waiting the result is true; without a length header there is nothing
    // to compare and it is false.
    return length.isValid() && reply->bytesAvailable() < length.toLongLong();
}
}

// A true result also proves s3 is not null, so callers use the pointer without testing it again.
// The bucket is a parameter because copyDataToBucket can name one other than the account's.
bool CloudComms::_storageReady(QAmazonConnection* s3, const QString& bucket)
{
    if (!_ready())
        return false;
    if (!s3 || m_config.endpoint.isEmpty() || bucket.isEmpty()) {
        m_lastMessage = notConfiguredText();
        return false;
    }
    return true;
}

// Hands each part between slashes to Utils::isPlainName. One empty part at the very end is let
// through, so "acc/mod/" passes on its two names, while the empty middle part of "acc//mod" is
// tested like the others. accountPrefixed changes only the wording: with it, an empty first part
// is reported as a missing account.
bool CloudComms::_checkKey(const QString& key, bool accountPrefixed)
{
    const QStringList parts = key.split(QLatin1Char('/'));
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        // Splitting an empty key gives one empty part that is first and last at once; i > 0 keeps
        // it from being skipped here.
        if (part.isEmpty() && i > 0 && i == parts.size() - 1)
            continue;
        if (!Utils::isPlainName(part)) {
            m_lastMessage =
                (i == 0 && part.isEmpty() && accountPrefixed) ? kNoAccount : kInvalidName;
            return false;
        }
    }
    return true;
}

// Joins "acc" and "mod/st" to "acc/mod/st". fullKey is cleared first and set only at the end, so
// after a refusal it is empty; getTransfers relies on that and tests the key instead of the
// result.
bool CloudComms::makeKey(const QString& prefix, const QString& key, QString& fullKey)
{
    fullKey.clear();
    if (prefix.isEmpty()) {
        m_lastMessage = kNoAccount;
        return false;
    }
    // The prefix is one component itself: an account name with a "/" would reach another's keys.
    if (!Utils::isPlainName(prefix)) {
        m_lastMessage = kInvalidName;
        return false;
    }
    const QString joined = prefix + QLatin1Char('/') + key;
    // The whole joined text is checked because the parts of the remainder have not been looked at
    // yet.
    if (!_checkKey(joined, true))
        return false;
    fullKey = joined;
    return true;
}

// A null reply stands for a request that was refused before it was sent. An error-free, complete
// reply gives 0 even when checkReply turned it down for an empty body, so 0 does not promise any
// data.
int CloudComms::_failureCode(QNetworkReply* reply) const
{
    if (!reply)
        return QNetworkReply::ProtocolInvalidOperationError;
    if (reply->error() != QNetworkReply::NoError)
        return reply->error();
    // A body cut short without an error from the network layer is still no answer.
    return cutShort(reply) ? int(QNetworkReply::RemoteHostClosedError) : 0;
}

// Judges a reply without consuming its body. Success leaves m_lastMessage as it was, so an older
// text can still be there; a null reply also leaves it, which keeps the text of the check that
// refused the request.
bool CloudComms::checkReply(QNetworkReply* reply, bool bodyRequired)
{
    if (!reply)
        return false;
    const QNetworkReply::NetworkError error = reply->error();
    // A dropped connection is included because it can leave part of a body behind. If the length
    // is complete or unknown, that error goes on to the general wording below.
    if ((error == QNetworkReply::NoError || error == QNetworkReply::RemoteHostClosedError)
        && cutShort(reply)) {
        m_lastMessage = kCutShort;
        return false;
    }
    if (error != QNetworkReply::NoError) {
        // The reply's own text holds the signed URL: it is shown only filtered.
        const QString text = QAmazonConnection::filterError(reply->errorString());
        // With "debug" set, the code and filtered text replace the friendly wordings, so a missing
        // object reads "replyError 203 " and the text.
        if (Utils::settings->value(QStringLiteral("debug"), false).toBool()) {
            m_lastMessage = QStringLiteral("replyError %1 ").arg(int(error)) + text;
            return false;
        }
        switch (error) {
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::UnknownNetworkError:
            m_lastMessage = kFailedConnect;
            break;
        case QNetworkReply::ContentAccessDenied:
            m_lastMessage = kAccessDenied;
            break;
        case QNetworkReply::ContentOperationNotPermittedError:
            m_lastMessage = kNotPermitted;
            break;
        case QNetworkReply::ContentNotFoundError:
            m_lastMessage = kNotFound;
            break;
        case QNetworkReply::OperationCanceledError:
            // Nothing here aborts a reply: the transfer bound fired (or the wait was ended).
            m_lastMessage = kTimeout;
            break;
        // Codes without a wording of their own keep the filtered text plus the number: a refused
        // connection ends in ", (1)".
        default:
            m_lastMessage = text + QStringLiteral(", (%1)").arg(int(error));
            break;
        }
        return false;
    }
    if (bodyRequired && reply->bytesAvailable() <= 0) {
        m_lastMessage = kEmptyBody;
        return false;
    }
    return true;
}

// Only a null prefix stands for this account. One that is empty but not null goes to makeKey and
// is refused as a missing account.
QNetworkReply* CloudComms::getCloudFile(QAmazonConnection* s3, const QByteArray& key,
                                        const QByteArray& ifModifiedSince, const QString& prefix)
{
    QString full;
    if (!_storageReady(s3, m_config.accountBucket)
        || !makeKey(prefix.isNull() ? m_accountPrefix : prefix, QString::fromUtf8(key), full))
        return nullptr;
    return s3->getReplyIfModified(m_config.accountBucket.toUtf8(), full.toUtf8(), ifModifiedSince);
}

// The key is given without the account, which getCloudFile adds. An empty object returns 0 with
// data empty and the reason in m_lastMessage, so callers that need content must look at data too.
int CloudComms::getCloudData(QAmazonConnection* s3, QByteArray& data, const QByteArray& key,
                             const QString& prefix)
{
    data.clear();
    QNetworkReply* reply = getCloudFile(s3, key, QByteArray(), prefix);
    if (!checkReply(reply, true))
        return _failureCode(reply);
    data = reply->readAll();
    return 0;
}

// Unlike getCloudData this takes the full key, account included, and accepts an empty body. The
// result is 0, 304 for unchanged, or a network error code; data is filled only for 0.
int CloudComms::getCloudDataIfModified(QAmazonConnection* s3, QByteArray& data,
                                       const QByteArray& key, QVariant* condition)
{
    data.clear();
    const QString full = QString::fromUtf8(key);
    if (!_storageReady(s3, m_config.accountBucket) || !_checkKey(full, true))
        return QNetworkReply::ProtocolInvalidOperationError;
    QNetworkReply* reply = s3->getReply(m_config.accountBucket.toUtf8(), full.toUtf8(), condition);
    // Before the error test: a not-modified reply is no failure.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 304) {
        m_lastMessage.clear();
        return 304;
    }
    if (!checkReply(reply, false))
        return _failureCode(reply);
    data = reply->readAll();
    // The server's own time goes back to the caller, who can pass it in again on the next call.
    if (condition)
        *condition = reply->header(QNetworkRequest::LastModifiedHeader).toDateTime();
    return 0;
}

// Returns 0 only once the local file has been replaced. A 304 leaves the file as it is, 1 means
// the local file could not be written, and other values are network codes.
int CloudComms::copyFileFromCloud(QAmazonConnection* s3, const QString& path, const QString& key,
                                  QVariant* condition)
{
    QByteArray data;
    const int result = getCloudDataIfModified(s3, data, key.toUtf8(), condition);
    if (result == 0) {
        // Written aside and swapped in whole: a failed write keeps the old file.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            qWarning().noquote() << "Failed to open  file" << path << file.errorString();
            return 1;
        }
        // The size check too: a short write on a full disk can pass as success.
        if (file.write(data) != data.size() || !file.flush() || file.size() != data.size()
            || !file.commit()) {
            qCritical().noquote() << "Failed to write received file" << path << file.errorString();
            file.cancelWriting();
            return 1;
        }
        return 0;
    }
    // 304 is the ordinary unchanged case and not worth a log line.
    if (result != 304)
        qInfo().noquote() << "Failed to get" << key << m_lastMessage;
    return result;
}

bool CloudComms::copyLocalToCloud(QAmazonConnection* s3, const QString& path, const QString& key,
                                  QString* tag)
{
    // No tag is sent with the object; the store keeps none.
    Q_UNUSED(tag)
    if (!_storageReady(s3, m_config.accountBucket) || !_checkKey(key, true))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qInfo().noquote() << "Failed to read file: " << path << file.errorString();
        return false;
    }
    // An empty file is deleted here instead of being sent, and the call still reports success, so
    // true does not prove that an object was written.
    if (file.size() == 0) {
        qInfo().noquote() << " Not uploading zero length file" << path;
        file.close();
        if (!file.remove())
            qInfo().noquote() << " failed to remove zero length file" << file.errorString();
        return true;
    }
    const QByteArray data = file.readAll();
    QNetworkReply* reply = s3->putDataToFile(key, m_config.accountBucket, data, false);
    // The error is already known, so checkReply is called for its wording and returns false before
    // it gets to the body test.
    if (reply->error() != QNetworkReply::NoError)
        return checkReply(reply, true);
    return true;
}

// The object is empty because only its modification time matters: DCloudComms::getChangeIndication
// compares it with the last sync. Slashes are dropped, so "/st/" is marked under "mod/st".
void CloudComms::setS3ChangeIndication(QString folder)
{
    folder.remove(QLatin1Char('/'));
    QString key;
    if (!_storageReady(m_s3.get(), m_config.accountBucket)
        || !makeKey(m_accountPrefix, QStringLiteral("mod/") + folder, key))
        return;
    m_s3->putDataToFile(key, m_config.accountBucket, QByteArray(), false);
}

// The key has no account in front, so an empty first part is reported as an invalid name, not as a
// missing account.
bool CloudComms::copyDataToBucket(const QByteArray& data, const QString& key, const QString& bucket)
{
    if (!_storageReady(m_s3.get(), bucket) || !_checkKey(key, false))
        return false;
    QNetworkReply* reply = m_s3->putDataToFile(key, bucket, data, false);
    if (reply->error() == QNetworkReply::NoError)
        return true;
    return checkReply(reply, true);
}

// Gives the digest as lower-case hex, reading through the device instead of loading the whole
// file. An unreadable file gives an empty array, which equals no real digest, so comparisons treat
// it as different.
QByteArray getmd5(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical().noquote() << "getmd5: Failed to open " << path << file.errorString();
        return QByteArray();
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&file);
    return hash.result().toHex();
}
