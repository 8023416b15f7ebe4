#include "admin/businessmanager.h"

#include "admin/businessitem.h"
#include "cloud/cloudcomms.h"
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
    if (context_p)
        context_p->setContextProperty(QStringLiteral("businessItems"), m_model);
}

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
    ini->beginGroup(QStringLiteral("busNames"));
    const QStringList keys = ini->childKeys();
    for (const QString& key : keys)
        names.append(ini->QSettings::value(key).toString());
    ini->endGroup();
    return names;
}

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
            break;
        }
    }
    ini->endGroup();
    return account;
}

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
    if (name.isEmpty() && !hasKeys) {
        qCritical() << "No account data in inisettings for section" << section;
        return QString::fromLatin1(accountCodeMissingText);
    }
    return locationID;
}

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
    native->endGroup();
    accounts.erase(std::remove_if(accounts.begin(), accounts.end(),
                                  [](const QString& a) { return !cAccount.match(a).hasMatch(); }),
                   accounts.end());
    if (accounts.isEmpty())
        return;
    Utils::iniSettings->setValue(QStringLiteral("suppAccnts_sl"), accounts);
    for (const QString& account : accounts)
        selectAccount(account);

    m_suppAccnt = native->value(QStringLiteral("currSuppAccnt"), QString()).toString();
    if (m_suppAccnt.isEmpty()) {
        m_suppAccnt = accounts.first();
        emit suppAccntChanged(m_suppAccnt);
    }
    selectAccount(m_suppAccnt);
}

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
    QList<BusinessItem*> rows;
    for (const QString& key : keys) {
        const QString stored = native->QSettings::value(key).toString();
        const QStringList parts = stored.split(QLatin1Char('|'));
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
    native->setValue(QStringLiteral("bus_s"),
                     shared->QSettings::value(QStringLiteral("busNames/") + account).toString());
    makeAddressNameList();
}

void BusinessManager::setSuppAccnt(const QString& accountID)
{
    Utils::settings->setValue(QStringLiteral("currSuppAccnt"), accountID);
    selectAccount(accountID);
    makeAddressNameList();
    emit suppAccntChanged(m_suppAccnt);
}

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

void BusinessManager::fetchAccountAddresses(const QString& accountID)
{
    set_error(QString());
    static const QRegularExpression valid(QStringLiteral("^C\\d{6}$|^M\\d{7}$"));
    if (!valid.match(accountID).hasMatch()) {
        set_error(QStringLiteral("Invalid acount number: ") + accountID);
        return;
    }
    set_error(QStringLiteral("Failed to fetch address data: ") + CloudComms::notConnectedText());
}

VLO_DEFINE_SETTER(BusinessManager, set_suppAccnt, suppAccnt, const QString&)

VLO_DEFINE_SETTER(BusinessManager, set_error, error, const QString&)
