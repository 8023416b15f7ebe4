#include "tests/support/qmltestsupport.h"

#include "order/savedorders.h"
#include "order/veskorder.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlError>

namespace {
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;
QmlTestSupport::WarningScope g_scope = QmlTestSupport::WarningScope::All;

void addWarning(const QString& text)
{
    if (g_scope == QmlTestSupport::WarningScope::Qml && !g_warnings.isEmpty()
        && g_warnings.last() == text)
        return;
    g_warnings.append(text);
}

bool fromQml(const QMessageLogContext& ctx, const QString& msg)
{
    if (ctx.file && QString::fromUtf8(ctx.file).endsWith(QLatin1String(".qml")))
        return true;
    return msg.startsWith(QLatin1String("qrc:/")) || msg.startsWith(QLatin1String("file:///"));
}

bool kept(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    if (g_scope == QmlTestSupport::WarningScope::Qml)
        return type == QtWarningMsg && fromQml(ctx, msg);
    return type != QtDebugMsg && type != QtInfoMsg;
}

void warningHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    if (kept(type, ctx, msg))
        addWarning(msg);
    if (g_previous)
        g_previous(type, ctx, msg);
}

// What the order and the saved-order lists publish for the screens.
const char* const kPublished[] = {"savedOrders",
                                  "usersCBModel",
                                  "receivedOrdersProxyModel",
                                  "inProgressOrdersProxyModel",
                                  "toPostOrdersModel",
                                  "toPostOrdersProxyModel",
                                  "postedOrdersModel",
                                  "postedOrdersProxyModel",
                                  "backupOrdersModel",
                                  "backupOrdersProxyModel",
                                  "receivedOrdersModel",
                                  "inProgressOrdersModel",
                                  "orderItemsModel",
                                  "orderItemsProxyModel",
                                  "roomItemsModel",
                                  "roomsModel",
                                  "roomNamesCBModel",
                                  "controlsCBModel",
                                  "fixtypeCBModel",
                                  "measureTypeCBModel",
                                  "productCBModel",
                                  "supplierCBModel",
                                  "rangeCBModel",
                                  "colourCBModel",
                                  "bandCBModel"};
}

namespace QmlTestSupport {

void watchWarnings(WarningScope scope)
{
    g_scope = scope;
    const QtMessageHandler previous = qInstallMessageHandler(warningHandler);
    if (previous != warningHandler)
        g_previous = previous;
}

void watchEngineWarnings(QQmlEngine* engine)
{
    QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError>& errors) {
        for (const QQmlError& error : errors)
            addWarning(error.toString());
    });
}

QStringList takeWarnings()
{
    QStringList taken;
    taken.swap(g_warnings);
    return taken;
}

PublishedModels::PublishedModels(VeskOrder* order, SavedOrders* saved)
    : m_engine(std::make_unique<QQmlApplicationEngine>())
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (saved)
        saved->createModels(*m_engine, app);
    order->createModels(*m_engine, app);
}

PublishedModels::~PublishedModels() = default;

void PublishedModels::publishTo(QQmlContext* context) const
{
    const QQmlContext* from = m_engine->rootContext();
    for (const char* name : kPublished) {
        const QString key = QString::fromLatin1(name);
        const QVariant value = from->contextProperty(key);
        if (value.isValid())
            context->setContextProperty(key, value);
    }
}

void PublishedModels::publishTo(QQmlContext* context, const ContextObjects& objects) const
{
    publishTo(context);
    publishContextProperties(context, objects);
}

}
