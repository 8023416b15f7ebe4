#include "admin/businessmanager.h"

#include "admin/businessitem.h"
#include "cloud/cloudcomms.h"
#include "foundation/appsettings.h"
#include "foundation/globals.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"

#include <QQmlContext>
#include <QRegularExpression>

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

void BusinessManager::initController() {}

void BusinessManager::setSuppAccnt(const QString& accountID)
{
    Q_UNUSED(accountID)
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

bool BusinessManager::set_suppAccnt(const QString& suppAccnt)
{
    if (m_suppAccnt == suppAccnt)
        return false;
    m_suppAccnt = suppAccnt;
    emit suppAccntChanged(m_suppAccnt);
    return true;
}

bool BusinessManager::set_error(const QString& error)
{
    if (m_error == error)
        return false;
    m_error = error;
    emit errorChanged(m_error);
    return true;
}
