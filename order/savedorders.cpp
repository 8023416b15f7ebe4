#include "order/savedorders.h"

#include "admin/staffmanager.h"
#include "foundation/appsettings.h"
#include "foundation/comboboxmodel.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/orderlistreader.h"
#include "order/savdordersortfilterproxymodel.h"
#include "order/saveditem.h"
#include "order/veskorder.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegExp>
#include <QRegularExpression>

namespace {

// A retention setting: a whole number, else the default; below 4 it counts as 3.
int retentionDays(const appSettings* store, const QString& key, int defaultDays)
{
    bool ok = false;
    int days = store ? store->value(key, defaultDays).toString().trimmed().toInt(&ok) : 0;
    if (!ok)
        days = defaultDays;
    return days < 4 ? 3 : days;
}

QString minutesText(int minutes)
{
    if (minutes < 60)
        return QStringLiteral("%1 mins").arg(minutes);
    const int h = minutes / 60;
    const int m = minutes % 60;
    if (m == 30)
        return QStringLiteral("%1.5 hrs").arg(h);
    const QString unit = minutes < 120 ? QStringLiteral(" hour") : QStringLiteral(" hrs");
    if (m != 0)
        return QStringLiteral("%1%2%3 mins").arg(h).arg(unit).arg(m);
    return QStringLiteral("%1%2").arg(h).arg(unit);
}

// A text from an order file made safe for rich text; line feeds become `lineBreak`.
QString escaped(const QString& text, const QString& lineBreak = QStringLiteral("<br>"))
{
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), lineBreak);
}

}

SavedOrders::SavedOrders(QObject* parent) : QObject(parent), m_usersCBModel(new ComboBoxModel(this))
{}

SavedOrders::~SavedOrders() = default;

void SavedOrders::createModels(QQmlEngine& engine, QGuiApplication* app)
{
    m_descending = !Utils::settings->value(QStringLiteral("srtOrder_b"), true).toBool();
    for (List* l : {&m_received, &m_inProgress, &m_queued, &m_posted, &m_backup}) {
        l->model = new QQmlObjectListModel<SavedItem>(app, "sortDate");
        l->proxy = new SavdOrderSortFilterProxyModel(this);
        l->proxy->setSourceModel(l->model);
    }
    QQmlContext* ctx = engine.rootContext();
    ctx->setContextProperty(QStringLiteral("savedOrders"), this);
    ctx->setContextProperty(QStringLiteral("usersCBModel"), m_usersCBModel);
    ctx->setContextProperty(QStringLiteral("receivedOrdersProxyModel"), m_received.proxy);
    ctx->setContextProperty(QStringLiteral("inProgressOrdersProxyModel"), m_inProgress.proxy);
    ctx->setContextProperty(QStringLiteral("toPostOrdersModel"), m_queued.model);
    ctx->setContextProperty(QStringLiteral("toPostOrdersProxyModel"), m_queued.proxy);
    ctx->setContextProperty(QStringLiteral("postedOrdersModel"), m_posted.model);
    ctx->setContextProperty(QStringLiteral("postedOrdersProxyModel"), m_posted.proxy);
    ctx->setContextProperty(QStringLiteral("backupOrdersModel"), m_backup.model);
    ctx->setContextProperty(QStringLiteral("backupOrdersProxyModel"), m_backup.proxy);
    setUserList();
}

void SavedOrders::_getSavedItems(const QString& folder, int state, QList<SavedItem*>& rows)
{
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::Reversed);
    QHash<QString, Kept>& before = m_kept[folder];
    QHash<QString, Kept> now;
    now.reserve(files.size());
    rows.reserve(rows.size() + files.size());
    for (const QFileInfo& info : files) {
        const QString name = info.fileName();
        // A row names its file: a name that is no order ID (an unfinished save, a stray file)
        // could never be opened from the list.
        if (!Utils::isValidOrderID(name)) {
            qWarning() << "Not an order file, not listed:" << info.filePath();
            continue;
        }
        // Size and both times unchanged: the file is as it was when its row was made.
        const auto it = before.find(name);
        // No parent: the model adopts the row and frees it when the list is refilled.
        if (it != before.end() && it->size == info.size() && it->modified == info.lastModified()
            && it->changed == info.metadataChangeTime()) {
            rows.append(new SavedItem(*it->values, nullptr));
            now.insert(name, *it);
            before.erase(it);
            continue;
        }
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            qCritical() << "Couldn't open order." << info.filePath();
            continue;
        }
        QString refusal;
        const QJsonDocument doc = OrderListReader::read(file, &refusal);
        if (doc.isNull()) {
            qWarning() << "!Invalid file, getSavedItems() loadDoc.isNull" << info.filePath()
                       << refusal;
            continue;
        }
        const Kept kept{info.size(), info.lastModified(), info.metadataChangeTime(),
                        new SavedItem(name, doc.object(), state, info.lastModified(), this)};
        rows.append(new SavedItem(*kept.values, nullptr));
        now.insert(name, kept);
    }
    // What is left was removed, replaced or refused this time.
    for (const Kept& gone : qAsConst(before))
        delete gone.values;
    before.swap(now);
}

void SavedOrders::_sort(const List& list) const
{
    list.proxy->sort(0, m_descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void SavedOrders::getReceived()
{
    if (!m_received.model)
        return;
    QList<SavedItem*> rows;
    _getSavedItems(Utils::ordersFolder + QStringLiteral("in/"), VeskOrder::Received, rows);
    m_received.model->clear();
    m_received.model->append(rows);
    _sort(m_received);
}

void SavedOrders::getInProgress()
{
    if (!m_inProgress.model)
        return;
    QList<SavedItem*> rows;
    _getSavedItems(Utils::ordersFolder, VeskOrder::InProgress, rows);
    m_inProgress.model->clear();
    m_inProgress.model->append(rows);
    _sort(m_inProgress);
}

void SavedOrders::getToPost()
{
    if (!m_queued.model)
        return;
    QList<SavedItem*> rows;
    _getSavedItems(Utils::ordersFolder + QStringLiteral("post/"), VeskOrder::ForPosting, rows);
    _getSavedItems(Utils::ordersFolder + QStringLiteral("xfer/"), VeskOrder::ForTransfer, rows);
    m_queued.model->clear();
    m_queued.model->append(rows);
    _sort(m_queued);
}

void SavedOrders::getPosted()
{
    if (!m_posted.model)
        return;
    deleteOldPosted();
    QList<SavedItem*> rows;
    _getSavedItems(Utils::ordersFolder + QStringLiteral("posted/"), VeskOrder::Posted, rows);
    m_posted.model->clear();
    m_posted.model->append(rows);
    _sort(m_posted);
}

void SavedOrders::getBackup()
{
    if (!m_backup.model)
        return;
    deleteOldBackups();
    QList<SavedItem*> rows;
    _getSavedItems(Utils::ordersFolder + QStringLiteral("b/"), VeskOrder::Backup, rows);
    m_backup.model->clear();
    m_backup.model->append(rows);
    _sort(m_backup);
}

void SavedOrders::setUserList()
{
    StaffManager::setUserNames();
    QStringList users;
    if (Utils::settings && Utils::settings->contains(QStringLiteral("users"))) {
        users = Utils::settings->value(QStringLiteral("users")).toStringList();
        if (!users.isEmpty())
            users.prepend(QString());
    }
    m_usersCBModel->setComboList(users);
}

QString SavedOrders::infoText(QString orderID, int orderState)
{
    if (orderState < 0 || orderState > 8 || orderState >= Utils::orderState2Folder.size()) {
        qCritical() << "Invalid orderState. " << orderID;
        return QString();
    }
    // The ID comes from QML and becomes a file name.
    if (!Utils::isValidOrderID(orderID)) {
        qCritical() << "Couldn't open order." << orderID;
        return QString();
    }
    const QString path = Utils::ordersFolder + Utils::orderState2Folder.at(orderState) + orderID;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << "Couldn't open order." << path;
        return QString();
    }
    QString refusal;
    const QJsonDocument doc = Utils::readOrderDocument(file, &refusal);
    if (doc.isNull()) {
        qDebug() << "!Invalid file, infoText() loadDoc.isNull" << path << refusal;
        return QString();
    }
    const QJsonObject obj = doc.object();
    auto text = [&obj](const char* key) { return obj.value(QLatin1String(key)).toString(); };

    const bool confirmed = obj.value(QLatin1String("confirm")).toBool();
    const QDateTime appointment = QDateTime::fromString(text("apmnt"), Qt::ISODateWithMs);
    const int apmins = appointment.isValid() ? obj.value(QLatin1String("apmins")).toInt() : 0;
    QString xfrom = text("xfrom");
    QString xto = text("xto");
    if (!xfrom.isEmpty())
        xfrom = Utils::uid2User(xfrom);
    if (!xto.isEmpty())
        xto = Utils::uid2User(xto);
    const QString supplierRcpt = text("supplierRcpt");
    const QString manOrderID = escaped(text("manOrderID"));
    const QString id = escaped(orderID);

    QString info;
    static const QRegularExpression uuid(
        QStringLiteral("[0-9a-f]{8}[-]?([0-9a-f]{4}[-]?){3}[0-9a-f]{12}"));
    if (!uuid.match(orderID).hasMatch()) {
        if (!supplierRcpt.isEmpty()) {
            info += QStringLiteral("<h6>%1 <font color=\"teal\" >%2 Order</font></h6><font "
                                   "color=\"#404142\" size=\"3\">")
                        .arg(manOrderID, escaped(supplierRcpt));
        } else if (!xto.isEmpty()) {
            info += QStringLiteral("<h6>%1 <font color=\"black\" >%2 Order</font></h6><font "
                                   "color=\"#404142\" size=\"3\">")
                        .arg(manOrderID, escaped(supplierRcpt));
        } else if (confirmed) {
            info += QStringLiteral("<h6>%1 <font color=\"blue\" >Confirmed Order</font></h6><font "
                                   "color=\"#404142\" size=\"3\">")
                        .arg(id);
        } else {
            info += QStringLiteral("<h6>%1</h6><font color=\"#404142\" size=\"3\">").arg(id);
        }
    }
    if (appointment.isValid()) {
        info += QStringLiteral("<h5><u>%1 Appointment</u></h5>%2")
                    .arg(escaped(text("apType")),
                         SavedItem::listLocale().toString(appointment,
                                                          QStringLiteral("ddd d MMM h:mm")));
        if (apmins > 0)
            info += QStringLiteral(" [%1]<br>").arg(minutesText(apmins));
    }
    if (orderState <= VeskOrder::InProgress) {
        if (!xfrom.isEmpty())
            info += QStringLiteral("From: %1").arg(escaped(xfrom));
    } else if (!xto.isEmpty()) {
        info += QStringLiteral("<br>To: %1").arg(escaped(xto));
    }
    info += QStringLiteral("<h5><u>Customer</u></h5>%1").arg(escaped(text("custAddr")));
    const QString phone = text("custPhone");
    if (!phone.isEmpty())
        info += QStringLiteral("<br>%1").arg(escaped(phone));
    const QString email = text("custEmail");
    if (!email.isEmpty())
        info += QStringLiteral("<br>%1").arg(escaped(email));
    const QString notes = text("orderNotes");
    if (!notes.isEmpty())
        info += QStringLiteral("<h5><u>Notes</u></h5>") + escaped(notes);
    info += QStringLiteral("</font>");
    return info;
}

void SavedOrders::sortLists(bool ascending)
{
    m_descending = !ascending;
    for (const List* l : {&m_received, &m_inProgress, &m_queued, &m_posted}) {
        if (l->proxy)
            _sort(*l);
    }
}

void SavedOrders::search(QString filter)
{
    const QRegExp rx(filter, Qt::CaseInsensitive, QRegExp::RegExp);
    for (const List* l : {&m_received, &m_inProgress, &m_queued, &m_posted, &m_backup}) {
        if (l->proxy)
            l->proxy->setFilterRegExp(rx);
    }
    for (const List* l : {&m_received, &m_inProgress, &m_queued, &m_posted}) {
        if (l->proxy)
            _sort(*l);
    }
}

void SavedOrders::postedFilter(int filterType)
{
    if (m_posted.proxy)
        m_posted.proxy->setFilterType(filterType);
}

bool SavedOrders::deleteOrder(QString orderID)
{
    if (!Utils::isValidOrderID(orderID)) {
        qCritical() << "Failed to find order in any folder" << orderID;
        return false;
    }
    QString path;
    for (const char* sub : {"", "post/", "posted/"}) {
        const QString candidate = Utils::ordersFolder + QLatin1String(sub) + orderID;
        if (QFileInfo(candidate).isFile()) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty()) {
        qCritical() << "Failed to find order in any folder" << orderID;
        return false;
    }
    QFile file(path);
    if (!file.remove()) {
        qCritical() << "Failed to delete" << path << file.errorString();
        return false;
    }
    getInProgress();
    getToPost();
    getPosted();
    return true;
}

void SavedOrders::deleteOldPosted()
{
    _deleteOldFiles(Utils::ordersFolder + QStringLiteral("posted/"),
                    retentionDays(Utils::iniSettings, QStringLiteral("d2r_i"), 60));
}

void SavedOrders::deleteOldBackups()
{
    _deleteOldFiles(Utils::ordersFolder + QStringLiteral("b/"),
                    retentionDays(Utils::settings, QStringLiteral("d2rb_i"), 40));
}

void SavedOrders::_deleteOldFiles(const QString& folder, int days)
{
    const QDate today = Utils::now().date();
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo& info : files) {
        if (info.lastModified().date().addDays(days) >= today)
            continue;
        // A file that cannot be removed is tried again at the next refresh.
        if (QFile::remove(info.filePath()))
            qDebug() << "delete " << info.completeBaseName();
    }
}
