/*
 * Keeps the delivery addresses of the current supplier account in a model for QML and mirrors
 * changes into two settings stores. Utils::settings holds the records under busItems;
 * Utils::iniSettings holds the look-ups: business names, display names, location IDs and the list
 * of shown names. selectAccount() fills the model from the records, the editing methods change a
 * row and its keys, and both end in makeAddressNameList(), which writes the look-ups from the
 * model. Rows are stored under m_suppAccnt, so it must name the right account before one is saved.
 */
#include "admin/businessmanager.h"

#include "admin/businessitem.h"
#include "foundation/appsettings.h"
#include "foundation/globals.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/propertyupdate.h"

#include <QDebug>
#include <QQmlContext>
#include <QRegularExpression>

#include <algorithm>

BusinessManager::BusinessManager(QObject* parent)
    : QObject(parent), m_model(new QQmlObjectListModel<BusinessItem>(this))
{
    // Without a QML context the manager still works; only the name businessItems is missing in
    // QML.
    if (context_p)
        context_p->setContextProperty(QStringLiteral("businessItems"), m_model);
}

// The model is a child object and QObject deletes it after this body, so it can still be compared
// here.
BusinessManager::~BusinessManager()
{
    // Only clear the property while it still shows this manager's model.
    if (context_p
        && context_p->contextProperty(QStringLiteral("businessItems")).value<QObject*>() == m_model)
        context_p->setContextProperty(QStringLiteral("businessItems"), nullptr);
}

QStringList BusinessManager::busNames()
{
    QStringList names;
    appSettings* ini = Utils::iniSettings;
    if (!ini)
        return names;
    // An open group prefixes later keys on this settings object, which other methods use too. So
    // the null check comes before beginGroup(), and endGroup() must be reached on each path after
    // it.
    ini->beginGroup(QStringLiteral("busNames"));
    const QStringList keys = ini->childKeys();
    for (const QString& key : keys)
        names.append(ini->QSettings::value(key).toString());
    ini->endGroup();
    return names;
}

// Searches busNames backwards, from value to key, by exact text. If two accounts carry the same
// business name the first key wins; no match gives an empty string.
QString BusinessManager::accountIDforName(const QString& name)
{
    appSettings* ini = Utils::iniSettings;
    if (!ini)
        return QString();
    QString account;
    ini->beginGroup(QStringLiteral("busNames"));
    const QStringList keys = ini->childKeys();
    for (const QString& key : keys) {
        if (ini->QSettings::value(key).toString() == name) {
            account = key;
            // Leaves the loop and not the method, because the group must still be closed.
            break;
        }
    }
    ini->endGroup();
    return account;
}

// Takes an account number or a business name: "C123456" is used as it is, "Cottons" goes through
// accountIDforName(). The answer holds display names in row order, as makeAddressNameList() wrote
// them.
QStringList BusinessManager::deliveryNames(const QString& name) const
{
    // Only the account form counts as a number: a business called "Cottons" is a name.
    static const QRegularExpression cAccount(QStringLiteral("^C\\d{6}$"));
    const QString account = cAccount.match(name).hasMatch() ? name : accountIDforName(name);
    appSettings* ini = Utils::iniSettings;
    if (!ini)
        return QStringList{QString()};
    // A missing key reads as one empty text, which the completion screen shows as no choice.
    return ini->QSettings::value(QStringLiteral("buslist/") + account, QString()).toStringList();
}

// With the keys Depot = L1 and Yard = L2 in the section, an empty name becomes "Depot" and gives
// L1, "Yard" gives L2 and "Shop" gives an empty string. The keys are delivery names, so a display
// name has to go through getOriginalLocationName() first.
QString BusinessManager::locationIDForLocationName(const QString& section, QString& name)
{
    appSettings* ini = Utils::iniSettings;
    QString locationID;
    bool hasKeys = false;
    // An empty group name would open the root of the store and answer with any setting.
    if (ini && !section.isEmpty()) {
        ini->beginGroup(section);
        // All keys: a delivery name holding '/' is stored as a nested key.
        const QStringList keys = ini->allKeys();
        hasKeys = !keys.isEmpty();
        if (name.isEmpty() && hasKeys)
            name = keys.first();
        if (!name.isEmpty() && keys.contains(name))
            locationID = ini->QSettings::value(name).toString();
        ini->endGroup();
    }
    // A given name without any keys does not come here; it gets the empty string below.
    if (name.isEmpty() && !hasKeys) {
        qCritical() << "No account data in inisettings for section" << section;
        return QString::fromLatin1(accountCodeMissingText);
    }
    return locationID;
}

// Turns a display name back into the delivery name by searching the values of the account's _m
// group. A name without an entry is returned unchanged, which fits addresses never renamed, since
// those are shown under their delivery name. If two addresses share a display name, the first key
// wins.
QString BusinessManager::getOriginalLocationName(const QString& account, const QString& name)
{
    appSettings* ini = Utils::iniSettings;
    if (!ini)
        return name;
    QString original = name;
    ini->beginGroup(account + QStringLiteral("_m"));
    const QStringList keys = ini->allKeys();
    for (const QString& key : keys) {
        if (ini->QSettings::value(key).toString() == name) {
            original = key;
            break;
        }
    }
    ini->endGroup();
    return original;
}

// Each account is selected once so that its shared look-ups are written, and the current one is
// selected last so that the model ends up with its rows. Nothing is touched while the controller
// setting is off.
void BusinessManager::initController()
{
    appSettings* native = Utils::settings;
    if (!native->value(QStringLiteral("controller"), false).toBool())
        return;
    m_model->clear();
    m_delAddressList.clear();

    static const QRegularExpression cAccount(QStringLiteral("^C\\d{6}$"));
    native->beginGroup(QStringLiteral("busItems"));
    QStringList accounts = native->childGroups();
    // Closed before selectAccount() runs, which opens its own group from the root of the same
    // object.
    native->endGroup();
    accounts.erase(std::remove_if(accounts.begin(), accounts.end(),
                                  [](const QString& a) { return !cAccount.match(a).hasMatch(); }),
                   accounts.end());
    if (accounts.isEmpty())
        return;
    Utils::iniSettings->setValue(QStringLiteral("suppAccnts_sl"), accounts);
    for (const QString& account : accounts)
        selectAccount(account);

    // The loop left m_suppAccnt at its last account, so the stored choice is read here; with none
    // stored, the first account is taken and announced.
    m_suppAccnt = native->value(QStringLiteral("currSuppAccnt"), QString()).toString();
    if (m_suppAccnt.isEmpty()) {
        m_suppAccnt = accounts.first();
        emit suppAccntChanged(m_suppAccnt);
    }
    selectAccount(m_suppAccnt);
}

// Reloads the model for one account. It emits no suppAccntChanged, so callers that need the signal
// send it themselves.
void BusinessManager::selectAccount(const QString& account)
{
    m_suppAccnt = account;
    m_model->clear();
    // The replaced rows are ours; free them rather than keeping them until the manager goes.
    // Deferred: a delegate of a removed row may still read it in this turn.
    const QList<BusinessItem*> old =
        findChildren<BusinessItem*>(QString(), Qt::FindDirectChildrenOnly);
    for (BusinessItem* item : old)
        item->deleteLater();

    appSettings* native = Utils::settings;
    appSettings* shared = Utils::iniSettings;
    native->beginGroup(QStringLiteral("busItems/") + account);
    const QStringList keys = native->childKeys();
    // Rows are gathered first and appended after endGroup(), so that code reacting to the model's
    // signals does not meet an open group.
    QList<BusinessItem*> rows;
    for (const QString& key : keys) {
        const QString stored = native->QSettings::value(key).toString();
        const QStringList parts = stored.split(QLatin1Char('|'));
        // "Depot|Shop|1 High St|AB1 2CD|GB|L1" gives the delivery name Depot and the location ID
        // L1. A record with fewer parts is logged and skipped but stays in the store; parts after
        // the sixth are ignored.
        if (parts.size() < 6) {
            qCritical() << "fault in business entries" << key << "parts= " << parts.size();
            qCritical() << stored;
            continue;
        }
        auto* item =
            new BusinessItem(key, parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], this);
        rows.append(item);
    }
    native->endGroup();
    for (BusinessItem* item : rows) {
        item->set_manDeliveryName(
            shared
                ->QSettings::value(account + QStringLiteral("_m/") + item->deliveryName(),
                                   item->deliveryName())
                .toString());
        m_model->append(item);
    }
    // Written after endGroup(), or the key would land inside the account's busItems group.
    native->setValue(QStringLiteral("bus_s"),
                     shared->QSettings::value(QStringLiteral("busNames/") + account).toString());
    makeAddressNameList();
}

// Saves the choice for the next initController() and emits the signal even when the account is the
// same as before.
void BusinessManager::setSuppAccnt(const QString& accountID)
{
    Utils::settings->setValue(QStringLiteral("currSuppAccnt"), accountID);
    selectAccount(accountID);
    makeAddressNameList();
    emit suppAccntChanged(m_suppAccnt);
}

// For a row Depot shown as "Main Depot" with location L1 this writes C123456/Depot = L1 and puts
// "Main Depot" into buslist/C123456. Call it after a change to the rows, their names or their
// location IDs, or the look-ups lag behind the model. Location keys of rows that are gone are not
// removed here.
void BusinessManager::makeAddressNameList()
{
    m_delAddressList.clear();
    appSettings* shared = Utils::iniSettings;
    for (int row = 0; row < m_model->count(); ++row) {
        const BusinessItem* item = m_model->at(row);
        m_delAddressList.append(item->manDeliveryName());
        shared->setValue(QStringLiteral("%1/%2").arg(m_suppAccnt, item->deliveryName()),
                         item->locationID());
    }
    shared->setArray(QStringLiteral("buslist/") + m_suppAccnt, m_delAddressList);
    emit delAddressListChanged(m_delAddressList);
}

QQmlObjectListModelBase* BusinessManager::getBusinessItems() const
{
    return m_model;
}

namespace {
const QLatin1String invalidEditIndexText("Internal error: invalid businessIndex");

// Takes its text by value because remove() changes the string in place.
QString withoutBars(QString text)
{
    return text.remove(QLatin1Char('|'));
}
}

// All checks come before the first change, so a refused call leaves model and stores as they were.
// An empty name or a bad index sets error; an empty delivery name or a duplicate location ID is
// only logged.
bool BusinessManager::updateBusiness(int businessIndex, const QString& deliveryName,
                                     const QString& name, const QString& address,
                                     const QString& postcode, const QString& countryID,
                                     const QString& locationID, bool isPrimary)
{
    // No '|' in any field, so a stored record always splits into its six parts again.
    const QString cleanName = withoutBars(name.simplified());
    // Trimmed once more because taking out bars can leave blanks: "| |" passes simplified()
    // unchanged and then becomes a single space.
    if (cleanName.trimmed().isEmpty()) {
        set_error(QStringLiteral("The delivery name must not be empty"));
        return false;
    }
    const QString cleanDelivery = withoutBars(deliveryName);
    // The delivery name is the key of the shared look-ups; an empty one would land outside the
    // account's group.
    if (cleanDelivery.trimmed().isEmpty()) {
        qWarning() << "Empty delivery name in data";
        return false;
    }
    const QString cleanLocation = withoutBars(locationID);
    for (int row = 0; row < m_model->count(); ++row) {
        // The edited row is left out, so it may keep its own location ID; index -1 leaves out
        // none. Case is ignored: "L1" is refused while another row has "l1".
        if (row != businessIndex
            && m_model->at(row)->locationID().compare(cleanLocation, Qt::CaseInsensitive) == 0) {
            qDebug() << "Duplicate locationID in data:" << cleanLocation;
            return false;
        }
    }
    const QString cleanAddress = withoutBars(address);
    const QString cleanPostcode = withoutBars(postcode);
    const QString cleanCountry = withoutBars(countryID);

    BusinessItem* item = nullptr;
    if (businessIndex == -1) {
        item = new BusinessItem(QString::number(m_model->count()), cleanDelivery, cleanName,
                                cleanAddress, cleanPostcode, cleanCountry.trimmed(), cleanLocation,
                                this);
        // The flag only places the row in the model; it is not part of the stored record.
        if (isPrimary)
            m_model->insert(0, item);
        else
            m_model->append(item);
    } else {
        item = m_model->at(businessIndex);
        if (!item) {
            set_error(invalidEditIndexText);
            return false;
        }
        item->assign_deliveryName(cleanDelivery);
        item->assign_name(cleanName);
        item->assign_address(cleanAddress);
        item->assign_postcode(cleanPostcode);
        item->assign_countryID(cleanCountry);
        item->assign_locationID(cleanLocation);
    }
    saveBusiness(item);
    // Looked up after an edit too, since a new delivery name means another key: changing Depot to
    // Yard reads C123456_m/Yard and shows "Yard" if that is missing.
    item->set_manDeliveryName(
        Utils::iniSettings
            ->QSettings::value(QStringLiteral("%1_m/%2").arg(m_suppAccnt, item->deliveryName()),
                               item->deliveryName())
            .toString());
    makeAddressNameList();
    return true;
}

// Overwrites the record with the same account and ID, so m_suppAccnt must be the account the item
// belongs to.
void BusinessManager::saveBusiness(BusinessItem* item)
{
    if (!item)
        return;
    Utils::settings->setValue(QStringLiteral("busItems/%1/%2").arg(m_suppAccnt, item->ID()),
                              item->record());
}

// Changes only the display name; the delivery name stays, as it is the key for both display name
// and location ID. Blanks are collapsed first, so "  Main   Depot " is stored as "Main Depot".
bool BusinessManager::updateDeliveryName(int businessIndex, const QString& manDeliveryName)
{
    const QString name = manDeliveryName.simplified();
    if (name.isEmpty()) {
        set_error(QStringLiteral("You must enter a valid delivery address name"));
        return false;
    }
    // Never fall back to another row: that would rename the wrong address.
    BusinessItem* item = m_model->at(businessIndex);
    if (!item) {
        set_error(invalidEditIndexText);
        return false;
    }
    item->set_manDeliveryName(name);
    Utils::iniSettings->setValue(QStringLiteral("%1_m/%2").arg(m_suppAccnt, item->deliveryName()),
                                 name);
    makeAddressNameList();
    return true;
}

// The stored keys are built from the item's ID and delivery name, so they are removed before the
// item is released.
bool BusinessManager::remove(int index)
{
    BusinessItem* item = m_model->at(index);
    if (!item) {
        set_error(QStringLiteral("Internal error: invalid business Index"));
        return false;
    }
    Utils::settings->remove(QStringLiteral("busItems/%1/%2").arg(m_suppAccnt, item->ID()));
    // An empty delivery name would make this the whole group of display names.
    if (!item->deliveryName().isEmpty())
        Utils::iniSettings->remove(
            QStringLiteral("%1_m/%2").arg(m_suppAccnt, item->deliveryName()));
    // The location key stays, so orders made for this address still export.
    m_model->remove(index);
    // Deferred, as in selectAccount(), because a delegate may still read the row.
    item->deleteLater();
    makeAddressNameList();
    return true;
}

BusinessItem* BusinessManager::getBusinessItem(int indx) const
{
    return m_model->at(indx);
}

// An unknown ID answers with the first row. A caller that must notice a missing ID should use
// getIndexFromID(), which gives -1.
BusinessItem* BusinessManager::getBusinessFromID(const QString& ID) const
{
    const int row = getIndexFromID(ID);
    return m_model->at(row >= 0 ? row : 0);
}

int BusinessManager::getIndexFromID(const QString& ID) const
{
    for (int row = 0; row < m_model->count(); ++row) {
        if (m_model->at(row)->ID() == ID)
            return row;
    }
    return -1;
}

QString BusinessManager::getIDFromIndex(int index) const
{
    const BusinessItem* item = m_model->at(index);
    return item ? item->ID() : QString();
}

VLO_DEFINE_SETTER(BusinessManager, set_suppAccnt, suppAccnt, const QString&)

VLO_DEFINE_SETTER(BusinessManager, set_error, error, const QString&)
