// The posting run: one order per step, each backed up, uploaded to the supplier, mailed,
// recorded as sent and moved to "posted/". Every step that went is recorded in the order file
// before the next one, so a retry repeats nothing and an order leaves "post/" only when all
// of its steps succeeded.
#include "cloud/cloudcomms.h"

#include "admin/businessmanager.h"
#include "admin/ediconfig.h"
#include "admin/supplieritem.h"
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "output/documents.h"
#include "output/uploadtovlo.h"
#include "storage/qamazonconnection.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {
const QString kNoEdiConfig = QStringLiteral(
    "Missing configuration file (edi.cfg). Try logging out and back in or contact support.");
const QString kNoInternetUpload = QStringLiteral("You are not connected to the internet");
const QString kMissingAddress = QStringLiteral("missing ediAddress");
const QString kMissingValues = QStringLiteral("missing EDI values");
const QString kLoadFailed = QStringLiteral("Failed to load order %1");
const QString kRemoveFailed = QStringLiteral("Failed to remove ");
const QString kMoveFailed = QStringLiteral("Failed to move order to posted:");
const QString kStateNotSaved = QStringLiteral("Failed to save the sending state of order %1");
const QString kInterrupted =
    QStringLiteral("Sending of order %1 was interrupted; it stays queued.");
const QString kSupplierSubject = QStringLiteral("Varlo Shutters Order from: %1 Ref: %2");
const QString kConfirmSubject =
    QStringLiteral("Your Varlo Shutters order has been sent to Quillane: ");
const QString kConfirmSender = QStringLiteral("Varlo Shutters App");
const QString kUploadLine = QStringLiteral("<p>Upload ID: Shutter_%1.xml");

// Clears the flag on every way out of a step.
struct StepGuard
{
    // The guard does not test the flag. Callers check it first, because a nested guard would clear
    // it while the outer step still runs.
    explicit StepGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~StepGuard() { m_flag = false; }
    bool& m_flag;
};

// Only an empty text, "0" and "false" in any case count as off; every other text, even "no",
// counts as on.
bool readFlag(const QString& text)
{
    return !(text.isEmpty() || text == QLatin1String("0")
             || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

// Callers append the file name directly, so the mapped folder has to end with a slash.
QString ordersFolderOf(VeskOrder::OrderState state)
{
    return Utils::ordersFolder + Utils::orderState2Folder.value(int(state));
}
}

// Starts a run and leaves the sending to the steps. They follow one another through orderPosted
// instead of a loop, so each one looks afresh at the stop flag and at the folder.
void CloudComms::asyncPostOrders()
{
    // Cancel then Send while a step still waits: the live run carries on, no second one starts.
    if (m_postingLive) {
        m_stop = false;
        return;
    }
    m_stop = false;
    m_lastMessage.clear();
    if (!m_configured) {
        // The screen's bar ends on a report; a silent return would leave it running.
        m_lastMessage = notConfiguredText();
        emit asyncResult(m_lastMessage);
        return;
    }
    // Set before the checks, so that a second Send arriving during them takes the branch above.
    // Each early exit below has to clear it again, or later calls would return without starting
    // anything.
    m_postingLive = true;
    if (!checkInternet()) {
        m_postingLive = false;
        return;
    }
    if (!registerUser()) {
        m_postingLive = false;
        emit asyncResult(m_lastMessage);
        if (m_order)
            m_order->clear();
        return;
    }
    // _sendOneOrder reads any text in m_lastMessage after the move as a failure, so nothing from
    // the checks may remain.
    m_lastMessage.clear();
    emit orderPosted();
}

void CloudComms::stopPosting()
{
    // Both flags: a Cancel that the queue sees first must still stop the posting run.
    m_stop = true;
    m_queue.requestStop();
}

void CloudComms::_postNextOrder()
{
    // Leaves m_postingLive alone, because the step that is still running decides about it.
    if (m_stepRunning) {
        qWarning() << "A posting step arrived while another one runs; it is ignored";
        return;
    }
    // A stop takes effect here, between two steps; an order already being sent is carried through.
    if (m_stop) {
        m_postingLive = false;
        return;
    }
    StepGuard guard(m_stepRunning);
    // A positive result asks for another step, so the orders in "post/" get their turn only once
    // transferOrder returns 0. A -1 ends the run.
    const int transferred = transferOrder();
    if (transferred == -1) {
        m_postingLive = false;
        return;
    }
    if (transferred > 0) {
        emit orderPosted();
        return;
    }
    // Both describe the last order only. If m_sendingName is still empty after mgPost, the step
    // ended before an order was loaded.
    m_keepOrderObject = false;
    m_sendingName.clear();
    const int sent = mgPost();
    if (sent == -1) {
        m_postingLive = false;
        // After an interruption the object holds the order the user opened meanwhile.
        if (m_order && !m_keepOrderObject
            && (m_sendingName.isEmpty() || m_order->orderID() == m_sendingName))
            m_order->clear();
        return;
    }
    if (sent > 0) {
        emit orderPosted();
        return;
    }
    // Nothing is left to send. The empty text is the report that the run ended without an error.
    m_postingLive = false;
    emit asyncResult(QString());
}

// Passes on mgPost's result: 1 for a file dealt with, 0 for an empty folder and -1 for a failure.
// A call during a running step also gets 0, so it is not treated as an error.
int CloudComms::_postStep()
{
    if (m_stepRunning) {
        qWarning() << "A posting action arrived while a posting step runs; it is ignored";
        return 0;
    }
    StepGuard guard(m_stepRunning);
    return mgPost();
}

// m_order is shared with the user, who may open another order while a step waits for the network.
// So its ID is compared again after a wait, before the object is read or changed.
bool CloudComms::_holdsOrder(const QString& name) const
{
    return m_order && m_order->orderID() == name;
}

// Sets the flag that keeps _postNextOrder from clearing the order the user has opened. It returns
// -1 so that callers can report and leave in one statement.
int CloudComms::_interrupted(const QString& name)
{
    m_keepOrderObject = true;
    m_lastMessage = kInterrupted.arg(name);
    emit asyncResult(m_lastMessage);
    return -1;
}

// Writes how far the order got and returns true only if that was saved and the object still holds
// this order. After a false, interrupted tells the caller what to do: if it is false, the save
// failed and was already reported; if it is true, the caller still has to call _interrupted,
// whether or not the direct write worked.
bool CloudComms::_recordSendingState(const QString& name, const QString& path, bool& interrupted)
{
    interrupted = !_holdsOrder(name);
    bool saved = false;
    if (!interrupted) {
        saved = m_order->saveOrder(VeskOrder::ForPosting);
        // Refreshed after each save through the object, so that the state can still be written if
        // the object changes hands during the next wait.
        m_recording = {m_order->supplierUpload, m_order->uploaded, m_order->mailed,
                       m_order->supplierRcpt, m_order->sentDate()};
    } else {
        // The object now holds the user's order: the state goes straight into the file.
        saved = Utils::fileJsonSetValue(path, "supplierUpload", m_recording.supplierUpload)
            && Utils::fileJsonSetValue(path, "uploaded", m_recording.uploaded)
            && Utils::fileJsonSetValue(path, "mailed", m_recording.mailed);
        // An empty receipt or an invalid date is not written, so a value already in the file
        // stays.
        if (saved && !m_recording.supplierRcpt.isEmpty())
            saved = Utils::fileJsonSetValue(path, "supplierRcpt", m_recording.supplierRcpt);
        if (saved && m_recording.sentDate.isValid())
            saved = Utils::fileJsonSetValue(path, "sentDate",
                                            QVariant(m_recording.sentDate).toString());
    }
    if (!saved) {
        m_lastMessage = kStateNotSaved.arg(name);
        emit asyncResult(m_lastMessage);
        return false;
    }
    return !interrupted;
}

// Makes names that do not repeat within this object, even when two calls share a millisecond or
// the clock is set back. After 5000, a clock showing 5000 or 4000 gives 5001, so account "A7" gets
// "A7_5001".
QString CloudComms::_makeUploadName(const QString& accountID)
{
    qint64 ms = QDateTime::currentMSecsSinceEpoch();
    if (ms <= m_lastUploadMs)
        ms = m_lastUploadMs + 1;
    m_lastUploadMs = ms;
    return QStringLiteral("%1_%2").arg(accountID).arg(ms);
}

// Handles the first file in "post/" and returns 1 when it is dealt with, 0 when there is none and
// -1 when the run has to stop. The folder is read again each time; the next order comes first
// because a sent one has been moved away.
int CloudComms::mgPost()
{
    const QString post = ordersFolderOf(VeskOrder::ForPosting);
    const QStringList names = Utils::scanDir(post, Utils::ScanFiles);
    if (names.isEmpty())
        return 0;
    const QString name = names.first();
    if (name.endsWith(QLatin1String(".xml"))) {
        if (QFile::remove(post + name))
            return 1;
        // Left in place it would come first on every step.
        m_lastMessage = kRemoveFailed + name;
        emit asyncResult(m_lastMessage);
        return -1;
    }
    qInfo().noquote() << "mgPost " + name;
    const QString path = post + name;
    // Taken before loading, so the copy shows the order as it was before this attempt wrote
    // anything into it. Without a backup nothing is sent.
    if (!Utils::backupFile(path, QString())) {
        emit asyncResult(Utils::lastError);
        return -1;
    }
    if (!m_order || !m_order->loadOrder(name, VeskOrder::ForPosting, false)) {
        m_lastMessage = kLoadFailed.arg(name);
        emit asyncResult(m_lastMessage);
        return -1;
    }
    // Set only after a successful load, so that _postNextOrder knows which order the object held.
    m_sendingName = name;
    return _sendOneOrder();
}

// Expects the order already loaded into m_order. The stages are upload, supplier mail (mailed
// becomes 1), confirmation (mailed becomes 2), then the last save and the move. Each stage is
// skipped if the file says it is done: an order loaded with uploaded set and mailed at 1 goes
// straight to the confirmation, so the supplier gets no second upload or mail.
int CloudComms::_sendOneOrder()
{
    const QString name = m_order->orderID();
    const QString path = ordersFolderOf(VeskOrder::ForPosting) + name;
    bool interrupted = false;
    // Taken before the first wait, so there is a complete state to fall back on from the start.
    m_recording = {m_order->supplierUpload, m_order->uploaded, m_order->mailed,
                   m_order->supplierRcpt, m_order->sentDate()};

    if (!m_order->uploaded) {
        if (!uploadTo3rdParty(path))
            return -1;
        if (m_keepOrderObject)
            return -1;
    }
    if (!_holdsOrder(name))
        return _interrupted(name);

    // The date is fixed while the supplier mail is still outstanding. A retry that only repeats
    // the confirmation keeps the earlier one.
    if (m_order->mailed < 1) {
        m_order->set_sentDate(Utils::now());
        m_recording.sentDate = m_order->sentDate();
    }
    const QString ordersEmail =
        Utils::settings->value(QStringLiteral("ordersemail"), QString()).toString();
    // Without this address neither mail goes out, and the order proceeds to the last save and the
    // move.
    if (!ordersEmail.isEmpty()) {
        // The values both mails need are copied here, before the first of them is sent, because
        // the object may hold another order afterwards.
        const QString account =
            m_order->properties().value(QStringLiteral("AccountName")).toString();
        // A successful uploadTo3rdParty does not mean that something was uploaded, so the flag
        // decides. Left empty, this drops both the upload line and the XML attachment.
        const QString upload = m_order->uploaded ? m_order->supplierUpload : QString();
        QString confirmTo =
            Utils::settings->value(QStringLiteral("emailconf_s"), m_accountPrefix).toString();
        QString body = Documents(m_order).orderDetails(false);
        if (!upload.isEmpty())
            body += kUploadLine.arg(upload);
        const QString manOrderID = m_order->manOrderID();
        const QString orderID = m_order->orderID();

        if (m_order->mailed < 1) {
            QString to = ordersEmail;
            QString from = QStringLiteral("%1 <%2>").arg(makeValidUser(account), confirmTo);
            QString subject = kSupplierSubject.arg(account, manOrderID);
            QStringList attachments;
            // The local file is named after the order, but the supplier sees the upload name:
            // "Shutter12.xml" is sent as "Shutter_A7_5001.xml".
            const QString xml =
                Utils::appDataFolder + QStringLiteral("/tmp/Shutter%1.xml").arg(orderID);
            if (!upload.isEmpty()
                && Utils::settings->value(QStringLiteral("attachXml_b"), true).toBool()) {
                // Never an empty file under the supplier's name: a restart empties tmp/.
                if (QFileInfo::exists(xml))
                    attachments.append(xml + QStringLiteral(";Shutter_%1.xml").arg(upload));
                else
                    qWarning().noquote() << "The XML file of order" << orderID
                                         << "is gone; the supplier mail goes without it";
            }
            if (!sendMultiPart(&to, nullptr, &from, &subject, &body, &attachments, nullptr)) {
                qDebug().noquote() << "Failed to send email to " + to;
                emit asyncResult(m_lastMessage);
                return -1;
            }
            qInfo().noquote() << "Email sent to " + to << subject;
            // Sending waits for the service. If the object has changed meanwhile, setting mailed
            // on it would mark the wrong order as sent.
            if (_holdsOrder(name))
                m_order->mailed = 1;
            else
                m_recording.mailed = 1;
            // Saved before the confirmation is tried, so that a failure there does not cause a
            // second supplier mail.
            if (!_recordSendingState(name, path, interrupted))
                return interrupted ? _interrupted(name) : -1;
        }

        if (m_order->mailed < 2) {
            QString from =
                kConfirmSender + QLatin1Char('<') + m_config.noReplySender + QLatin1Char('>');
            QString subject = kConfirmSubject + manOrderID;
            QStringList attachments;
            // The path still points into "post/", which holds because the move comes last.
            if (Utils::settings->value(QStringLiteral("attachVlo_b"), true).toBool())
                attachments.append(path + QStringLiteral(";%1.vlo").arg(orderID));
            if (!sendMultiPart(&confirmTo, nullptr, &from, &subject, &body, &attachments,
                               nullptr)) {
                qDebug().noquote() << "Failed to send email to " + confirmTo;
                // The order is not sent until its confirmation went: it stays queued.
                emit asyncResult(m_lastMessage);
                clearQueue();
                return -1;
            }
            qInfo().noquote() << "Email sent to " + confirmTo;
            if (_holdsOrder(name))
                m_order->mailed = 2;
            else
                m_recording.mailed = 2;
            if (!_recordSendingState(name, path, interrupted))
                return interrupted ? _interrupted(name) : -1;
        }
    }

    if (!_holdsOrder(name))
        return _interrupted(name);
    m_order->xto.clear();
    m_order->xfrom = Utils::settings->value(QStringLiteral("userID_s"), QString()).toString();
    // Saved before the move, so the posted file carries these last values, including the date when
    // no mail was sent.
    if (!m_order->saveOrder(VeskOrder::ForPosting)) {
        m_lastMessage = kStateNotSaved.arg(name);
        emit asyncResult(m_lastMessage);
        return -1;
    }
    if (!VeskOrder::posted(name))
        m_lastMessage = kMoveFailed + name;
    // Emitted for each order, with an empty text for one that went through. Any other text ends
    // the run, even though only the move sets one here.
    emit asyncResult(m_lastMessage);
    if (!m_lastMessage.isEmpty()) {
        clearQueue();
        return -1;
    }
    // Reads from the posted folder, because the file has already left "post/".
    if (Utils::settings->value(QStringLiteral("saveins3_b"), false).toBool()
        && !saveOrderInS3(name, ordersFolderOf(VeskOrder::Posted) + name)) {
        // Book-keeping after the order went: logged, never reported as a sending failure,
        // and the next step must not stop on its text.
        qWarning().noquote() << "The tracking copy of order" << name << "was not stored"
                             << m_lastMessage;
        m_lastMessage.clear();
    }
    return 1;
}

// True means that sending may go on, not that something was uploaded. It is also returned when EDI
// is switched off and when the remote does not have the prefix tested below; uploaded is set only
// after the exporter succeeded. Failures are reported from inside, so the caller just stops.
bool CloudComms::uploadTo3rdParty(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const QString config = Utils::cfgFolder + QStringLiteral("/edi.cfg");
    if (!QFileInfo::exists(config)) {
        m_lastMessage = kNoEdiConfig;
        emit asyncResult(m_lastMessage);
        return false;
    }
    if (!checkInternet()) {
        m_lastMessage = kNoInternetUpload;
        emit asyncResult(m_lastMessage);
        return false;
    }
    // The check above may have taken time, so the object is tested again before anything is read
    // from it.
    if (!_holdsOrder(name)) {
        _interrupted(name);
        return false;
    }
    QSettings edi(config, QSettings::IniFormat);
    // The switch in edi.cfg is mirrored into the general settings: removed when off, set to true
    // when on.
    if (!readFlag(edi.value(QStringLiteral("ediEnabled")).toString())) {
        Utils::settings->remove(QStringLiteral("ediEnabled"));
        return true;
    }
    Utils::settings->setValue(QStringLiteral("ediEnabled"), true);

    const QString remote = edi.value(QStringLiteral("ediRemote")).toString();
    const QString address = edi.value(QStringLiteral("ediAddress")).toString();
    if (address.isEmpty()) {
        m_lastMessage = kMissingAddress;
        emit asyncResult(m_lastMessage);
        return false;
    }
    const QString user = edi.value(QStringLiteral("ediUserName")).toString();
    QByteArray password;
    Utils::readEncData(
        QByteArray::fromBase64(edi.value(QStringLiteral("ediUserPass")).toString().toLatin1()),
        password);
    // Cuts the decrypted text at its first zero byte, so "ab" followed by zeros becomes "ab". A
    // text beginning with a zero byte becomes empty and counts as missing.
    const int end = password.indexOf('\0');
    if (end >= 0)
        password.truncate(end);
    // The password is only tested for being present; each path from here on overwrites the buffer
    // with zeros.
    if (user.isEmpty() || password.isEmpty()) {
        password.fill('\0');
        m_lastMessage = kMissingValues;
        emit asyncResult(m_lastMessage);
        return false;
    }

    m_order->supplierRcpt.clear();
    if (remote.startsWith(QLatin1String("Varlo Shutters"), Qt::CaseInsensitive)) {
        const QString accountID = BusinessManager::accountIDforName(
            m_order->properties().value(QStringLiteral("AccountName")).toString());
        bool interrupted = false;
        // Made once and kept: a retry overwrites the supplier's file instead of adding one.
        if (m_order->supplierUpload.isEmpty()) {
            m_order->supplierUpload = _makeUploadName(accountID);
            m_recording.supplierUpload = m_order->supplierUpload;
            // The name has to be in the file before the exporter runs. If the program ended after
            // the upload, a name held only in memory would be lost and the retry would create a
            // second file.
            if (!_recordSendingState(name, path, interrupted)) {
                password.fill('\0');
                if (interrupted)
                    _interrupted(name);
                return false;
            }
        }
        password.fill('\0');
        // An empty result means success; otherwise it is the error text shown to the user.
        const QString result = _runExporter(path, accountID, m_order->supplierUpload);
        if (!result.isEmpty()) {
            emit asyncResult(result);
            return false;
        }
        m_recording.supplierUpload = m_order->supplierUpload;
        m_recording.uploaded = true;
        m_recording.supplierRcpt = remote;
        if (_holdsOrder(name)) {
            m_order->uploaded = true;
            m_order->supplierRcpt = remote;
        }
        // Recorded before any mail is tried, so a mail that fails later does not lead to another
        // upload.
        if (!_recordSendingState(name, path, interrupted)) {
            if (interrupted)
                _interrupted(name);
            return false;
        }
        return true;
    }
    // Nothing is uploaded for other remotes. The receipt is set only in the object here and
    // reaches the file with the next save in _sendOneOrder.
    password.fill('\0');
    m_order->supplierRcpt = remote;
    return true;
}

// The supplier record is a local passed by address, so the exporter can use it only until send
// returns.
QString CloudComms::_runExporter(const QString& path, const QString& accountID,
                                 const QString& uploadName)
{
    SupplierItem supplier;
    EdiConfig().fill(supplier);
    UploadToVLO exporter;
    return exporter.send(path, &supplier, accountID, uploadName);
}

bool CloudComms::saveOrderInS3(const QString& orderID, const QString& path)
{
    QString key;
    QString tag = QStringLiteral("ordsave");
    // The copy is attempted only if a key could be made, and the change mark for "jbs" is set only
    // after the copy was stored.
    if (makeKey(m_accountPrefix, QStringLiteral("jbs/%1.vesk").arg(orderID), key)
        && copyLocalToCloud(m_s3.get(), path, key, &tag)) {
        setS3ChangeIndication(QStringLiteral("jbs"));
        qInfo().noquote() << "Uploaded to S3" << orderID;
        return true;
    }
    qDebug() << "Failed to save order in cloud.";
    return false;
}
