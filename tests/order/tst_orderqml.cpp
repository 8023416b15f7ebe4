// Runs the order's QML tests with the types registered as start-up does and one order published
// as "_myOrder", under the shared warning watch.
#include "app/startup.h"
#include "order/veskorder.h"
#include "tests/support/qmltestsupport.h"
#include "tests/support/testsupport.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>
#include <memory>

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        TestSupport::initApplicationFolders();
        registerQmlTypes();
        m_order = std::make_unique<VeskOrder>();
    }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->rootContext()->setContextProperty(QStringLiteral("_myOrder"), m_order.get());
        QmlTestSupport::publishWatch(engine);
    }
    void cleanupTestCase() { m_order.reset(); }

private:
    std::unique_ptr<VeskOrder> m_order;
};

int main(int argc, char** argv)
{
    Setup setup;
    return QmlTestSupport::runQuickTests(argc, argv, "order_qml", VLO_QML_TESTS, &setup);
}

#include "tst_orderqml.moc"
