/*
 * Runs a QML test against three kinds of list model filled with known rows. Once the engine
 * exists, the setup object registers the application's QML types, fills the models and publishes
 * them, and itself as "fixture", as context properties. The QML side can call reset() on it to get
 * back to the same rows.
 */
#include "app/startup.h"
#include "foundation/comboboxmodel.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/qqmlvariantlistmodel.h"
#include "tests/foundation/testitem.h"
#include "tests/support/qmltestsupport.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

// Publishes the models the QML test drives, after the application's own registrations.
class Setup : public QObject
{
    Q_OBJECT
public:
    Setup()
        : m_first(new TestItem(QStringLiteral("first"), this)),
          m_second(new TestItem(QStringLiteral("second"), this)),
          m_objects(new QQmlObjectListModel<TestItem>(this)),
          m_values(new QQmlVariantListModel(this)),
          m_combo(new ComboBoxModel(this))
    {}

    // Every test function starts from the same rows.
    Q_INVOKABLE void reset()
    {
        m_first->setProperty("a", "A1");
        m_second->setProperty("a", "A2");
        // The clear() leaves both items alive, because they are children of this object and not of
        // the model; that is why they can be added again on every reset.
        m_objects->clear();
        m_objects->append(QList<TestItem*>{m_first, m_second});
        m_values->clear();
        m_values->appendList({QStringLiteral("hall"), QStringLiteral("kitchen")});
        m_combo->setComboList({QStringLiteral("Kitchen"), ComboBoxModel::addEntry()});
    }

public slots:
    // Qt Quick Test finds this slot by its name and calls it before the test's QML is loaded, so
    // types and context properties are ready when bindings are first evaluated.
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        registerQmlTypes();
        reset();
        QQmlContext* ctx = engine->rootContext();
        ctx->setContextProperty(QStringLiteral("fixture"), this);
        ctx->setContextProperty(QStringLiteral("objectModel"), m_objects);
        ctx->setContextProperty(QStringLiteral("variantModel"), m_values);
        ctx->setContextProperty(QStringLiteral("comboModel"), m_combo);
        QmlTestSupport::publishWatch(engine);
    }

private:
    TestItem* m_first;
    TestItem* m_second;
    QQmlObjectListModel<TestItem>* m_objects;
    QQmlVariantListModel* m_values;
    ComboBoxModel* m_combo;
};

int main(int argc, char** argv)
{
    Setup setup;
    return QmlTestSupport::runQuickTests(argc, argv, "qml_models", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "tst_qml_models.moc"
