/*
 * Brings a folder below the app data folder into step with the account's folder of the same name
 * in the bucket. The constructor decrypts the credentials and makes the connection, without which
 * _ready refuses the work. syncS3 asks the change marker, lists the cloud folder, walks the local
 * files and then the cloud entries, and finally updates the marker and the stored sync time.
 * Failures are worded in m_syncError, and the outcome is published through assign_syncResult. A
 * cloud object of size zero stands for a deletion: devices drop their copy, and the object goes
 * once it is old.
 */
#include "cloud/dcloudcomms.h"

#include "cloud/cloudcomms.h"
#include "cloud/cloudconfig.h"
#include "foundation/appsettings.h"
#include "foundation/deploymentconfig.h"
#include "foundation/simplecrypt.h"
#include "foundation/utils.h"
#include "order/propertyupdate.h"
#include "storage/qamazonconnection.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMetaEnum>
#include <QSaveFile>
#include <QSet>

namespace {
const QString kLastSync = QStringLiteral("Last sync: ");
const QString kNoAccount = QStringLiteral("Your Vesk account has not been set");
const QString kDecryptFailure = QStringLiteral("Security file decrypt failure: ");
const QString kFailedConnect = QStringLiteral("Failed to connect: No internet connection?");
const QString kAccessDenied =
    QStringLiteral("Access denied. Check that your device time is correct. It must be within 2 "
                   "mins of actual time, and account is correct");
const QString kNotPermitted =
    QStringLiteral("Connection not permitted. Check that your device time is correct. It must be "
                   "within 2 mins of actual time");
const QString kNotFound = QStringLiteral("Failed to find your account or data in the cloud.");
const QString kEmptyBody = QStringLiteral("Cloud data found but 0 bytes");
const QString kTimeout = QStringLiteral("The cloud storage did not answer in time.");
const QString kCutShort = QStringLiteral("Cloud data incomplete: the transfer was cut short.");

// The first sync of the run reloads an empty account and makes the local folder.
bool firstSync = true;

// Counts unread bytes, so it has to run before readAll. It makes no exception for HEAD replies;
// checkReply tests the operation before calling it.
bool cutShort(QNetworkReply* reply)
{
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() && reply->bytesAvailable() < length.toLongLong();
}

// An error-free, complete reply gives 0 even if its body is empty. getCloudDataIfModified uses
// this to tell an empty answer from a failed one.
int failureCode(QNetworkReply* reply)
{
    if (!reply)
        return QNetworkReply::ProtocolInvalidOperationError;
    if (reply->error() != QNetworkReply::NoError)
        return reply->error();
    return cutShort(reply) ? int(QNetworkReply::RemoteHostClosedError) : 0;
}

// "/st/" becomes "st", which serves both as the settings key of the last sync time and as the name
// of the change marker. Both sides have to use this form or they would not find each other's
// entries.
QString folderSetting(QString folder)
{
    return folder.remove(QLatin1Char('/'));
}
}

// An early return leaves m_s3 null but the object usable: _ready then refuses and shows
// m_notReadyText, which says either that nothing is configured or that decryption failed, with its
// code.
DCloudComms::DCloudComms(QObject* parent) : QObject(parent)
{
    m_notReadyText = CloudComms::notConfiguredText();
    m_bucket = CloudConfig::read().accountBucket;
    const QString stored = QStringLiteral("allweddi");
    // Credentials in the settings win over the deployed ones as soon as the entry exists, even if
    // it is empty. The stored value is used as it is, while the deployed one is hex text and has
    // to be decoded.
    const QByteArray cipher = Utils::settings->contains(stored)
        ? Utils::settings->value(stored, QByteArray()).toByteArray()
        : QByteArray::fromHex(DeploymentConfig::value(QStringLiteral("credentials")).toLatin1());
    const std::optional<quint64> key = Utils::cipherKey();
    if (cipher.isEmpty() || !key)
        return;
    SimpleCrypt crypt(*key);
    QByteArray plain = crypt.decryptToByteArray(cipher);
    if (plain.isEmpty()) {
        m_notReadyText = kDecryptFailure + QString::number(int(crypt.errorState()));
        qDebug().noquote() << m_notReadyText;
        return;
    }
    // Three comma-separated fields are needed and further ones are ignored. Only the first two
    // must have content: "a,b," still splits into three and passes with an empty mail key.
    const QList<QByteArray> fields = plain.split(',');
    // The fields are values of their own, so filling the joined text with zero bytes does not
    // change them.
    plain.fill('\0');
    if (fields.size() < 3 || fields.at(0).isEmpty() || fields.at(1).isEmpty())
        return;
    m_keyId = fields.at(0);
    m_secret = fields.at(1);
    m_mailKey = fields.at(2);
    // This may still be empty when no account is set yet; the first syncS3 of the run then reads
    // the setting again.
    m_accountPrefix = Utils::settings->value(QStringLiteral("regem_s"), QString()).toString();
    m_s3 = std::make_unique<QAmazonConnection>("Vesk", m_keyId, m_secret);
}

DCloudComms::~DCloudComms() = default;

void DCloudComms::setTransferTimeout(int milliseconds)
{
    if (m_s3)
        m_s3->setTransferTimeout(milliseconds);
}

// The host is tested as well, since a connection object can exist without an endpoint. A refusal
// overwrites m_syncError with the reason noted by the constructor.
bool DCloudComms::_ready()
{
    if (m_s3 && !m_bucket.isEmpty() && !m_s3->host.isEmpty())
        return true;
    m_syncError = m_notReadyText;
    return false;
}

// Stricter than CloudComms::_checkKey: an empty last part gets no exception, so keys are passed
// here without a closing slash. A refusal is worded as a missing account whichever part caused it.
bool DCloudComms::_keyAllowed(const QString& key)
{
    const QStringList parts = key.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (!Utils::isPlainName(part)) {
            m_syncError = kNoAccount;
            return false;
        }
    }
    return true;
}

QString DCloudComms::_lastSyncText() const
{
    return kLastSync + Utils::now().toString(QStringLiteral("dd/MM h:mma"));
}

void DCloudComms::syncSettings()
{
    if (!_ready()) {
        assign_syncResult(m_syncError);
        return;
    }
    const QString ini = Utils::appDataFolder + QStringLiteral("/st/vlo.ini");
    if (QFileInfo::exists(ini)) {
        // A digest other than the recorded one means the file changed here, so the sync time of
        // "st" is set to 0. That makes getChangeIndication answer true; otherwise a local edit
        // would not be uploaded until the cloud marker moved. The default "0" equals no digest, so
        // the first run takes this path too. A downloaded file also changes the digest and leads
        // to one more full comparison next time.
        const QByteArray md5 = getmd5(ini);
        if (md5 != Utils::settings->value(QStringLiteral("inimd5"), "0").toByteArray()) {
            Utils::settings->setValue(QStringLiteral("st"), 0);
            Utils::settings->setValue(QStringLiteral("inimd5"), md5);
        }
    }
    // A stored "false" reads back as the boolean; both give the text "false".
    const bool surveyor = Utils::settings->value(QStringLiteral("controller"), QString()).toString()
        == QLatin1String("false");
    // With "controller" stored as false, a local file absent from the cloud is deleted instead of
    // uploaded. An unset value reads as empty text and therefore selects uploading.
    const SyncOptions options = surveyor ? SyncRemoveLocal : SyncUpload;
    m_settingsDownloaded = false;
    const int n = syncS3(QStringLiteral("/st/"), options);
    // n also counts other files and local removals, so the flag is needed to know that vlo.ini
    // itself was replaced.
    if (n > 0 && m_settingsDownloaded) {
        qDebug() << "downloaded changed settings.ini";
        Utils::settings->sync();
        Utils::iniSettings->sync();
    }
}

void DCloudComms::sync(int selection)
{
    Q_UNUSED(selection)
    syncSettings();
}

// Returns local downloads plus removals, 0 when the marker shows nothing new, or -1 when it
// stopped before comparing files. Uploads are not counted. A single failed transfer does not end
// the run; it sets m_requestFailed, which keeps the folder due.
int DCloudComms::syncS3(const QString& folderName, SyncOptions options, const QString* prefix)
{
    m_syncError.clear();
    m_requestFailed = false;
    if (!_ready()) {
        assign_syncResult(m_syncError);
        return -1;
    }
    // A slash at both ends lets the text fit both joins: "st" becomes "/st/", which gives
    // "acc/st/" in the cloud.
    QString folder = folderName;
    if (!folder.startsWith(QLatin1Char('/')))
        folder.prepend(QLatin1Char('/'));
    if (!folder.endsWith(QLatin1Char('/')))
        folder.append(QLatin1Char('/'));
    const QString local = Utils::appDataFolder + folder;
    if (firstSync) {
        firstSync = false;
        if (m_accountPrefix.isEmpty())
            m_accountPrefix =
                Utils::settings->value(QStringLiteral("regem_s"), QString()).toString();
        QDir().mkpath(local);
    }
    const QString owner = prefix ? *prefix : m_accountPrefix;
    // An empty owner would make the folder the bucket's root, shared by every account.
    if (!Utils::isPlainName(owner)) {
        m_syncError = kNoAccount;
        assign_syncResult(m_syncError);
        return -1;
    }
    const QString cloudPrefix = owner + folder;

    if (!getChangeIndication(folder)) {
        assign_syncResult(_lastSyncText());
        return 0;
    }
    // getChangeIndication answers true after a failed request as well and leaves its text, so the
    // text has to be tested before going on to the listing.
    if (!m_syncError.isEmpty()) {
        assign_syncResult(m_syncError);
        return -1;
    }

    QMap<QString, S3Info> listing;
    m_s3->getCloudDirContentsLastModified(m_bucket, cloudPrefix, listing);
    if (!m_s3->lastError.isEmpty()) {
        const QString text = QAmazonConnection::filterError(m_s3->lastError);
        qDebug().noquote() << text;
        m_syncError = text;
        // Called after the filtered text is in place: a code with its own wording replaces the
        // text, and other errors leave it.
        checkNetworkError(QNetworkReply::NetworkError(m_s3->errorCode));
        assign_syncResult(m_syncError);
        return -1;
    }

    int downloads = 0;
    int removals = 0;
    int uploads = 0;
    const QDateTime now = Utils::now();

    // A failure is recorded and logged but does not stop the loop, so the remaining files still
    // get their turn.
    auto upload = [&](const QString& path, const QString& name, const char* done,
                      const char* failed, const QString& times) {
        if (copyLocalToCloud(m_s3.get(), path, cloudPrefix + name, false)) {
            qDebug().noquote() << done << name << times;
            Utils::setModified(path);
            ++uploads;
        } else {
            m_requestFailed = true;
            qCritical().noquote() << failed << name << m_syncError;
        }
    };
    auto download = [&](const QString& path, const QString& name, const S3Info& info,
                        const char* done, const QString& times) {
        QVariant noCondition;
        // The listed size goes along so that copyFileFromCloud can turn down a body of another
        // length before it touches the local file.
        const int result =
            copyFileFromCloud(m_s3.get(), path, cloudPrefix + name, &noCondition, info.size);
        if (result == 0) {
            qDebug().noquote() << done << name << times;
            // The object's time is handed over instead of the time of download. Otherwise a
            // version from 10:00 fetched at 11:00 would look newer than one that another device
            // uploads at 10:30, and that one would not be downloaded.
            Utils::setModified(path, &info.lastModified);
            if (name == QLatin1String("vlo.ini"))
                m_settingsDownloaded = true;
            ++downloads;
        } else {
            m_requestFailed = true;
            qCritical().noquote() << "error fetching S3 fle " << name << m_syncError;
        }
    };

    // The list is taken once before the loop, so files written or removed during the loop do not
    // disturb it. Links are left out, and hidden files are included.
    const QFileInfoList files =
        QDir(local).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        const QString path = file.absoluteFilePath();
        if (!Utils::isPlainName(name)) {
            qWarning().noquote() << "Skipped file with an unusable name" << name;
            continue;
        }
        const auto it = listing.constFind(name);
        if (it == listing.constEnd()) {
            // A local file unknown to the cloud is either a leftover or new, and only the options
            // can tell which. With neither flag it is left alone.
            if (options & SyncRemoveLocal) {
                QFile f(path);
                if (f.remove()) {
                    qDebug().noquote() << "Removed" << path;
                    ++removals;
                } else {
                    qDebug().noquote() << "failed to remove" << path << f.errorString();
                }
            } else if (options & SyncUpload) {
                upload(path, name, "Upload new", "error uploading S3 file", QString());
            }
            continue;
        }
        const S3Info& info = it.value();
        // The deletion mark is tested before digest and time, so it removes even a newer local
        // file unless SyncKeepEmpty is given.
        if (info.size == 0 && !(options & SyncKeepEmpty)) {
            qDebug().noquote() << name << "Zero size, remove local";
            QFile f(path);
            if (f.remove())
                ++removals;
            else
                qDebug().noquote() << "failed to remove" << path << f.errorString();
            continue;
        }
        // Equal content ends the matter before the times are looked at, so a differing date alone
        // moves no data. This needs the etag to be the plain MD5 of the content.
        if (getmd5(path) == info.etag)
            continue;
        const QDateTime localTime = file.lastModified();
        const QString times = QStringLiteral("local=") + localTime.toString(Qt::ISODate)
            + QStringLiteral(" s3=") + info.lastModified.toString(Qt::ISODate);
        // The later time wins, and on equal times the local file does. With local 10:05 and cloud
        // 10:00 the file is uploaded, but without SyncUpload it stays different and untouched.
        if (localTime < info.lastModified)
            download(path, name, info, "Download newer", times);
        else if (options & SyncUpload)
            upload(path, name, "Upload newer", "error creating S3 file", times);
    }

    // The wait gives devices that sync rarely time to see the deletion mark. With the default of
    // 35 days, an empty object dated 1 March is removed from 5 April on.
    const QDateTime zombieAge =
        now.addDays(-Utils::settings->value(QStringLiteral("killzombies"), 35).toInt());
    // Covers what the first pass cannot see, objects without a local file. It asks the disk, so
    // files that were just downloaded are skipped, and one removed for its empty object is not
    // fetched again because its listed size is 0.
    for (auto it = listing.constBegin(); it != listing.constEnd(); ++it) {
        const QString& name = it.key();
        const S3Info& info = it.value();
        if (!Utils::isPlainName(name)) {
            qWarning().noquote() << "Skipped cloud file with an unusable name" << name;
            continue;
        }
        const QString path = local + name;
        if (info.size > 0 && !QFileInfo::exists(path)) {
            download(path, name, info, "Download new", QString());
        } else if (info.size == 0 && info.lastModified <= zombieAge) {
            if (m_s3->remove(cloudPrefix + name, m_bucket)) {
                qDebug().noquote() << "Removed cloud file" << folder << name;
            } else {
                m_requestFailed = true;
                qDebug().noquote()
                    << "failed to remove from cloud: " << folder << name << m_s3->lastError;
            }
        }
    }

    // The marker tells other devices to compare. It is written before syncedFolder stores the
    // time, so with clocks in agreement this device does not take its own upload for a new change.
    if (uploads > 0)
        setS3ChangeIndication(folder);
    // A sync with a failed transfer stays due, so the next check tries again.
    if (!m_requestFailed)
        syncedFolder(folder);
    assign_syncResult(_lastSyncText());
    return downloads + removals;
}

// True means the folders must be compared, and doubt counts as true: no stored time, not ready, or
// a failed request. False comes only from an error-free request whose time is invalid or not later
// than the stored one. With 1000 stored, a marker at 1000 gives false and one at 1001 gives true.
bool DCloudComms::getChangeIndication(QString folder)
{
    folder = folderSetting(folder);
    const qint64 stored = Utils::settings->value(folder, 0).toLongLong();
    if (stored == 0)
        return true;
    if (!_ready() || !_keyAllowed(m_accountPrefix))
        return true;
    const QString marker = m_accountPrefix + QStringLiteral("/mod/") + folder;
    const QDateTime modified = m_s3->getModified(m_bucket.toUtf8(), marker.toUtf8());
    if (m_s3->lastError.isEmpty()) {
        // The stored time moves only when a sync completes, so a failed one is retried.
        return modified.isValid() && modified.toSecsSinceEpoch() > stored;
    }
    // No marker exists yet, so one is written to give later checks a time to compare. No error
    // text is needed for this, and the present sync goes ahead.
    if (m_s3->errorCode == QNetworkReply::ContentNotFoundError) {
        setS3ChangeIndication(folder);
    } else {
        m_syncError = QAmazonConnection::filterError(m_s3->lastError);
        checkNetworkError(QNetworkReply::NetworkError(m_s3->errorCode));
    }
    return true;
}

// Called at the end of a sync without failed transfers. The time is in whole seconds, the unit
// getChangeIndication compares in.
void DCloudComms::syncedFolder(QString folder)
{
    Utils::settings->setValue(folderSetting(folder), Utils::now().toSecsSinceEpoch());
}

// 0 is what getChangeIndication takes for never synced, so the next sync compares the folder
// without asking the marker.
void DCloudComms::queueChangeIndication(QString folder)
{
    Utils::settings->setValue(folderSetting(folder), 0);
}

// Replaces m_syncError only for codes that have a wording here, and clears it for NoError. Other
// codes keep the present text, so callers put their own text in first.
void DCloudComms::checkNetworkError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
        m_syncError.clear();
        break;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::UnknownNetworkError:
        m_syncError = kFailedConnect;
        break;
    case QNetworkReply::ContentAccessDenied:
        m_syncError = kAccessDenied;
        break;
    case QNetworkReply::ContentOperationNotPermittedError:
        m_syncError = kNotPermitted;
        break;
    case QNetworkReply::ContentNotFoundError:
        m_syncError = kNotFound;
        break;
    default:
        break;
    }
}

// Looks at the body without consuming it, so the caller can still read it after a true result.
// Success does not clear m_syncError, and a null reply adds no text.
bool DCloudComms::checkReply(QNetworkReply* reply, bool bodyRequired)
{
    if (!reply)
        return false;
    const QNetworkReply::NetworkError error = reply->error();
    if ((error == QNetworkReply::NoError || error == QNetworkReply::RemoteHostClosedError)
        && reply->operation() != QNetworkAccessManager::HeadOperation && cutShort(reply)) {
        m_syncError = kCutShort;
        return false;
    }
    if (error != QNetworkReply::NoError) {
        qCritical().noquote() << "replyError"
                              << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(
                                     error);
        // The reply's own text holds the signed URL: only its filtered form is kept.
        m_syncError = error == QNetworkReply::OperationCanceledError
            ? kTimeout
            : QAmazonConnection::filterError(reply->errorString());
        // Has to follow the assignment above: the other way round, the filtered text would
        // overwrite the friendlier wording.
        checkNetworkError(error);
        return false;
    }
    if (bodyRequired && reply->bytesAvailable() <= 0) {
        m_syncError = kEmptyBody;
        return false;
    }
    return true;
}

// Takes the full key, account included. data is cleared first and filled only when the result is
// 0.
int DCloudComms::getCloudDataIfModified(QAmazonConnection* s3, QByteArray& data,
                                        const QByteArray& key, QVariant* condition)
{
    data.clear();
    if (!s3 || !_ready() || !_keyAllowed(QString::fromUtf8(key)))
        return QNetworkReply::ProtocolInvalidOperationError;
    QNetworkReply* reply = s3->getReply(m_bucket.toUtf8(), key, condition);
    // The body check comes first: an empty, error-free body only leaves its text.
    if (!checkReply(reply, true) && failureCode(reply) != 0)
        return failureCode(reply);
    // A 304 carries no body, so checkReply may already have worded it as empty. Callers must go by
    // the return value here, not by m_syncError.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 304)
        return 304;
    data = reply->readAll();
    if (condition)
        *condition = reply->header(QNetworkRequest::LastModifiedHeader).toDateTime();
    return 0;
}

// Returns 0 once the file is replaced, 304 if unchanged, 1 if the local file could not be written,
// and otherwise a network code.
int DCloudComms::copyFileFromCloud(QAmazonConnection* s3, const QString& path, const QString& key,
                                   QVariant* condition, qint64 expectedSize)
{
    QByteArray data;
    const int result = getCloudDataIfModified(s3, data, key.toUtf8(), condition);
    if (result != 0) {
        if (result != 304)
            qDebug().noquote() << "Failed to get" << key << m_syncError;
        return result;
    }
    // Catches a wrong length even when no length header came with the reply: with 1200 listed and
    // 800 received, the old file stays. A negative expectedSize turns the test off.
    if (expectedSize >= 0 && data.size() != expectedSize) {
        m_syncError = kCutShort;
        qDebug().noquote() << "Failed to get" << key << "size" << data.size() << "listed"
                           << expectedSize;
        return QNetworkReply::RemoteHostClosedError;
    }
    // Written aside and committed whole: a failed write keeps the old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug().noquote() << "Failed to open  file" << path << file.errorString();
        return 1;
    }
    if (file.write(data) != data.size() || !file.flush() || !file.commit()) {
        qDebug().noquote() << "Failed to write received file" << path << file.errorString();
        file.cancelWriting();
        return 1;
    }
    return 0;
}

// True also covers an empty file, which is deleted and not sent. The key is the full one, account
// included.
bool DCloudComms::copyLocalToCloud(QAmazonConnection* s3, const QString& path, const QString& key,
                                   bool publicRead)
{
    if (!s3 || !_ready() || !_keyAllowed(key))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << "Failed to read file: " << path << file.errorString();
        return false;
    }
    if (file.size() == 0) {
        // An empty object would tell every other device to delete its copy.
        qDebug().noquote() << " Not uploading zero length file" << path;
        file.close();
        if (!file.remove())
            qDebug().noquote() << " failed to remove zero length file" << file.errorString();
        return true;
    }
    const QByteArray data = file.readAll();
    QNetworkReply* reply = s3->putDataToFile(key, m_bucket, data, publicRead);
    // With the error already set, checkReply serves to log and word it and returns false before
    // the body test.
    if (reply->error() != QNetworkReply::NoError)
        return checkReply(reply, true);
    return true;
}

// Writes an empty object whose modification time is the whole message. For account "acc" and
// folder "/st/" the key is "acc/mod/st", the same one getChangeIndication asks for.
void DCloudComms::setS3ChangeIndication(QString folder)
{
    folder = folderSetting(folder);
    const QString key = m_accountPrefix + QStringLiteral("/mod/") + folder;
    if (!_ready() || !_keyAllowed(key))
        return;
    QNetworkReply* reply = m_s3->putDataToFile(key, m_bucket, QByteArray(), false);
    if (reply->error() != QNetworkReply::NoError)
        qDebug().noquote() << "Failed to write the change marker" << folder;
}

VLO_DEFINE_SETTER(DCloudComms, assign_syncResult, syncResult, const QString&)
