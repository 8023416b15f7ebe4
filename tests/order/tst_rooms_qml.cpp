// Runs the room QML tests on the real order and its published models, with the types
// registered as start-up does, under the shared warning watch.
#include "app/startup.h"
#include "cloud/cloudcomms.h"
#include "order/veskorder.h"
#include "tests/support/qmltestsupport.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QtQuickTest>
#include <memory>

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Vesk"));
        QCoreApplication::setApplicationName(QStringLiteral("Vlo"));
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (!TestSupport::copyFixture(QStringLiteral("catalogue"), data))
            qFatal("cannot copy the fixture catalogue");
        QFile::remove(data + QStringLiteral("/README.md"));
        TestSupport::initApplicationFolders();
        registerQmlTypes();
        m_order = std::make_unique<VeskOrder>();
        m_cloud = std::make_unique<CloudComms>(m_order.get());
        m_cloud->updateSettings();
    }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        // A plain engine, as Qt Quick Test gives it, takes the real models.
        m_order->createModels(*engine, qobject_cast<QGuiApplication*>(qApp));
        engine->rootContext()->setContextProperty(QStringLiteral("_myOrder"), m_order.get());
        QmlTestSupport::publishWatch(engine);
    }
    void cleanupTestCase()
    {
        m_cloud.reset();
        m_order.reset();
    }

private:
    std::unique_ptr<VeskOrder> m_order;
    std::unique_ptr<CloudComms> m_cloud;
};

int main(int argc, char** argv)
{
    Setup setup;
    return QmlTestSupport::runQuickTests(argc, argv, "rooms_qml", VLO_QML_TESTS, &setup);
}

#include "tst_rooms_qml.moc"
