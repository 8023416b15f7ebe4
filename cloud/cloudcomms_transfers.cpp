// Orders passed between the users of one account through their transfer folders in the cloud,
// and the check that this device's user is still on the account's staff list.
#include "cloud/cloudcomms.h"

#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "storage/qamazonconnection.h"

#include <QDate>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

namespace {
const QString kRemovedUser =
    QStringLiteral("The user ID: %1 has been removed from this Varlo Shutters account");
const QString kNoReceiver = QStringLiteral("The order %1 has no valid receiving user.");
const QString kOpenFailed = QStringLiteral("Failed to open for reading order ");
const QString kMoveFailed = QStringLiteral(" Failed to move order to posted ");
// A received file shorter than this is no order.
const qint64 kMinReceivedBytes = 50;

// The sender's sending state is no state of this device's sending: a received order that was
// partly sent elsewhere must still be uploaded and mailed from here.
QByteArray withoutSendingState(const QByteArray& data)
{
    const QJsonDocument doc = Utils::parseJsonDocument(data);
    // Data that does not parse to a JSON object is passed on unchanged; nothing is rejected here.
    if (!doc.isObject())
        return data;
    QJsonObject json = doc.object();
    bool found = false;
    // take removes the key and returns its old value, or Undefined if it was absent. It stands
    // left of the || so that it runs for all three keys; after "found ||" it would be skipped once
    // one had been found.
    for (const char* key : {"supplierUpload", "uploaded", "mailed"})
        found = json.take(QLatin1String(key)).type() != QJsonValue::Undefined || found;
    // Without a removal the original bytes go back, so an order is written in a new form only when
    // something was taken out.
    return found ? QJsonDocument(json).toJson(QJsonDocument::Compact) : data;
}

QString folder(VeskOrder::OrderState state)
{
    return Utils::ordersFolder + Utils::orderState2Folder.value(int(state));
}
}

// Only reads: it looks in the "staff" group for a record whose text before the first ":" equals
// the user ID, so user "ann" matches a value of "ann:x". The comparison is case-sensitive.
bool CloudComms::registerUser()
{
    const QString user = Utils::settings->value(QStringLiteral("userID_s"), QString()).toString();
    bool found = false;
    Utils::iniSettings->beginGroup(QStringLiteral("staff"));
    const QStringList keys = Utils::iniSettings->childKeys();
    for (const QString& key : keys) {
        const QString record = Utils::iniSettings->value(key, QString()).toString();
        if (record.section(QLatin1Char(':'), 0, 0) == user) {
            // Leaves the loop instead of returning, because endGroup must still run; otherwise
            // later lookups in iniSettings would stay inside "staff".
            found = true;
            break;
        }
    }
    Utils::iniSettings->endGroup();
    if (found)
        return true;
    m_lastMessage = kRemovedUser.arg(user);
    return false;
}

// A pass is stored with its date, so the list is not searched again until the date changes, and a
// removal from the list during the day shows on the next one. A failure stores nothing and is
// therefore tested again at the next call.
bool CloudComms::_dailyStaffCheck()
{
    const QDate today = Utils::now().date();
    const QDate checked = Utils::settings->value(QStringLiteral("postcheck"), QVariant()).toDate();
    if (checked.isValid() && checked == today)
        return true;
    if (!registerUser()) {
        emit asyncResult(m_lastMessage);
        return false;
    }
    Utils::settings->setValue(QStringLiteral("postcheck"), today);
    return true;
}

// Sends one order per call, the first in the folder, and returns how many were waiting before it:
// with three files the result is 3 and two remain. 0 means none were waiting; -1 is a failure
// whose text has been emitted through asyncResult.
int CloudComms::transferOrder()
{
    const QString xfer = folder(VeskOrder::ForTransfer);
    const QStringList names = Utils::scanDir(xfer, Utils::ScanFiles);
    if (names.isEmpty())
        return 0;
    const QString name = names.first();
    const QString receiver =
        Utils::orderJsonValue(name, VeskOrder::ForTransfer, QStringLiteral("xto")).toString();
    // A file without a receiver would stop every run here without a word: say which one.
    if (receiver.isEmpty() || !Utils::isPlainName(receiver.toLower())) {
        if (receiver.isEmpty())
            qCritical() << "transferOrder xferTo is empty";
        else
            qCritical() << "transferOrder xferTo is not a user name" << receiver;
        m_lastMessage = kNoReceiver.arg(name);
        emit asyncResult(m_lastMessage);
        return -1;
    }
    if (!_dailyStaffCheck())
        return -1;

    // The receiver is lower-cased because getTransfers lower-cases its own user ID before listing;
    // otherwise "Ann" and "ann" would be two folders.
    QString key;
    if (!_storageReady(m_s3.get(), m_config.accountBucket)
        || !makeKey(m_accountPrefix,
                    QStringLiteral("xfer/") + receiver.toLower() + QLatin1Char('/') + name, key)) {
        emit asyncResult(m_lastMessage);
        return -1;
    }
    QFile file(xfer + name);
    if (!file.open(QIODevice::ReadOnly)) {
        m_lastMessage = kOpenFailed + name;
        emit asyncResult(m_lastMessage);
        return -1;
    }
    const QByteArray data = file.readAll();
    file.close();

    QNetworkReply* reply = m_s3->putDataToFile(key, m_config.accountBucket, data, false);
    // The order moves to Posted only after the upload was accepted, so a failed upload leaves it
    // in the folder for another run.
    if (!checkReply(reply, false)) {
        // checkReply has worded the failure.
    } else if (!VeskOrder::moveOrderTo(name, VeskOrder::ForTransfer, VeskOrder::Posted)) {
        // The object is already in the cloud at this point. While the file stays in the folder, a
        // later run sends it again under the same key.
        m_lastMessage += kMoveFailed + name;
    }
    // A text left by an earlier step of this run also ends it here.
    if (!m_lastMessage.isEmpty()) {
        emit asyncResult(m_lastMessage);
        return -1;
    }
    qInfo().noquote() << "xfer  OK to " + key;
    return int(names.size());
}

// Takes each listed order through fetch, clean-up, local write, optional archive copy and removal
// from the cloud. Removal comes last, so a failure before it leaves the object to be fetched again
// by a later call. A failure skips only that order, not the rest of the list.
void CloudComms::getTransfers()
{
    if (!_storageReady(m_s3.get(), m_config.accountBucket)) {
        emit asyncResult(m_lastMessage);
        return;
    }
    const QString account =
        Utils::settings->value(QStringLiteral("regem_s"), QString()).toString().toLower();
    const QString user =
        Utils::settings->value(QStringLiteral("userID_s"), QString()).toString().toLower();
    // Both become key components: a bad one would list someone else's folder.
    if (!Utils::isPlainName(account) || !Utils::isPlainName(user)) {
        qWarning() << "getTransfers: no valid account or user name";
        return;
    }
    const QString prefix = QStringLiteral("%1/xfer/%2/").arg(account, user);
    const QStringList keys = m_s3->getCloudDirContents(m_config.accountBucket, prefix);
    if (!m_s3->lastError.isEmpty())
        qInfo().noquote() << m_s3->lastError;
    // Stands before the first download, so a user no longer on the staff list receives no orders.
    if (!_dailyStaffCheck())
        return;

    // Finds 32 lower-case hex digits in UUID grouping anywhere in the name, with or without the
    // hyphens.
    static const QRegularExpression uuid(
        QStringLiteral("[0-9a-f]{8}[-]?([0-9a-f]{4}[-]?){3}[0-9a-f]{12}"));
    const QString inbox = folder(VeskOrder::Received);
    for (const QString& key : keys) {
        if (key.endsWith(QLatin1Char('/')))
            continue;
        qInfo().noquote() << "getTransfers" << key;
        // getCloudData puts the account in front again, so it is cut off here: "acc/xfer/ann/7"
        // becomes "xfer/ann/7", and the name is "7".
        const QString relative = key.section(QLatin1Char('/'), 1);
        QString name = relative.section(QLatin1Char('/'), -1);
        // The name becomes a file in "in/": only what this system's order IDs hold.
        if (!Utils::isValidOrderID(name)) {
            qWarning().noquote() << "getTransfers: skipped a name that is no order ID" << key;
            continue;
        }
        QByteArray received;
        if (getCloudData(m_s3.get(), received, relative.toUtf8()) != 0) {
            qInfo().noquote() << "Failed to get" << relative << m_lastMessage;
            continue;
        }
        // A name without a UUID may already belong to another order, so if the orders folder holds
        // a file called "7", this one becomes "7-i". A name with a UUID is kept, and a file of
        // that name in the inbox is replaced.
        const QByteArray data = withoutSendingState(received);
        if (!uuid.match(name).hasMatch() && QFileInfo(Utils::ordersFolder + name).isFile())
            name += QStringLiteral("-i");
        const QString path = inbox + name;
        // Written aside and swapped in whole: a short or failed write keeps an earlier file.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly)) {
            qWarning().noquote() << "Failed to open received order file" << path
                                 << out.errorString();
            continue;
        }
        // write returns -1 on error, which the minimum also catches, as it does an empty object.
        // The size counted is that after the sending state was taken out: 49 bytes are refused, 50
        // pass.
        const qint64 written = out.write(data);
        if (written < kMinReceivedBytes || written != data.size() || !out.commit()) {
            out.cancelWriting();
            qCritical().noquote() << "Failed to write received order" << path;
            continue;
        }

        QString source;
        QString target;
        // The result is not needed: a refusal leaves source empty, and the removal below tests for
        // that.
        makeKey(account, relative, source);
        // With "cld_b" set, the object must first be copied under "a/". If that fails, the removal
        // is skipped, so the cloud still holds the order although the local file is already
        // written.
        if (Utils::settings->value(QStringLiteral("cld_b"), false).toBool()) {
            if (!makeKey(account, QStringLiteral("a/") + name, target)
                || !m_s3->putCopy(source, target, m_config.accountBucket)) {
                qInfo().noquote() << "Failed to archive" << relative << m_s3->lastError;
                continue;
            }
        }
        if (source.isEmpty() || !m_s3->remove(source, m_config.accountBucket))
            qInfo().noquote() << "Failed to remove" << relative << m_s3->lastError;
        // Sent once for each order stored, also when the removal failed, with whatever text
        // m_lastMessage holds by then.
        emit asyncResult(m_lastMessage);
    }
}
