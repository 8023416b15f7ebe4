// Runs the whole start-up, event loop and shutdown with a test main window, then checks the
// exit status and the log. usage: tst_startup <qml file> <expected status> [<text in the log>]
// With VLO_EXPECT_STORED set, the value the window wrote to each settings store must be in
// the store's file afterwards.
#include "app/startup.h"
#include "foundation/utils.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cstdio>

static int fail(const QString& why)
{
    std::fprintf(stderr, "FAIL: %s\n", qPrintable(why));
    return 1;
}

int main(int argc, char* argv[])
{
    if (argc < 3)
        return fail(QStringLiteral("usage: tst_startup <qml> <status> [log text]"));
    const QString qml = QString::fromLocal8Bit(argv[1]);
    const int expected = QByteArray(argv[2]).toInt();
    const QString logText = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();

    // The downloaded configuration that start-up imports before any screen reads settings.
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    const QString cfg = home + QStringLiteral("/Vesk/Vlo/VeskCfg/values.cfg");
    TestSupport::writeFile(cfg, "[General]\nstartupFlag=YES\nstartupText=maybe\n");

    int appArgc = 1;
    char* appArgv[] = {argv[0], nullptr};
    const int rc = runApplication(appArgc, appArgv, QUrl::fromLocalFile(qml));

    const QByteArray log = TestSupport::readFile(Utils::appDataFolder + "/logs/diag1.txt");
    std::fprintf(stderr, "--- diag1.txt ---\n%s--- end ---\n", log.constData());
    if (rc != expected)
        return fail(QStringLiteral("exit status %1, expected %2").arg(rc).arg(expected));
    if (!log.contains("sslLibraryBuildVersion= \""))
        return fail(QStringLiteral("no TLS line in the log"));
    if (logText.isEmpty()) {
        if (log.contains(" Warning: ") || log.contains(" Critical: ") || log.contains(" Fatal: "))
            return fail(QStringLiteral("the run logged warnings"));
    } else if (!log.contains(logText.toUtf8())) {
        return fail(QStringLiteral("the log lacks: ") + logText);
    }
    if (qEnvironmentVariableIsSet("VLO_EXPECT_STORED")) {
        // The files' bytes: another QSettings of this process would share the unwritten changes.
        const QByteArray native = TestSupport::readFile(qEnvironmentVariable("XDG_CONFIG_HOME")
                                                        + QStringLiteral("/Vesk/Vlo.conf"));
        const QByteArray shared = TestSupport::readFile(Utils::syncFolder + "/vlo.ini");
        if (!native.contains("\nwrittenBeforeFrame=native\n"))
            return fail(QStringLiteral("the native store lost a write made before the frame"));
        if (!shared.contains("\nwrittenBeforeFrame=shared\n"))
            return fail(QStringLiteral("the shared store lost a write made before the frame"));
    }
    std::fprintf(stderr, "PASS\n");
    return 0;
}
