/*
 * Checks that a QML call to openLogs() asks the platform layer to reveal the logs folder, and that
 * the AppleScript for Finder is built correctly. The first test evaluates the call in a real QML
 * engine, with a recording platform object in place of a file manager; the others compare script
 * text only and run nothing.
 */
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "tests/support/recordingplatformservices.h"
#include "tests/support/testsupport.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QTest>

// Revealing the logs folder from the settings screen.
class TestOpenLogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::initApplicationFolders(); }
    void revealsLogsFolderFromQml();
    void buildsFinderScript_data();
    void buildsFinderScript();
};

void TestOpenLogs::revealsLogsFolderFromQml()
{
    // Not passed to the order, yet it receives the request; it is created first and outlives the
    // call.
    RecordingPlatformServices platform;
    VeskOrder order;
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("_myOrder"), &order);
    QQmlExpression call(engine.rootContext(), nullptr, QStringLiteral("_myOrder.openLogs()"));
    call.evaluate();
    // evaluate() does not throw, so a method that QML cannot reach would show up only here.
    QVERIFY2(!call.hasError(), qPrintable(call.error().toString()));

    const QList<QPair<QString, QString>> expected{
        {QStringLiteral("revealFolder"), Utils::appDataFolder + QStringLiteral("/logs")}};
    QCOMPARE(platform.calls, expected);
}

void TestOpenLogs::buildsFinderScript_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("script");
    QTest::newRow("plain")
        << "/Users/a/Vlo/logs"
        << R"(tell application "Finder" to reveal POSIX file "/Users/a/Vlo/logs")";
    // Inside an AppleScript string a quote becomes \" and a backslash becomes \\, otherwise the
    // path would end the string early.
    QTest::newRow("quote and backslash")
        << R"(/Users/a "b"\c/logs)"
        << R"(tell application "Finder" to reveal POSIX file "/Users/a \"b\"\\c/logs")";
}

void TestOpenLogs::buildsFinderScript()
{
    QFETCH(QString, path);
    QFETCH(QString, script);
    QCOMPARE(PlatformServices::finderRevealScript(path), script);
    QCOMPARE(PlatformServices::finderActivateScript(),
             QStringLiteral(R"(tell application "Finder" to activate)"));
}

QTEST_MAIN(TestOpenLogs)
#include "tst_openlogs.moc"
