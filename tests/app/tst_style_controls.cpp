// The style singleton and the generic controls, in Qt Quick Test.
#include "foundation/appsettings.h"
#include "foundation/platform.h"
#include "foundation/utils.h"
#include "tests/support/qmltestsupport.h"
#include "tests/support/recordingplatformservices.h"
#include "tests/support/testsupport.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

// Qt Quick Test finds these slots by name: the first runs once the application object exists, the
// second whenever an engine is ready for its context properties.
class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        // Explicit registration is needed when resources sit in a static library, where the linker
        // may drop their automatic start-up code.
        Q_INIT_RESOURCE(resources);
        Q_INIT_RESOURCE(fonts);
        TestSupport::initApplicationFolders();
    }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        QQmlContext* ctx = engine->rootContext();
        ctx->setContextProperty(QStringLiteral("staticSettings"), Utils::settings);
        ctx->setContextProperty(QStringLiteral("iniSettings"), Utils::iniSettings);
        // The context stores bare pointers without taking ownership. Both members live as long as
        // Setup, which main() keeps on its stack until the run has returned.
        ctx->setContextProperty(QStringLiteral("platform"), &m_platform);
        ctx->setContextProperty(QStringLiteral("platformServices"), &m_services);
        QmlTestSupport::publishWatch(engine);
    }

private:
    Platform m_platform;
    RecordingPlatformServices m_services;
};

int main(int argc, char** argv)
{
    Setup setup;
    return QmlTestSupport::runQuickTests(argc, argv, "style_controls", nullptr, &setup);
}

#include "tst_style_controls.moc"
