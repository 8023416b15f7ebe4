/*
 * Publishes three lists of links to QML and fills them from connections.ini. createModels has to
 * run first, because getItems returns at once while a model pointer is null. getItems passes each
 * model to populateModel together with the INI group that feeds it. Within a group, a key is the
 * text on display and its value is the link. A repeated getItems starts each list afresh.
 */
#include "admin/connecteditems.h"

#include "admin/connecteditem.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QSettings>
#include <QStringList>
#include <QVariant>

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

void ConnectedItems::getItems()
{
    if (!m_literature || !m_videos || !m_tutorials)
        return;
    QSettings settings(Utils::cfgFolder + QStringLiteral("/connections.ini"), QSettings::IniFormat);
    populateModel(m_literature, settings, QStringLiteral("literature"));
    populateModel(m_videos, settings, QStringLiteral("videos"));
    populateModel(m_tutorials, settings, QStringLiteral("tutorials"));
}

void ConnectedItems::populateModel(QQmlObjectListModel<ConnectedItem>* model, QSettings& settings,
                                   const QString& group)
{
    settings.beginGroup(group);
    model->clear();
    // allKeys also returns keys of nested groups, as "sub/key", and such a path then becomes the
    // display text.
    QStringList keys = settings.allKeys();
    keys.sort();
    Utils::orderList(keys, {QStringLiteral("Vesk in 2 mins")});
    for (const QString& key : keys) {
        // An unquoted value with a comma reads as a list; the link is the whole text.
        const QVariant value = settings.value(key);
        // For example, the value a,b arrives as the two strings "a" and "b" and becomes "a,b"
        // again.
        const QString link = value.type() == QVariant::StringList
            ? value.toStringList().join(QLatin1Char(','))
            : value.toString();
        // Parented to this object, not the model, so clearing a list keeps the items.
        model->append(new ConnectedItem(key, link, this));
    }
    // Groups nest and the three calls share one QSettings object: left open, "literature" would
    // make the next call read "literature/videos".
    settings.endGroup();
}

bool compareItems(const QString& lhs, const QString& rhs)
{
    if (lhs.startsWith(QLatin1String("Vesk")))
        return true;
    return lhs < rhs;
}
