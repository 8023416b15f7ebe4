#include "admin/connecteditems.h"

#include "admin/connecteditem.h"
#include "foundation/qqmlobjectlistmodel.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>

void ConnectedItems::createModels(QQmlApplicationEngine& engine, QGuiApplication* app)
{
    m_literature = new QQmlObjectListModel<ConnectedItem>(app);
    m_videos = new QQmlObjectListModel<ConnectedItem>(app);
    m_tutorials = new QQmlObjectListModel<ConnectedItem>(app);
    QQmlContext* ctx = engine.rootContext();
    ctx->setContextProperty(QStringLiteral("connectedItems"), this);
    ctx->setContextProperty(QStringLiteral("literatureModel"), m_literature);
    ctx->setContextProperty(QStringLiteral("videosModel"), m_videos);
    ctx->setContextProperty(QStringLiteral("tutorialsModel"), m_tutorials);
}

void ConnectedItems::getItems() {}
