/*
 * Connects the staff screen's QML tests to the real staff manager, with the cloud side played by a
 * local CodePeer. QML reaches the staff records, the code draw and the peer through one
 * StaffTestTools object shared by all engines. The peer is prepared once before any engine exists,
 * and cleanupTestCase() releases it together with the global hooks that were set.
 */
#include "tests/screens/staffsetup.h"

#include "admin/staffmanager.h"
#include "app/startup.h"
#include "cloud/cloudcomms.h"
#include "foundation/appsettings.h"
#include "foundation/globals.h"
#include "foundation/platform.h"
#include "foundation/utils.h"
#include "tests/admin/codepeer.h"
#include "tests/admin/stafffixture.h"
#include "tests/support/qmltestsupport.h"
#include "tests/support/testsupport.h"

#include <QDate>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

StaffTestTools::StaffTestTools() = default;
StaffTestTools::~StaffTestTools() = default;

void StaffTestTools::seed(const QVariantMap& records)
{
    QMap<QString, QString> r;
    for (auto it = records.cbegin(); it != records.cend(); ++it)
        r.insert(it.key(), it.value().toString());
    seedStaff(r);
}

QString StaffTestTools::stored(const QString& staffID) const
{
    return storedStaff(staffID);
}

void StaffTestTools::setDraws(const QStringList& codes)
{
    if (codes.isEmpty()) {
        StaffManager::setCodeSource({});
        return;
    }
    // The list is shared, so copies of the function draw from one queue. Codes {"A1", "B2"} give
    // A1, then B2, then empty strings until setDraws() is called again.
    auto next = std::make_shared<QStringList>(codes);
    StaffManager::setCodeSource([next] { return next->isEmpty() ? QString() : next->takeFirst(); });
}

bool StaffTestTools::useCloud(const QString& variant)
{
    // A reason left by prepare() means there is no usable peer, so nothing is switched and the
    // test gets false.
    if (!m_missing.isEmpty())
        return false;
    // Any name other than "missingCodes", even a misspelt one, selects the working peer.
    peers->use(variant == QLatin1String("missingCodes") ? CodePeer::MissingCodesBucket
                                                        : CodePeer::Working);
    return true;
}

QString StaffTestTools::today() const
{
    // The day is text holding a Julian day number; 1 January 2000 would be "2451545".
    return QString::number(Utils::now().date().toJulianDay());
}

StaffSetup::StaffSetup() = default;
StaffSetup::~StaffSetup() = default;

void StaffSetup::applicationAvailable()
{
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(fonts);
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    TestSupport::initApplicationFolders();
    registerQmlTypes();
    m_tools.peers = std::make_unique<CodePeer>();
    m_tools.m_missing = m_tools.peers->prepare();
    m_platform = std::make_unique<Platform>();
}

void StaffSetup::qmlEngineAvailable(QQmlEngine* engine)
{
    QQmlContext* ctx = engine->rootContext();
    context_p = ctx;
    ctx->setContextProperty(QStringLiteral("platform"), m_platform.get());
    ctx->setContextProperty(QStringLiteral("staffTest"), &m_tools);
    ctx->setContextProperty(QStringLiteral("staticSettings"), Utils::settings);
    ctx->setContextProperty(QStringLiteral("iniSettings"), Utils::iniSettings);
    QmlTestSupport::publishWatch(engine, QmlTestSupport::WarningScope::Qml);
}

void StaffSetup::cleanupTestCase()
{
    // The code source is static and would otherwise outlast this test case. After the peer is
    // released below, useCloud() must not be called again.
    StaffManager::setCodeSource({});
    context_p = nullptr;
    m_tools.peers.reset();
}
