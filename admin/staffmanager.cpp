#include "admin/staffmanager.h"

#include "admin/staffitem.h"
#include "foundation/appsettings.h"
#include "foundation/globals.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"

#include <QQmlContext>

StaffManager::StaffManager(QObject* parent)
    : QObject(parent), m_model(new QQmlObjectListModel<StaffItem>(this))
{
    if (context_p)
        context_p->setContextProperty(QStringLiteral("staffItems"), m_model);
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

QString StaffManager::fullNameFromShortName(const QString& shortName) const
{
    Q_UNUSED(shortName)
    return QString();
}
