/*
 * Checks how a log writer spreads text over two size-limited files and how a later instance finds
 * the current one. The size is examined when a stream is requested, not while text is written, so
 * a write can carry a file past 1024 bytes and the next stream(0) call does the switch. The
 * settings value "diag" holds the number of the file that a new LogRotate continues with.
 */
#include "foundation/appsettings.h"
#include "foundation/logrotate.h"
#include "foundation/utils.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextCodec>

// Rotation of the log files and the stored file index.
class TestLogRotate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void rotatesThroughFilesAndStoresIndex();
    void restartAppendsToStoredFile();
    void writesUtf8AfterSwitch();

private:
    QString path(int i) const { return m_folder + QStringLiteral("/diag%1.txt").arg(i); }
    static void fill(LogRotate& log, int bytes);
    QString m_folder;
};

void TestLogRotate::initTestCase()
{
    TestSupport::initApplicationFolders();
}

void TestLogRotate::init()
{
    // Each test function gets a fresh folder and no stored index; an index of 2 left by an earlier
    // one would make a new log start on diag2.txt.
    static int n = 0;
    m_folder = Utils::appDataFolder + QStringLiteral("/logtest%1").arg(++n);
    QVERIFY(QDir().mkpath(m_folder));
    Utils::settings->remove(QStringLiteral("diag"));
    Utils::settings->sync();
}

void TestLogRotate::fill(LogRotate& log, int bytes)
{
    QTextStream& out = log.stream(0);
    out << QString(bytes - 1, QLatin1Char('x')) << '\n';
    out.flush();
}

void TestLogRotate::rotatesThroughFilesAndStoresIndex()
{
    LogRotate log(1024, m_folder, QStringLiteral("diag"), 2);
    QCOMPARE(log.fileName(), path(1));
    fill(log, 1000);
    fill(log, 100); // crosses the limit: still written to the first file
    QCOMPARE(QFileInfo(path(1)).size(), 1100);
    QVERIFY(!Utils::settings->contains(QStringLiteral("diag")));

    log.stream(0).flush(); // the next message switches
    QCOMPARE(log.fileName(), path(2));
    QCOMPARE(QFileInfo(path(2)).size(), 0);
    QCOMPARE(Utils::settings->value(QStringLiteral("diag")).toInt(), 2);
    QCOMPARE(QFileInfo(path(1)).size(), 1100);

    // diag2.txt is empty when this stream is requested, so all 1025 bytes go there; the 10-byte
    // fill then finds 1025 over the limit of 1024 and wraps round to diag1.txt.
    fill(log, 1025);
    fill(log, 10);
    QCOMPARE(log.fileName(), path(1));
    QCOMPARE(Utils::settings->value(QStringLiteral("diag")).toInt(), 1);
    QCOMPARE(TestSupport::readFile(path(1)), QByteArray(9, 'x') + '\n'); // truncated, then reused
    QCOMPARE(QFileInfo(path(2)).size(), 1025);
}

void TestLogRotate::restartAppendsToStoredFile()
{
    {
        LogRotate log(1024, m_folder, QStringLiteral("diag"), 2);
        fill(log, 1030);
        fill(log, 10);
        QCOMPARE(log.fileName(), path(2));
    }
    Utils::settings->sync();
    LogRotate log(1024, m_folder, QStringLiteral("diag"), 2);
    QCOMPARE(log.fileName(), path(2));
    fill(log, 20);
    QCOMPARE(QFileInfo(path(2)).size(), 30);
    QCOMPARE(QFileInfo(path(1)).size(), 1030);

    // A file already over the limit at start-up switches before the first message.
    QVERIFY(TestSupport::writeFile(path(2), QByteArray(1100, 'y')));
    // The stored index is still 2, so this log starts on the 1100-byte file; switching empties
    // diag1.txt, whose size goes from 1030 to 5.
    LogRotate full(1024, m_folder, QStringLiteral("diag"), 2);
    fill(full, 5);
    QCOMPARE(full.fileName(), path(1));
    QCOMPARE(QFileInfo(path(1)).size(), 5);
}

void TestLogRotate::writesUtf8AfterSwitch()
{
    QTextCodec* const previous = QTextCodec::codecForLocale();
    // A QTextStream without an explicit codec uses the locale's in Qt 5, so Latin-1 here exposes a
    // switch that loses the UTF-8 setting.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    LogRotate log(1024, m_folder, QStringLiteral("diag"), 2);
    fill(log, 1100);
    log.stream(0) << QStringLiteral("Gr\u00f6\u00dfe \u20ac") << '\n';
    log.stream(0).flush();
    // Restored before the comparisons, because a failing QCOMPARE returns from the function at
    // once.
    QTextCodec::setCodecForLocale(previous);
    QCOMPARE(log.fileName(), path(2));
    // The literal is split after \x9f because the following "e" is a hex digit and would be read
    // as part of the escape.
    QCOMPARE(TestSupport::readFile(path(2)),
             QByteArray("Gr\xc3\xb6\xc3\x9f"
                        "e \xe2\x82\xac\n"));
}

QTEST_GUILESS_MAIN(TestLogRotate)
#include "tst_logrotate.moc"
