// The delivery-address page in Qt Quick Test, on the real address store and settings stores.
#include "app/startup.h"
#include "foundation/appsettings.h"
#include "foundation/globals.h"
#include "foundation/platform.h"
#include "foundation/utils.h"
#include "tests/support/qmltestsupport.h"
#include "tests/support/testsupport.h"

#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <memory>

// Publishes the stores as start-up does, and the engine's context for every new manager.
class BusinessFormSetup : public QObject
{
    Q_OBJECT
public slots:
    // Quick Test calls this once the application object exists and before it makes an engine.
    // Platform is built here and not with the setup object, which main() creates earlier.
    void applicationAvailable()
    {
        Q_INIT_RESOURCE(resources);
        Q_INIT_RESOURCE(fonts);
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        TestSupport::initApplicationFolders();
        registerQmlTypes();
        m_platform = std::make_unique<Platform>();
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        // A new engine brings a new root context, so the global is replaced each time. Two of the
        // names below share one store: a value written through localSettings is also read through
        // staticSettings.
        context_p = engine->rootContext();
        context_p->setContextProperty(QStringLiteral("staticSettings"), Utils::settings);
        context_p->setContextProperty(QStringLiteral("localSettings"), Utils::settings);
        context_p->setContextProperty(QStringLiteral("iniSettings"), Utils::iniSettings);
        context_p->setContextProperty(QStringLiteral("cfgFolder"), Utils::cfgFolder);
        context_p->setContextProperty(QStringLiteral("platform"), m_platform.get());
        QmlTestSupport::publishWatch(engine, QmlTestSupport::WarningScope::Qml);
    }

    // The context belongs to an engine, so the global is cleared to keep later code from using it
    // after that engine is gone.
    void cleanupTestCase() { context_p = nullptr; }

private:
    std::unique_ptr<Platform> m_platform;
};

int main(int argc, char** argv)
{
    // Declared before the run so that it outlives the engines, which hold a bare pointer to its
    // Platform.
    BusinessFormSetup setup;
    return QmlTestSupport::runQuickTests(argc, argv, "business_form", nullptr, &setup);
}

#include "tst_business_form.moc"
