#include "admin/staffmanager.h"

#include "admin/staffitem.h"
#include "foundation/appsettings.h"
#include "foundation/globals.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/propertyupdate.h"

#include <QDebug>
#include <QMap>
#include <QQmlContext>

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
    ini->sync();
    ini->beginGroup(QStringLiteral("staff"));
    // Numeric key order; of two keys with one value the later listed wins.
    QMap<int, QString> byID;
    const QStringList keys = ini->childKeys();
    for (const QString& key : keys)
        byID.insert(key.toInt(), key);
    QStringList ids, names;
    for (const QString& key : qAsConst(byID)) {
        const QStringList parts = ini->QSettings::value(key).toString().split(QLatin1Char(':'));
        if (parts.size() != 4) {
            qCritical() << "fault in staff entries";
            continue;
        }
        m_model->append(new StaffItem(key, parts[0], parts[1], parts[2], parts[3], this));
        ids.append(key);
        names.append(parts[0]);
    }
    ini->endGroup();
    assign_staffIDList(ids);
    assign_staffList(names);
}

StaffManager::~StaffManager()
{
    if (context_p
        && context_p->contextProperty(QStringLiteral("staffItems")).value<QObject*>() == m_model)
        context_p->setContextProperty(QStringLiteral("staffItems"), nullptr);
}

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
