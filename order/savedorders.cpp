#include "order/savedorders.h"

#include "admin/staffmanager.h"
#include "foundation/appsettings.h"
#include "foundation/comboboxmodel.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/savdordersortfilterproxymodel.h"
#include "order/saveditem.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>

SavedOrders::SavedOrders(QObject* parent) : QObject(parent), m_usersCBModel(new ComboBoxModel(this))
{
}

void SavedOrders::createModels(QQmlApplicationEngine& engine, QGuiApplication* app)
{
    m_descending = !Utils::settings->value(QStringLiteral("srtOrder_b"), true).toBool();
    for (List* l : {&m_received, &m_inProgress, &m_toPost, &m_posted, &m_backup}) {
        l->model = new QQmlObjectListModel<SavedItem>(app, "sortDate");
        l->proxy = new SavdOrderSortFilterProxyModel(this);
        l->proxy->setSourceModel(l->model);
    }
    QQmlContext* ctx = engine.rootContext();
    ctx->setContextProperty(QStringLiteral("savedOrders"), this);
    ctx->setContextProperty(QStringLiteral("usersCBModel"), m_usersCBModel);
    ctx->setContextProperty(QStringLiteral("receivedOrdersProxyModel"), m_received.proxy);
    ctx->setContextProperty(QStringLiteral("inProgressOrdersProxyModel"), m_inProgress.proxy);
    ctx->setContextProperty(QStringLiteral("toPostOrdersModel"), m_toPost.model);
    ctx->setContextProperty(QStringLiteral("toPostOrdersProxyModel"), m_toPost.proxy);
    ctx->setContextProperty(QStringLiteral("postedOrdersModel"), m_posted.model);
    ctx->setContextProperty(QStringLiteral("postedOrdersProxyModel"), m_posted.proxy);
    ctx->setContextProperty(QStringLiteral("backupOrdersModel"), m_backup.model);
    ctx->setContextProperty(QStringLiteral("backupOrdersProxyModel"), m_backup.proxy);
    setUserList();
}

void SavedOrders::setUserList()
{
    StaffManager::setUserNames();
}
