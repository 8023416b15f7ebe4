// The order store: one file per order in the folder of its state. Every move and delete leaves a
// backup in "b/"; every failure is a false result and a critical log line, and loses nothing.
#include "foundation/appsettings.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/orderjsonwriter.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <cmath>

namespace {

const QString kInvalidID = QStringLiteral("Invalid order ID ");
const QString kFailedToMove = QStringLiteral("Failed to move order ");
const QString kFailedToFind = QStringLiteral("Failed to find order ");

bool validState(int state)
{
    return state >= VeskOrder::UnKnown && state <= VeskOrder::ToSupplier
        && state < Utils::orderState2Folder.size();
}

// IDs become file names: only the characters of this system's IDs, so nothing leaves its
// folder and a list row names the file it came from.
bool checkID(const QString& orderID)
{
    if (Utils::isValidOrderID(orderID))
        return true;
    qCritical() << kInvalidID << orderID;
    return false;
}

double numberSetting(const QString& key, double defaultValue)
{
    bool ok = false;
    const double value = Utils::settings->value(key, defaultValue).toDouble(&ok);
    return ok && std::isfinite(value) ? value : defaultValue;
}

// A user passed to is this user or a staff member with a uid; anything else has no reader.
bool isKnownUser(const QString& user)
{
    if (user.trimmed().isEmpty())
        return false;
    const QString own = Utils::settings->value(QStringLiteral("userName_s"), QString()).toString();
    if (!own.isEmpty() && user == own)
        return !Utils::settings->value(QStringLiteral("userID_s"), QString()).toString().isEmpty();
    const QStringList users =
        Utils::settings->value(QStringLiteral("users"), QStringList()).toStringList();
    const QStringList uids =
        Utils::settings->value(QStringLiteral("uidList"), QStringList()).toStringList();
    const int index = int(users.indexOf(user));
    return index >= 0 && index < uids.size() && !uids.at(index).isEmpty();
}

}

void VeskOrder::clearSendingState(bool keepUploadName)
{
    if (!keepUploadName)
        supplierUpload.clear();
    uploaded = false;
    mailed = 0;
}

bool VeskOrder::dropSendingState(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << "Couldn't read order." << path << file.errorString();
        return false;
    }
    QString refusal;
    const QJsonDocument doc = Utils::readOrderDocument(file, &refusal);
    file.close();
    if (doc.isNull() || !doc.isObject()) {
        qCritical() << "Failed to load Json doc" << path << refusal;
        return false;
    }
    QJsonObject json = doc.object();
    bool found = false;
    for (const char* key : {"supplierUpload", "uploaded", "mailed"})
        found = json.take(QLatin1String(key)).type() != QJsonValue::Undefined || found;
    if (!found)
        return true;
    QSaveFile out(path);
    const QByteArray data = QJsonDocument(json).toJson(QJsonDocument::Compact);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit()) {
        qCritical() << "Couldn't write  file." << path << out.errorString();
        return false;
    }
    return true;
}

QString VeskOrder::orderPath(const QString& orderID, VeskOrder::OrderState state)
{
    return Utils::ordersFolder + Utils::orderState2Folder.value(int(state)) + orderID;
}

bool VeskOrder::saveOrder(int completedState)
{
    if (m_orderID.isEmpty())
        return false;
    if (!checkID(m_orderID))
        return false;
    if (completedState <= 0 && !m_changed)
        return true;
    // The sending state belongs to the content that was sent: a resend starts afresh, an
    // edited order is sent again under its upload name (one file at the supplier), and the
    // chain's own saves into "post/" keep it.
    if (completedState == 2)
        clearSendingState(false);
    else if (completedState <= 1 && m_changed)
        clearSendingState(true);

    QString target;
    if (completedState > 0) {
        target = orderPath(m_orderID, ForPosting);
        if (!QFileInfo::exists(target)) {
            QString source;
            if (completedState == 2)
                source = orderPath(m_orderID, Posted);
            else if (completedState == 1)
                source = orderPath(m_orderID, InProgress);
            if (source.isEmpty() || !Utils::moveFile(source, target, true)) {
                qCritical() << kFailedToMove << m_orderID << Utils::lastError;
                return false;
            }
        }
        set_orderState(ForPosting);
    } else {
        target = orderPath(m_orderID, InProgress);
        // Editing a queued order takes it out of the queue.
        const QString queued = orderPath(m_orderID, ForPosting);
        if (QFileInfo::exists(queued) && !Utils::moveFile(queued, target, true)) {
            qCritical() << kFailedToMove << m_orderID << Utils::lastError;
            return false;
        }
    }

    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        qCritical() << "Couldn't open save file." << target << file.errorString();
        return false;
    }
    // Written as text straight away: the same bytes as the document's compact form, without
    // building the document.
    OrderJsonWriter out;
    write(out);
    // Too large to write: the file keeps its last complete save.
    if (out.failed()) {
        qCritical() << "Couldn't write  file." << target << "the order is too large";
        file.cancelWriting();
        return false;
    }
    const QByteArray data = out.take();
    if (file.write(data) != data.size()) {
        qCritical() << "Couldn't write  file." << target << file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        qCritical() << "Couldn't commit  file." << target << file.errorString();
        return false;
    }
    set_changed(false);
    return true;
}

void VeskOrder::copyOrder()
{
    const QString oldID = m_orderID;
    assign_orderID(newOrderID());
    QString notes = m_orderNotes;
    if (!notes.isEmpty())
        notes += QLatin1Char('\n');
    set_orderNotes(notes + QStringLiteral("Copy of: %1").arg(oldID));
    set_orderState(InProgress);
    set_date(QDateTime());
    set_sentDate(QDateTime());
    set_changed(true);
    saveOrder(0);
}

bool VeskOrder::xferOrderTo(QString user)
{
    if (!isKnownUser(user)) {
        qCritical() << "xferOrderTo: no such user" << user;
        return false;
    }
    const QString oldTo = xto;
    const QString oldFrom = xfrom;
    xfrom = Utils::settings->value(QStringLiteral("userID_s"), QStringLiteral("x")).toString();
    xto = Utils::user2Uid(user);
    m_changed = true;
    bool ok = saveOrder(0);
    if (ok) {
        ok = moveOrderTo(m_orderID, InProgress, xto == xfrom ? Received : ForTransfer);
        if (!ok)
            qCritical() << kFailedToMove << m_orderID << Utils::lastError;
    }
    if (!ok) {
        // The order stays open here; the next save writes it without the transfer.
        xto = oldTo;
        xfrom = oldFrom;
        m_changed = true;
        return false;
    }
    Utils::settings->setValue(QStringLiteral("xfer"), user);
    return true;
}

bool VeskOrder::loadOrder(QString orderID, VeskOrder::OrderState ostate, bool moveToInProgress)
{
    set_changed(false);

    QString id = orderID;
    QString path;
    OrderState state = ostate;
    if (ostate == Import) {
        // "ID;path": IDs never hold ";", while a path may.
        const int semi = int(orderID.indexOf(QLatin1Char(';')));
        if (semi < 0) {
            qCritical() << kInvalidID << orderID;
            return false;
        }
        id = orderID.left(semi);
        path = orderID.mid(semi + 1);
        if (!checkID(id))
            return false;
    } else {
        if (!checkID(id))
            return false;
        if (ostate == UnKnown) {
            for (const OrderState s : {Received, InProgress, ForPosting, Posted, ForTransfer}) {
                if (QFileInfo::exists(orderPath(id, s))) {
                    state = s;
                    path = orderPath(id, s);
                    break;
                }
            }
            if (path.isEmpty()) {
                qCritical() << kFailedToFind << id;
                return false;
            }
        } else if (validState(ostate)) {
            path = orderPath(id, ostate);
        } else {
            qCritical() << "loadOrder: invalid state" << int(ostate);
            return false;
        }
    }

    QString loadedID = id;
    bool renamed = false;
    QJsonDocument doc;
    if (state != InProgress && state != Import && moveToInProgress) {
        // IDs of this system are never UUIDs; such an outside order gets one of ours.
        static const QRegularExpression uuid(
            QStringLiteral("[0-9a-f]{8}[-]?([0-9a-f]{4}[-]?){3}[0-9a-f]{12}"));
        if (uuid.match(id).hasMatch()) {
            loadedID = newOrderID();
            renamed = true;
        }
        const QString destination = orderPath(loadedID, InProgress);
        // Moving would replace the root file of that ID, which may hold other edits.
        if (QFileInfo::exists(destination)) {
            qCritical() << kFailedToMove << id << "an order of that ID is already open";
            return false;
        }
        // Read before the move: a file that is no order stays where it was.
        if (QFileInfo::exists(path)) {
            doc = _readOrderFile(path);
            if (doc.isNull())
                return false;
        }
        if (!Utils::moveFile(path, destination, true)) {
            qCritical() << kFailedToMove << id << Utils::lastError;
            return false;
        }
        path = destination;
    }

    if (doc.isNull())
        doc = _readOrderFile(path);
    if (doc.isNull() || !_loadOrderDocument(doc, path))
        return false;
    // An imported file may be another device's post/ copy: its sending state is not ours.
    if (state == Import)
        clearSendingState(false);

    assign_orderID(loadedID);
    if (renamed) {
        otid = id;
        set_fittingCost(numberSetting(QStringLiteral("fit_d"), 0));
        set_perItemPrice(Utils::settings->value(QStringLiteral("qprc_b"), false).toBool());
        set_sendEmailToCustomer(true);
        if (!m_apType.trimmed().isEmpty()) {
            QStringList types =
                Utils::settings->value(QStringLiteral("aptypes_sl"), QStringList()).toStringList();
            if (!types.contains(m_apType)) {
                types.append(m_apType);
                Utils::settings->setValue(QStringLiteral("aptypes_sl"), types);
                Utils::settings->sync();
            }
        }
    }
    return true;
}

QJsonDocument VeskOrder::_readOrderFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << "Couldn't read order." << path << file.errorString();
        return QJsonDocument();
    }
    QString refusal;
    const QJsonDocument doc = Utils::readOrderDocument(file, &refusal);
    if (doc.isNull() || !doc.isObject()) {
        qCritical() << "Failed to load Json doc" << path << refusal;
        return QJsonDocument();
    }
    return doc;
}

bool VeskOrder::loadOrderFromFile(const QString& path)
{
    // Parsed before reading: a file that is no order leaves the current order as it was.
    const QJsonDocument doc = _readOrderFile(path);
    return !doc.isNull() && _loadOrderDocument(doc, path);
}

bool VeskOrder::_loadOrderDocument(const QJsonDocument& doc, const QString& path)
{
    read(doc.object());

    if (!m_date.isValid()) {
        const QFileInfo info(path);
        const QDateTime birth = info.birthTime();
        m_date = birth.isValid() ? birth : info.lastModified();
    }

    if (m_orderItemsModel) {
        const QList<VeskOrderItem*> items = m_orderItemsModel->items();
        for (VeskOrderItem* item : items) {
            _currentOrderItem = item;
            loadOptions();
            const QString panels = item->dataMap().value(QStringLiteral("PanelConfig")).toString();
            if (!Utils::takesAstragal(panels))
                item->dropOptionGroup(QStringLiteral("Astragal"));
        }
    }
    return true;
}

bool VeskOrder::deleteOrder(QString orderID, VeskOrder::OrderState ostate)
{
    if (!checkID(orderID) || !validState(ostate))
        return false;
    const QString path = orderPath(orderID, ostate);
    if (!QFileInfo::exists(path)) {
        qCritical() << "Failed to find order in any folder" << orderID;
        return false;
    }
    if (!Utils::backupFile(path, QString())) {
        qCritical() << Utils::lastError;
        return false;
    }
    QFile file(path);
    if (!file.remove()) {
        qCritical() << "Failed to delete" << path << file.errorString();
        return false;
    }
    qDebug() << "Deleted " << path;
    return true;
}

bool VeskOrder::moveOrderTo(const QString& orderID, VeskOrder::OrderState from,
                            VeskOrder::OrderState to)
{
    if (!checkID(orderID) || !validState(from) || !validState(to))
        return false;
    const QString source = orderPath(orderID, from);
    if (!QFileInfo::exists(source))
        return false;
    return Utils::moveFile(source, orderPath(orderID, to), true);
}

bool VeskOrder::posted(const QString& orderID)
{
    if (!checkID(orderID))
        return false;
    const QString source = orderPath(orderID, ForPosting);
    if (!QFileInfo::exists(source)) {
        qCritical() << "posted: order not found" << orderID;
        return false;
    }
    if (!Utils::moveFile(source, orderPath(orderID, Posted), true)) {
        qCritical() << Utils::lastError;
        return false;
    }
    return true;
}
