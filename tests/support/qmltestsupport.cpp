/*
 * Gathers the log messages and QML engine warnings a test did not expect, and fails a Quick Test
 * run over those nobody took. Messages reach addWarning by two routes, the Qt message handler and
 * the engine's warnings signal, and are dropped there when an allowed text matches. The lists are
 * process-wide, while each test engine owns a WarningWatch whose destructor moves the leftovers to
 * g_untaken; runQuickTests reads that tally once the last engine is gone. The published models
 * take a separate path: they are created on a private engine and their context properties are then
 * set on each test context by name.
 */
#include "tests/support/qmltestsupport.h"

#include "order/savedorders.h"
#include "order/veskorder.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlError>
#include <QtQuickTest>

#include <algorithm>
#include <cstdio>

namespace {
QStringList g_warnings;
QStringList g_allowed;
// Left when a test file's engine went: messages no check took, files that never armed.
QStringList g_untaken;
int g_unarmed = 0;
// The text kept last, so the second report of one warning is dropped. A message that kept() turns
// down clears it, and the same text arriving after that is recorded again.
QString g_last;
QtMessageHandler g_previous = nullptr;
QmlTestSupport::WarningScope g_scope = QmlTestSupport::WarningScope::All;
std::function<void(const QString&, const QMessageLogContext&)> g_fail;

bool isAllowed(const QString& text)
{
    for (const QString& allowed : qAsConst(g_allowed)) {
        if (text.contains(allowed))
            return true;
    }
    return false;
}

void addWarning(const QString& text, const QMessageLogContext& ctx)
{
    if (isAllowed(text))
        return;
    // The engine reports a warning to its own listeners and then logs it: keep it once.
    if (text == g_last)
        return;
    g_last = text;
    g_warnings.append(text);
    if (g_fail)
        g_fail(text, ctx);
}

bool endsWithScript(const char* file)
{
    // Qt leaves the file null when a message carries no source context.
    const QLatin1String name(file ? file : "");
    return name.endsWith(QLatin1String(".qml")) || name.endsWith(QLatin1String(".js"));
}

bool fromQml(const QMessageLogContext& ctx, const QString& msg)
{
    const QLatin1String category(ctx.category ? ctx.category : "");
    if (category == QLatin1String("qml") || category == QLatin1String("js"))
        return true;
    if (endsWithScript(ctx.file))
        return true;
    // Catches messages without a script in their context whose text starts with the script's
    // address, as in "qrc:/main.qml:12: ...".
    return msg.startsWith(QLatin1String("qrc:/")) || msg.startsWith(QLatin1String("file:///"));
}

bool kept(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    // Info is named beside debug because QtMsgType is not ordered by severity: QtInfoMsg has a
    // higher value than QtFatalMsg.
    if (type == QtDebugMsg || type == QtInfoMsg)
        return false;
    if (g_scope == QmlTestSupport::WarningScope::Qml)
        return fromQml(ctx, msg);
    return true;
}

void warningHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    // Passed on before the filter, so the log stays complete whatever the scope and the allowed
    // texts are.
    if (g_previous)
        g_previous(type, ctx, msg);
    if (kept(type, ctx, msg))
        addWarning(msg, ctx);
    else
        g_last.clear();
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
    // When armed twice in a row the previous handler is warningHandler itself; storing it would
    // make the handler call itself without end.
    if (previous != warningHandler)
        g_previous = previous;
}

bool allowWarning(const QString& text)
{
    if (text.isEmpty()) {
        qCritical("warning watch: an empty allowed text would match every message; refused");
        return false;
    }
    g_allowed.append(text);
    return true;
}

void clearAllowedWarnings()
{
    g_allowed.clear();
}

void onUnexpectedWarning(std::function<void(const QString&, const QMessageLogContext&)> fail)
{
    g_fail = std::move(fail);
}

void watchEngineWarnings(QQmlEngine* engine)
{
    QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError>& errors) {
        // The signal brings no log context, so g_fail gets an empty one. The scope is not asked
        // either, as these errors come from the QML engine and belong to both scopes.
        const QMessageLogContext none;
        for (const QQmlError& error : errors)
            addWarning(error.toString(), none);
    });
}

QStringList takeWarnings()
{
    QStringList taken;
    taken.swap(g_warnings);
    return taken;
}

WarningWatch::WarningWatch(WarningScope scope, QObject* parent) : QObject(parent), m_scope(scope)
{
    clearAllowedWarnings();
}

WarningWatch::~WarningWatch()
{
    // Runs when the engine deletes its children, which ends the test file: this is the last point
    // where its leftovers can be put on the tally.
    if (!m_armed)
        ++g_unarmed;
    g_untaken += takeWarnings();
    clearAllowedWarnings();
}

// Replaces the allowed texts but keeps what was already recorded, so messages from loading the
// file still turn up in the first take.
void WarningWatch::arm(const QStringList& allowed)
{
    clearAllowedWarnings();
    for (const QString& text : allowed)
        allowWarning(text);
    watchWarnings(m_scope);
    m_armed = true;
}

QStringList WarningWatch::take()
{
    return takeWarnings();
}

void publishWatch(QQmlEngine* engine, WarningScope scope)
{
    // The engine is the parent and so owns the watch; its end triggers the tally in the
    // destructor.
    auto* watch = new WarningWatch(scope, engine);
    engine->rootContext()->setContextProperty(QStringLiteral("warningWatch"), watch);
    watchEngineWarnings(engine);
    // Messages while the file loads, before the test library takes over the log.
    watchWarnings(scope);
}

int runQuickTests(int argc, char** argv, const char* name, const char* sourceDir, QObject* setup)
{
    int result = quick_test_main_with_setup(argc, argv, name, sourceDir, setup);
    g_untaken += takeWarnings();
    if (g_unarmed > 0) {
        std::printf("FAIL!  : %d test file(s) never armed the warning watch\n", g_unarmed);
        // A failure count from Quick Test is not lowered: 3 stays 3, while 0 becomes 1.
        result = std::max(result, 1);
    }
    for (const QString& text : qAsConst(g_untaken))
        std::printf("FAIL!  : unexpected message after the last check: %s\n", qPrintable(text));
    if (!g_untaken.isEmpty())
        result = std::max(result, 1);
    std::fflush(stdout);
    return result;
}

PublishedModels::PublishedModels(VeskOrder* order, SavedOrders* saved)
    : m_engine(std::make_unique<QQmlApplicationEngine>())
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (saved)
        saved->createModels(*m_engine, app);
    order->createModels(*m_engine, app);
}

// Defined here because the header only declares QQmlApplicationEngine, and unique_ptr needs the
// full type to delete it.
PublishedModels::~PublishedModels() = default;

void PublishedModels::publishTo(QQmlContext* context) const
{
    const QQmlContext* from = m_engine->rootContext();
    for (const char* name : kPublished) {
        const QString key = QString::fromLatin1(name);
        const QVariant value = from->contextProperty(key);
        // A name nobody published gives an invalid value; skipping it leaves what the context
        // already holds under that name.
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
