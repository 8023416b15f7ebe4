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

#include <QDate>
#include <QDateTime>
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
#include <QTime>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QDirIterator>
#endif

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

QVector<SavedOrders::Listed> SavedOrders::_listFolder(const QString& dirPath)
{
    QVector<Listed> files;
#ifdef Q_OS_LINUX
    // One directory read and one stat a file: the listing of every refresh, changed or not.
    // Kept to what QDir::Files lists: regular files or links to them, no hidden names.
    DIR* dir = ::opendir(QFile::encodeName(dirPath).constData());
    if (!dir)
        return files;
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        struct stat st;
        if (::fstatat(fd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
            continue;
        auto ns = [](const timespec& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
        files.append({QFile::decodeName(entry->d_name),
                      {qint64(st.st_size), ns(st.st_mtim), ns(st.st_ctim)},
                      qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000});
    }
    ::closedir(dir);
#else
    QDirIterator it(dirPath, QDir::Files);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const qint64 modified = info.lastModified().toMSecsSinceEpoch();
        files.append({info.fileName(),
                      {info.size(), modified * 1000000,
                       info.metadataChangeTime().toMSecsSinceEpoch() * 1000000},
                      modified});
    }
#endif
    return files;
}

void SavedOrders::_purge(const QString& folder, int days, QVector<Listed>& files)
{
    const QDate today = Utils::now().date();
    // Kept while the local day of its time is at least `first`. Comparing the times is enough
    // but within two days of that day's start, where the day itself is worked out.
    const QDate first = today.addDays(-days);
    const QDateTime start(first, QTime(0, 0));
    constexpr qint64 margin = 2 * 24 * 3600 * 1000;
    const qint64 from = start.isValid() ? start.toMSecsSinceEpoch() : 0;
    auto expired = [&](qint64 modifiedMs) {
        if (start.isValid() && modifiedMs >= from + margin)
            return false;
        if (start.isValid() && modifiedMs < from - margin)
            return true;
        return QDateTime::fromMSecsSinceEpoch(modifiedMs).date() < first;
    };
    const QString dirPath = QDir(folder).path() + QLatin1Char('/');
    for (auto it = files.begin(); it != files.end();) {
        // A file that cannot be removed is listed, and tried again at the next refresh.
        if (expired(it->modifiedMs) && QFile::remove(dirPath + it->name)) {
            qDebug() << "delete " << QFileInfo(it->name).completeBaseName();
            it = files.erase(it);
        } else {
            ++it;
        }
    }
}

SavedItem* SavedOrders::_readRow(const QString& path, const Listed& file, int state)
{
    QString refusal;
    QJsonDocument doc;
#ifdef Q_OS_LINUX
    // With the size from the listing: an open, reads to the end and a close, where QFile adds
    // a stat and a buffer. Too large a file takes QFile, for its refusal.
    if (file.key.size <= Utils::maxOrderFileBytes) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            qCritical() << "Couldn't open order." << path;
            return nullptr;
        }
        // One byte more than listed, so that a file of the listed size ends in one read.
        QByteArray data(int(file.key.size) + 1, Qt::Uninitialized);
        int got = 0;
        for (;;) {
            if (got == data.size()) {
                // It grew since the listing; past the largest order it is refused anyway.
                if (data.size() > Utils::maxOrderFileBytes)
                    break;
                data.resize(data.size() * 2);
            }
            const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            // An error ends the bytes as QFile's readAll does: the parse judges what came.
            if (n <= 0)
                break;
            got += int(n);
        }
        ::close(fd);
        data.truncate(got);
        doc = OrderListReader::fromBytes(data, &refusal);
    } else
#endif
    {
        QFile data(path);
        if (!data.open(QIODevice::ReadOnly)) {
            qCritical() << "Couldn't open order." << path;
            return nullptr;
        }
        doc = OrderListReader::read(data, &refusal);
    }
    if (doc.isNull()) {
        qWarning() << "!Invalid file, getSavedItems() loadDoc.isNull" << path << refusal;
        return nullptr;
    }
    // No parent: the model adopts the row and frees it when the row goes.
    return new SavedItem(file.name, doc.object(), state, file.modifiedMs, nullptr);
}

void SavedOrders::_refresh(List& list, const QVector<Source>& folders)
{
    // Changes one row at a time up to this many, beyond it the list is filled anew.
    constexpr int maxSteps = 64;

    // Rows the model holds that this object did not give it: nothing kept can be trusted.
    const bool intact = list.model->items() == list.shown;
    if (!intact)
        list.shown.clear();
    list.folders.resize(folders.size());

    QVector<QVector<Listed>> listings(folders.size());
    int reused = 0;
    int listed = 0;
    for (int i = 0; i < folders.size(); ++i) {
        Folder& folder = list.folders[i];
        const Source& source = folders.at(i);
        if (!intact || folder.path != source.path || folder.state != source.state)
            folder = Folder{source.path, source.state, {}};
        const QString dirPath = QDir(folder.path).path() + QLatin1Char('/');
        QVector<Listed>& files = listings[i];
        files = _listFolder(folder.path);
        if (source.retentionDays > 0)
            _purge(folder.path, source.retentionDays, files);
        for (auto it = files.begin(); it != files.end();) {
            // A row names its file: a name that is no order ID (an unfinished save, a stray
            // file) could never be opened from the list.
            if (!Utils::isValidOrderID(it->name)) {
                qWarning() << "Not an order file, not listed:" << dirPath + it->name;
                it = files.erase(it);
                continue;
            }
            const auto row = folder.rows.constFind(it->name);
            if (row != folder.rows.constEnd() && row->key == it->key)
                ++reused;
            ++it;
        }
        listed += files.size();
    }
    // Every file as it was and no other: the rows, their order and the sort stand.
    const int steps = (list.shown.size() - reused) + (listed - reused);
    if (intact && steps == 0) {
        _sort(list);
        return;
    }
    // Filled anew, the model lets go of every row it holds: kept rows go in as copies.
    const bool refill = !intact || steps > maxSteps;

    QList<SavedItem*> rows;
    QVector<bool> fresh;
    rows.reserve(listed);
    fresh.reserve(listed);
    for (int i = 0; i < folders.size(); ++i) {
        Folder& folder = list.folders[i];
        const QString dirPath = QDir(folder.path).path() + QLatin1Char('/');
        QVector<Listed>& files = listings[i];
        // As QDir::Name | QDir::Reversed sorts them.
        std::sort(files.begin(), files.end(),
                  [](const Listed& a, const Listed& b) { return a.name.compare(b.name) > 0; });
        QHash<QString, Row> now;
        now.reserve(files.size());
        for (const Listed& file : qAsConst(files)) {
            // Size and both times unchanged: the file is as it was when its row was made.
            const auto row = folder.rows.constFind(file.name);
            const bool kept = row != folder.rows.constEnd() && row->key == file.key;
            SavedItem* item = nullptr;
            if (kept)
                item = refill ? new SavedItem(*row->item, nullptr) : row->item;
            else
                item = _readRow(dirPath + file.name, file, folder.state);
            if (!item)
                continue;
            rows.append(item);
            fresh.append(refill || !kept);
            now.insert(file.name, Row{file.key, item});
        }
        // What is left was removed, replaced or refused this time; the model frees its rows.
        folder.rows.swap(now);
    }

    QQmlObjectListModel<SavedItem>* model = list.model;
    if (refill) {
        model->clear();
        model->append(rows);
    } else {
        // Kept rows stand in the same order in both lists: step through them, removing the
        // rows that went and inserting the new ones where they belong.
        const QList<SavedItem*> old = list.shown;
        int pos = 0;
        int next = 0;
        for (int i = 0; i < rows.size(); ++i) {
            if (fresh.at(i)) {
                model->insert(pos++, rows.at(i));
                continue;
            }
            while (old.at(next) != rows.at(i)) {
                model->remove(pos);
                ++next;
            }
            ++next;
            ++pos;
        }
        while (next++ < old.size())
            model->remove(pos);
    }
    list.shown = rows;
    _sort(list);
}

void SavedOrders::_sort(const List& list) const
{
    list.proxy->sort(0, m_descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void SavedOrders::getReceived()
{
    if (m_received.model)
        _refresh(m_received, {{Utils::ordersFolder + QStringLiteral("in/"), VeskOrder::Received}});
}

void SavedOrders::getInProgress()
{
    if (m_inProgress.model)
        _refresh(m_inProgress, {{Utils::ordersFolder, VeskOrder::InProgress}});
}

void SavedOrders::getToPost()
{
    if (m_queued.model)
        _refresh(m_queued,
                 {{Utils::ordersFolder + QStringLiteral("post/"), VeskOrder::ForPosting},
                  {Utils::ordersFolder + QStringLiteral("xfer/"), VeskOrder::ForTransfer}});
}

// The purge of old files runs on the listing of the refresh, before the rows are made.
void SavedOrders::getPosted()
{
    if (m_posted.model)
        _refresh(m_posted,
                 {{Utils::ordersFolder + QStringLiteral("posted/"), VeskOrder::Posted,
                   retentionDays(Utils::iniSettings, QStringLiteral("d2r_i"), 60)}});
}

void SavedOrders::getBackup()
{
    if (m_backup.model)
        _refresh(m_backup,
                 {{Utils::ordersFolder + QStringLiteral("b/"), VeskOrder::Backup,
                   retentionDays(Utils::settings, QStringLiteral("d2rb_i"), 40)}});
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
    QVector<Listed> files = _listFolder(folder);
    _purge(folder, days, files);
}
