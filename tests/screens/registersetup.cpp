/*
 * Lets the registration screen run in QML tests without a network. A test scripts answers by
 * operation name, drives the screen, and then compares the call texts it gets from takeCalls().
 * RegisterSetup prepares the process once in applicationAvailable() and publishes the same objects
 * to each engine in qmlEngineAvailable(). The recorder is therefore shared between engines, and
 * its calls and answers last until they are taken or reset.
 */
#include "tests/screens/registersetup.h"

#include "app/startup.h"
#include "foundation/appsettings.h"
#include "foundation/globals.h"
#include "foundation/platform.h"
#include "foundation/utils.h"
#include "tests/support/qmltestsupport.h"
#include "tests/support/testsupport.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

namespace {
QString flag(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}
}

// The call is recorded before the signal, so a handler can already see it, and the answer is
// looked up after the signal, so a directly connected handler can still script it. An operation
// without a script answers with an empty string.
QString RecordingRegisterCloud::_answer(const QString& operation, const QString& call)
{
    m_calls.append(call);
    emit calling(operation);
    return m_answers.value(operation).toString();
}

QString RecordingRegisterCloud::registerAtVLO(const QString& email, const QString& customerNum,
                                              const QString& passwd, bool loginCurrent,
                                              bool veskUser)
{
    // Passing all five strings to one arg() call replaces the markers in a single pass, so a "%1"
    // inside a password is recorded unchanged.
    const QString call = QStringLiteral("registerAtVLO(%1,%2,%3,%4,%5)")
                             .arg(email, customerNum, passwd, flag(loginCurrent), flag(veskUser));
    // A login has its own script name, although it is recorded as registerAtVLO: with loginCurrent
    // true, the answer comes from script("login", ...).
    return _answer(loginCurrent ? QStringLiteral("login") : QStringLiteral("registerAtVLO"), call);
}

QString RecordingRegisterCloud::confirmedBusiness(const QString& email, const QString& customerNum,
                                                  const QString& passwd)
{
    return _answer(QStringLiteral("confirmedBusiness"),
                   QStringLiteral("confirmedBusiness(%1,%2,%3)").arg(email, customerNum, passwd));
}

QString RecordingRegisterCloud::registerStaff(const QString& code)
{
    return _answer(QStringLiteral("registerStaff"), QStringLiteral("registerStaff(%1)").arg(code));
}

QString RecordingRegisterCloud::forgotPassword(const QString& email)
{
    return _answer(QStringLiteral("forgotPassword"),
                   QStringLiteral("forgotPassword(%1)").arg(email));
}

// Recorded only: it emits no calling signal and looks up no answer.
void RecordingRegisterCloud::unregister(bool quit)
{
    m_calls.append(QStringLiteral("unregister(%1)").arg(flag(quit)));
}

void RecordingRegisterCloud::script(const QString& operation, const QString& answer)
{
    m_answers.insert(operation, answer);
}

QStringList RecordingRegisterCloud::takeCalls()
{
    // The swap hands the list over and empties it in one step, so a second call returns only what
    // was recorded since.
    QStringList calls;
    calls.swap(m_calls);
    return calls;
}

void RecordingRegisterCloud::reset()
{
    m_calls.clear();
    m_answers.clear();
}

void RecordingRegisterCloud::clearStores()
{
    Utils::settings->clear();
    Utils::iniSettings->clear();
}

RegisterSetup::RegisterSetup() = default;
// Defined here because the unique_ptr needs the complete Platform type to delete it; the header
// only declares the class.
RegisterSetup::~RegisterSetup() = default;

void RegisterSetup::applicationAvailable()
{
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(fonts);
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    TestSupport::initApplicationFolders();
    registerQmlTypes();
    m_platform = std::make_unique<Platform>();
}

void RegisterSetup::qmlEngineAvailable(QQmlEngine* engine)
{
    QQmlContext* ctx = engine->rootContext();
    context_p = ctx;
    ctx->setContextProperty(QStringLiteral("platform"), m_platform.get());
    // Both names lead to one object, so calls through either land in the same list in the order
    // they were made.
    ctx->setContextProperty(QStringLiteral("veskData"), &m_cloud);
    ctx->setContextProperty(QStringLiteral("cloudComms"), &m_cloud);
    ctx->setContextProperty(QStringLiteral("localSettings"), Utils::settings);
    ctx->setContextProperty(QStringLiteral("staticSettings"), Utils::settings);
    ctx->setContextProperty(QStringLiteral("iniSettings"), Utils::iniSettings);
    QmlTestSupport::publishWatch(engine, QmlTestSupport::WarningScope::Qml);
}
