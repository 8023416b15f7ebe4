/*
 * Manages the staff of an account in three places that must agree: the row model for QML, the
 * parallel lists of short names and IDs, and the "staff/" records in Utils::iniSettings. init
 * loads the records; updateStaff and removeStaff check their input first, then change all three. A
 * new member gets an access code at once: staffConnectCode draws one that is not in use, uploads
 * its record to the cloud and stores it with the member. Removing a member also tries to delete
 * the code from the cloud. Index n means the same member in the model and in both lists.
 */
#include "admin/staffmanager.h"

#include "admin/staffitem.h"
#include "cloud/cloudcomms.h"
#include "foundation/appsettings.h"
#include "foundation/globals.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/propertyupdate.h"

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QMap>
#include <QPointer>
#include <QQmlContext>
#include <QRandomGenerator>

#include <algorithm>
#include <utility>

namespace {
const QString kEmptyShortName = QStringLiteral("The short name must not be empty");
const QString kBadShortName =
    QStringLiteral("The short name may only contain letters, digits, blanks, - and _");
const QString kBadFullName = QStringLiteral("The full name must not contain :");
const QString kBadIndex = QStringLiteral("Internal error: invalid staffIndex");
const QString kBadID = QStringLiteral("Internal error: invalid staffID");
const QString kCodeFailed = QStringLiteral("Failed to send access code:\n");
// I, J, L, O, U and V are left out. drawAccessCode picks an index below 20, so the length here and
// the bound there must change together.
const QString kCodeLetters = QStringLiteral("ABCDEFGHKMNPQRSTWXYZ");
const QString kCodeMessage = QStringLiteral(
    "Access code <b>%1</b> will allow <b>%2</b><br> to use %3 as a Surveyor.<br>This code "
    "expires after one day.<p>");
const QString kNoFreeCode = QStringLiteral("No free access code was found, please try again.");
// The number of codes tried before staffConnectCode gives up.
const int kCodeDraws = 10;
// Must agree with the "one day" promised in kCodeMessage.
const qint64 kCodeLifeSeconds = 24 * 3600;

// Returns a reference to one function shared by the whole process, so setCodeSource can assign
// through it. It is empty until then, which means the random source.
std::function<QString()>& codeSource()
{
    static std::function<QString()> source;
    return source;
}

// The full path, for use outside a group. init and setUserNames open the "staff" group instead and
// use the bare ID as key.
QString staffKey(const QString& staffID)
{
    return QStringLiteral("staff/") + staffID;
}
}

StaffManager::StaffManager(QObject* parent)
    : QObject(parent), m_model(new QQmlObjectListModel<StaffItem>(this))
{
    if (context_p)
        context_p->setContextProperty(QStringLiteral("staffItems"), m_model);
    init();
}

void StaffManager::init()
{
    m_model->clear();
    appSettings* ini = Utils::iniSettings;
    // Takes in what other processes have written to the store since it was last read.
    ini->sync();
    ini->beginGroup(QStringLiteral("staff"));
    // Numeric key order; of two keys with one value the later listed wins.
    QMap<int, QString> byID;
    // As text "10" comes before "2"; the integer map puts 2 first. A key that is no number
    // converts to 0, so of several such keys one is loaded.
    const QStringList keys = ini->childKeys();
    for (const QString& key : keys)
        byID.insert(key.toInt(), key);
    QStringList ids, names;
    for (const QString& key : qAsConst(byID)) {
        // The qualified call uses the plain QSettings::value. A member without a code is stored as
        // "AB:Ann Bell::", which still splits into four parts, the last two empty.
        const QStringList parts = ini->QSettings::value(key).toString().split(QLatin1Char(':'));
        if (parts.size() != 4) {
            qCritical() << "fault in staff entries";
            continue;
        }
        m_model->append(new StaffItem(key, parts[0], parts[1], parts[2], parts[3], this));
        // One entry for each appended row, skipped records excluded: this keeps the list positions
        // equal to the row numbers.
        ids.append(key);
        names.append(parts[0]);
    }
    ini->endGroup();
    assign_staffIDList(ids);
    assign_staffList(names);
}

// Withdraws the model from QML before it is deleted as a child of this object. The comparison
// leaves the property alone when another manager has meanwhile published its own model there.
StaffManager::~StaffManager()
{
    if (context_p
        && context_p->contextProperty(QStringLiteral("staffItems")).value<QObject*>() == m_model)
        context_p->setContextProperty(QStringLiteral("staffItems"), nullptr);
}

// Needs no manager object and reads the records directly. Unlike init it does not skip a malformed
// record: a missing part becomes an empty string, which keeps both lists equally long.
void StaffManager::setUserNames()
{
    appSettings* ini = Utils::iniSettings;
    if (!ini || !Utils::settings)
        return;
    QStringList uids, users;
    ini->beginGroup(QStringLiteral("staff"));
    const QStringList keys = ini->childKeys();
    for (const QString& key : keys) {
        const QStringList parts = ini->QSettings::value(key).toString().split(QLatin1Char(':'));
        uids.append(parts.value(0));
        users.append(parts.value(1));
    }
    ini->endGroup();
    Utils::settings->setValue(QStringLiteral("uidList"), uids);
    Utils::settings->setValue(QStringLiteral("users"), users);
}

// Returns false so that a caller can report the error and leave in one statement.
bool StaffManager::_fail(const QString& error)
{
    set_error(error);
    return false;
}

// Entry n of "uidList" and entry n of "users" belong to the same member, because m_staffList
// follows the row order.
void StaffManager::_writeUserLists() const
{
    QStringList users;
    for (int row = 0; row < m_model->count(); ++row)
        users.append(m_model->at(row)->fullName());
    Utils::settings->setValue(QStringLiteral("uidList"), m_staffList);
    Utils::settings->setValue(QStringLiteral("users"), users);
}

bool StaffManager::updateStaff(int staffIndex, const QString& staffID, const QString& shortName,
                               const QString& fullName)
{
    // Trims the ends and reduces inner runs of white space to one blank: "  A   B " becomes "A B".
    // The checks below and the store see this form.
    const QString name = shortName.simplified();
    if (name.isEmpty())
        return _fail(kEmptyShortName);
    // The short name is the device's user ID: it goes into order IDs, transfer keys and the
    // ':' and ',' separated records, so only the order-ID characters may pass.
    const StaffItem* own = staffIndex == -1 ? nullptr : getStaffItem(staffIndex);
    // An unchanged short name is not tested again, so the full name of a member can be edited even
    // if the stored short name breaks the rule.
    if ((!own || own->shortName() != name) && !Utils::isValidOrderID(name))
        return _fail(kBadShortName);
    // A colon would give the stored record a fifth part, and init would then skip the member.
    if (fullName.contains(QLatin1Char(':')))
        return _fail(kBadFullName);

    // One pass finds the highest ID in use and any clash of names. The edited row counts for the
    // ID but is not compared with itself; for a new member the index -1 matches no row, so every
    // row is compared.
    int largest = 0;
    for (int row = 0; row < m_model->count(); ++row) {
        const StaffItem* item = m_model->at(row);
        largest = std::max(largest, item->staffID().toInt());
        if (row == staffIndex)
            continue;
        if (item->shortName().compare(name, Qt::CaseInsensitive) == 0)
            return _fail(QStringLiteral("The short name ") + name
                         + QStringLiteral(" already exists"));
        // Several members may have an empty full name.
        if (!fullName.isEmpty() && item->fullName().compare(fullName, Qt::CaseInsensitive) == 0)
            return _fail(QStringLiteral("The full name ") + fullName
                         + QStringLiteral(" already exists"));
    }

    if (staffIndex == -1) {
        // A shared file merged or edited elsewhere may hold a maxID_s below a stored ID.
        const int stored = Utils::iniSettings->value(QStringLiteral("maxID_s"), 0).toInt();
        // With maxID_s 3 and a highest row ID of 7 the new ID is 8. With maxID_s 8 after member 8
        // was removed it is 9, so the ID of a removed member is not given out again.
        const QString next = QString::number(std::max(stored, largest) + 1);
        Utils::iniSettings->setValue(QStringLiteral("maxID_s"), next);
        auto* item = new StaffItem(next, name, fullName, QString(), QString(), this);
        m_model->append(item);
        m_staffList.append(name);
        m_staffIDList.append(next);
        // Stored before the cloud request, so the member is kept even when no access code can be
        // issued.
        saveStaff(item);
        staffConnectCode(m_model->count() - 1);
        emit staffListChanged(m_staffList);
        emit staffIDListChanged(m_staffIDList);
    } else {
        StaffItem* item = getStaffItem(staffIndex);
        if (!item)
            return _fail(kBadIndex);
        // Rows move up after a removal, so an index held by the caller may point to another
        // member; the ID exposes that.
        if (item->staffID() != staffID)
            return _fail(kBadID);
        if (item->shortName() != name) {
            m_staffList[staffIndex] = name;
            item->set_shortName(name);
            emit staffListChanged(m_staffList);
        }
        item->set_fullName(fullName);
        // Stored at once: leaving the application other than by the screen's Back keeps it.
        saveStaff(item);
    }
    _writeUserLists();
    return true;
}

// Writes one "staff/" record in the four-part form that init reads. The arg call with several
// strings replaces all places in one pass, so a "%2" inside a name is not taken for a place.
void StaffManager::saveStaff(StaffItem* staffItem)
{
    if (!staffItem)
        return;
    Utils::iniSettings->setValue(staffKey(staffItem->staffID()),
                                 QStringLiteral("%1:%2:%3:%4")
                                     .arg(staffItem->shortName(), staffItem->fullName(),
                                          staffItem->accessCode(), staffItem->jday()));
}

void StaffManager::saveAllStaff()
{
    for (int row = 0; row < m_model->count(); ++row)
        saveStaff(m_model->at(row));
}

bool StaffManager::removeStaff(int staffIndex, const QString& staffID)
{
    StaffItem* item = getStaffItem(staffIndex);
    if (!item)
        return _fail(kBadIndex);
    if (item->staffID() != staffID)
        return _fail(kBadID);
    Utils::iniSettings->remove(staffKey(staffID));
    m_staffList.removeOne(item->shortName());
    m_staffIDList.removeOne(staffID);
    // The item stays the manager's child, so it outlives its row.
    m_model->remove(staffIndex);
    // Sent after the store, lists and model have all dropped the member, so a handler sees them in
    // agreement.
    emit staffListChanged(m_staffList);
    emit staffIDListChanged(m_staffIDList);
    // Comes last because it may wait for the cloud. A failure is logged and does not undo the
    // removal.
    _deleteCode(*item);
    return true;
}

void StaffManager::_deleteCode(const StaffItem& item)
{
    if (item.accessCode().isEmpty())
        return;
    // A code from before yesterday is no longer live, and its number may be another account's.
    bool numeric = false;
    const qint64 day = item.jday().toLongLong(&numeric);
    // If today is day 100, a code of day 99 is still looked up, since one issued late yesterday
    // can be live, and a code of day 98 is left alone. A day that is no number does not stop the
    // lookup.
    if (numeric && Utils::now().date().toJulianDay() - day > 1)
        return;
    CloudComms* const cloud = cloudComms_p;
    if (!cloud) {
        _codeNotDeleted(item, CloudComms::notConnectedText());
        return;
    }
    // After its day the number may have gone to another account: only our own record goes.
    QByteArray content;
    switch (cloud->codeData(item.accessCode(), &content)) {
    case CloudComms::ObjectState::Missing:
        return;
    case CloudComms::ObjectState::Failed:
        _codeNotDeleted(item, cloud->lastMessage());
        return;
    case CloudComms::ObjectState::Found:
        break;
    }
    // removeCode runs only if the bytes in the cloud equal the record built for this member.
    if (content == _codeRecord(item) && !cloud->removeCode(item.accessCode()))
        _codeNotDeleted(item, cloud->lastMessage());
}

void StaffManager::_codeNotDeleted(const StaffItem& item, const QString& why)
{
    // The code itself would let anyone join the account while it lives: never logged.
    QString text = why;
    // Needs a non-empty code, because replacing an empty text would insert stars between all
    // characters. _deleteCode returns early for a member without a code.
    text.replace(item.accessCode(), QStringLiteral("*****"));
    qWarning().noquote() << "Access code of staff member" << item.staffID()
                         << "not deleted:" << text;
}

QString StaffManager::drawAccessCode()
{
    if (codeSource())
        return codeSource()();
    QRandomGenerator* random = QRandomGenerator::system();
    // The upper bound is exclusive, so the number runs from 1000 to 9998 and has four digits.
    // Index 2 with 4821 gives "C4821".
    return kCodeLetters.at(int(random->bounded(20))) + QString::number(random->bounded(1000, 9999));
}

void StaffManager::setCodeSource(std::function<QString()> source)
{
    codeSource() = std::move(source);
}

// Checks the drawn code against the cloud, uploads the record under it and only then stores it
// with the member. On failure the member gets the previous code back. Every failure text begins
// with kCodeFailed; the error property is not touched.
QString StaffManager::staffConnectCode(int staffI)
{
    QString code = drawAccessCode();
    StaffItem* item = getStaffItem(staffI);
    if (!item) {
        qDebug() << "staffConnectCode invalid staffIndex" << staffI;
        return kCodeFailed + kBadIndex;
    }
    CloudComms* const cloud = cloudComms_p;
    if (!cloud)
        return kCodeFailed + CloudComms::notConnectedText();
    // The screen, and with it this manager, may go while a request waits.
    const QPointer<StaffItem> alive(item);

    // A number another account still uses is drawn again: the code login lets a code in for
    // 24 hours after its upload.
    for (int draw = 1;; ++draw) {
        QDateTime modified;
        const CloudComms::ObjectState state = cloud->codeState(code, &modified);
        if (state == CloudComms::ObjectState::Failed || !alive)
            return kCodeFailed + cloud->lastMessage();
        // A code uploaded 86400 seconds ago is still live, one of 86401 seconds is free. A found
        // code without a valid time counts as live, so its record is not overwritten.
        const bool live = state == CloudComms::ObjectState::Found
            && (!modified.isValid() || modified.secsTo(Utils::now()) <= kCodeLifeSeconds);
        if (!live)
            break;
        // Reached when the tenth code is also taken: the first draw plus nine more.
        if (draw == kCodeDraws)
            return kCodeFailed + kNoFreeCode;
        code = drawAccessCode();
    }

    // Kept for the way back if the upload fails.
    const QString previousCode = item->accessCode();
    const QString previousDay = item->jday();
    item->assign_accessCode(code);
    item->assign_jday(QString::number(Utils::now().date().toJulianDay()));
    // One substitution, so that a "%1" inside the name stays as it is.
    const QString message =
        kCodeMessage.arg(code, item->shortName().toHtmlEscaped(), Utils::appname);
    // The message is complete before this call because the item may be gone when it returns.
    if (cloud->copyDataToBucket(_codeRecord(*item), code, cloud->codesBucket())) {
        if (alive)
            saveStaff(item);
        return message;
    }
    // The previous code is still the one in the bucket; a saveAllStaff during the wait may have
    // stored the new one.
    if (alive) {
        item->assign_accessCode(previousCode);
        item->assign_jday(previousDay);
        saveStaff(item);
    }
    return kCodeFailed + cloud->lastMessage();
}

// For member 7 with short name "AB" the record is "7,AB," followed by the account.
// staffConnectCode uploads these bytes and _deleteCode compares against them, so after a change of
// format codes uploaded in the old one would no longer match.
QByteArray StaffManager::_codeRecord(const StaffItem& item)
{
    const QString account = Utils::settings->value(QStringLiteral("regem_s"), QString()).toString();
    return (item.staffID() + QLatin1Char(',') + item.shortName() + QLatin1Char(',') + account)
        .toUtf8();
}

// The match is exact, case included. An unknown name gives an empty string.
QString StaffManager::idFromName(const QString& shortName) const
{
    const int at = m_staffList.indexOf(shortName);
    return at >= 0 ? m_staffIDList.value(at) : QString();
}

// The returned item still belongs to the manager; nullptr means that no row has this ID.
StaffItem* StaffManager::getStaffItemFromID(const QString& staffID) const
{
    for (int row = 0; row < m_model->count(); ++row) {
        StaffItem* item = m_model->at(row);
        if (item->staffID() == staffID)
            return item;
    }
    return nullptr;
}

// An index outside the rows, -1 included, gives nullptr, and the callers here rely on that instead
// of checking the range.
StaffItem* StaffManager::getStaffItem(int indx) const
{
    return indx >= 0 && indx < m_model->count() ? m_model->at(indx) : nullptr;
}

QQmlObjectListModelBase* StaffManager::getStaffItems() const
{
    return m_model;
}

QString StaffManager::nameFromID(const QString& staffID) const
{
    const int at = m_staffIDList.indexOf(staffID);
    return at >= 0 ? m_staffList.value(at) : QString();
}

// Full names have no list of their own, so the rows are searched. An empty result means an unknown
// member or one without a full name.
QString StaffManager::fullNameFromShortName(const QString& shortName) const
{
    for (int row = 0; row < m_model->count(); ++row) {
        const StaffItem* item = m_model->at(row);
        if (item && item->shortName() == shortName)
            return item->fullName();
    }
    return QString();
}

VLO_DEFINE_SETTER(StaffManager, assign_staffList, staffList, const QStringList&)

VLO_DEFINE_SETTER(StaffManager, assign_staffIDList, staffIDList, const QStringList&)

VLO_DEFINE_SETTER(StaffManager, set_error, error, const QString&)

VLO_DEFINE_SETTER(StaffManager, set_allTeams, allTeams, const QStringList&)
