// The help-link lists read from connections.ini into the three published models.
#include "admin/connecteditem.h"
#include "admin/connecteditems.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QTest>

namespace {
// The checks in lists() and firstItem() rely on this order; index 0 is the literature list.
const char* const kModels[] = {"literatureModel", "videosModel", "tutorialsModel"};

QString iniPath()
{
    return Utils::cfgFolder + QStringLiteral("/connections.ini");
}

// The rows of a published model as "text=link".
QStringList rows(QQmlApplicationEngine& engine, const char* name)
{
    auto* model = qobject_cast<QQmlObjectListModelBase*>(
        engine.rootContext()->contextProperty(QLatin1String(name)).value<QObject*>());
    // A missing model gives a marker row, so it can't pass for an empty list, which several cases
    // expect.
    if (!model)
        return {QStringLiteral("<no model %1>").arg(QLatin1String(name))};
    QStringList out;
    for (int i = 0; i < model->count(); ++i) {
        auto* item = qobject_cast<ConnectedItem*>(model->get(i));
        out.append(item ? item->text() + QLatin1Char('=') + item->link()
                        : QStringLiteral("<not an item>"));
    }
    return out;
}

QObject* firstItem(QQmlApplicationEngine& engine)
{
    auto* model = qobject_cast<QQmlObjectListModelBase*>(
        engine.rootContext()->contextProperty(QLatin1String(kModels[0])).value<QObject*>());
    return model && model->count() > 0 ? model->get(0) : nullptr;
}

// The literature keys are out of order so that sorting shows: Vesk in 2 mins comes first, then A
// and B. The key x\y is read back as x/y, because QSettings treats a backslash in a key as a group
// separator.
const QByteArray kFull = "[literature]\n"
                         "B=http://b.example/\n"
                         "Vesk in 2 mins=http://v.example/2mins\n"
                         "A=http://a.example/\n"
                         "[videos]\n"
                         "x\\y=http://x.example/y\n"
                         "[tutorials]\n"
                         "Odd=javascript:alert(1)\n";
}

// Fills the models from a file set up per case and reads them back through the QML context, where
// QML would find them.
class TestConnectedItems : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::initApplicationFolders(); }
    void lists_data();
    void lists();
    void compare_data();
    void compare();
};

void TestConnectedItems::lists_data()
{
    QTest::addColumn<bool>("modelsFirst");
    QTest::addColumn<QByteArray>("earlier"); // a file read before `ini`; empty for none
    QTest::addColumn<QByteArray>("ini"); // empty: no connections.ini at all
    QTest::addColumn<QStringList>("literature");
    QTest::addColumn<QStringList>("videos");
    QTest::addColumn<QStringList>("tutorials");

    const QStringList none;
    const QStringList literature{"Vesk in 2 mins=http://v.example/2mins", "A=http://a.example/",
                                 "B=http://b.example/"};
    QTest::newRow("no file") << true << QByteArray() << QByteArray() << none << none << none;
    // The first read fills the lists; the second finds no file and must empty them.
    QTest::newRow("no file after an earlier fill")
        << true << kFull << QByteArray() << none << none << none;
    QTest::newRow("all groups, odd scheme stored as it is")
        << true << QByteArray() << kFull << literature << QStringList{"x/y=http://x.example/y"}
        << QStringList{"Odd=javascript:alert(1)"};
    // QSettings splits an unquoted value at its commas into a list, and the link has to come back
    // whole despite that.
    QTest::newRow("no tutorials group, comma link whole")
        << true << QByteArray()
        << QByteArray("[literature]\nl=http://x/?a=1,b=2\n[videos]\nv=http://v/\n")
        << QStringList{"l=http://x/?a=1,b=2"} << QStringList{"v=http://v/"} << none;
    // Rows read before createModels() are not kept for later, so the models start empty.
    QTest::newRow("read before the models exist")
        << false << QByteArray() << kFull << none << none << none;
}

void TestConnectedItems::lists()
{
    QFETCH(bool, modelsFirst);
    QFETCH(QByteArray, earlier);
    QFETCH(QByteArray, ini);

    // The path is shared by the cases, so a file left by the one before has to go.
    QFile::remove(iniPath());
    QQmlApplicationEngine engine;
    ConnectedItems items;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    QPointer<QObject> earlierItem;
    if (modelsFirst) {
        items.createModels(engine, app);
        if (!earlier.isEmpty()) {
            QVERIFY(TestSupport::writeFile(iniPath(), earlier));
            items.getItems();
            // Without a filled list first, its emptiness after the second read would prove
            // nothing.
            QVERIFY(!rows(engine, "literatureModel").isEmpty());
            earlierItem = firstItem(engine);
            QFile::remove(iniPath());
        }
    }
    if (!ini.isEmpty())
        QVERIFY(TestSupport::writeFile(iniPath(), ini));
    items.getItems();
    if (!modelsFirst)
        items.createModels(engine, app);

    QTEST(rows(engine, kModels[0]), "literature");
    QTEST(rows(engine, kModels[1]), "videos");
    QTEST(rows(engine, kModels[2]), "tutorials");
    // QML may still hold an item of the earlier list: emptying the list must not free it.
    if (!earlier.isEmpty())
        QVERIFY(earlierItem && earlierItem->parent() == &items);
}

void TestConnectedItems::compare_data()
{
    QTest::addColumn<QString>("lhs");
    QTest::addColumn<QString>("rhs");
    QTest::addColumn<bool>("before");
    // Plain text order would put A first, so this holds by a special rule for the Vesk entry.
    QTest::newRow("Vesk before a lower text") << "Vesk in 2 mins"
                                              << "A" << true;
}

void TestConnectedItems::compare()
{
    QFETCH(QString, lhs);
    QFETCH(QString, rhs);
    QTEST(compareItems(lhs, rhs), "before");
}

// main builds a QGuiApplication, which is what the cast in lists() needs to find for
// createModels(). It is declared before the test object and so outlives it.
int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    TestConnectedItems test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_connected_items.moc"
