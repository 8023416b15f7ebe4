#include "tests/qml/capturesetup.h"

#include "foundation/utils.h"
#include "tests/support/testsupport.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace {
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

void warningHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    if (g_previous)
        g_previous(type, ctx, msg);
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings.append(msg);
}
}

QStringList WarningLog::take()
{
    QStringList taken;
    taken.swap(g_warnings);
    return taken;
}

void CaptureSetup::applicationAvailable()
{
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(fonts);
    TestSupport::initApplicationFolders();
    g_previous = qInstallMessageHandler(warningHandler);
}

void CaptureSetup::qmlEngineAvailable(QQmlEngine* engine)
{
    engine->rootContext()->setContextProperty(QStringLiteral("testLog"), &m_log);
}
