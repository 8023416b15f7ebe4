/*
 * Checks a helper that sets a file's access and modification times, either to a given instant or
 * to the present. The tests write a small file, call the helper and read the times back from the
 * file system. They also require that failure returns false and that the file's content is
 * unchanged whether or not the time could be set.
 */
#include "foundation/utils.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

#include <memory>
#include <unistd.h>

class TestSetModified : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::initApplicationFolders(); }
    void setsTheInstant_data();
    void setsTheInstant();
    void nowWithoutTime();
    void missingFile();
    void unsettableTimeLeavesBytes_data();
    void unsettableTimeLeavesBytes();
};

void TestSetModified::setsTheInstant_data()
{
    QTest::addColumn<QDateTime>("when");
    const QDateTime utc(QDate(2024, 7, 1), QTime(12, 0), Qt::UTC);
    QTest::newRow("UTC summer") << utc;
    QTest::newRow("local winter") << QDateTime(QDate(2024, 1, 15), QTime(8, 30), Qt::LocalTime);
    // The same instant as the first row, written as 21:00 in Tokyo; using the clock reading
    // without its zone would be nine hours off.
    QTest::newRow("other zone") << utc.toTimeZone(QTimeZone("Asia/Tokyo"));
    // This is -500 ms from the epoch, which has to be split into second -1 plus 500 ms; plain
    // division by 1000 would give second 0 and a negative remainder.
    QTest::newRow("before 1970") << QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 500), Qt::UTC);
}

void TestSetModified::setsTheInstant()
{
    QFETCH(QDateTime, when);
    const QString f = Utils::ordersFolder + "T1";
    const QByteArray bytes = "{\"orderID\":\"T1\"}";
    QVERIFY(TestSupport::writeFile(f, bytes));
    QVERIFY(Utils::setModified(f, &when));
    QCOMPARE(QFileInfo(f).lastModified().toUTC(), when.toUTC());
    QCOMPARE(QFileInfo(f).lastRead().toUTC(), when.toUTC());
    QCOMPARE(TestSupport::readFile(f), bytes);
}

void TestSetModified::nowWithoutTime()
{
    const QString f = Utils::ordersFolder + "T2";
    QVERIFY(TestSupport::writeFile(f, "x"));
    const QDateTime old(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    // Moves the time back first, since the file was written just now and would pass the check
    // below even if the next call did nothing.
    QVERIFY(Utils::setModified(f, &old));
    QVERIFY(Utils::setModified(f));
    QVERIFY(qAbs(QFileInfo(f).lastModified().secsTo(QDateTime::currentDateTime())) < 60);
}

void TestSetModified::missingFile()
{
    const QDateTime t = QDateTime::currentDateTime();
    QVERIFY(!Utils::setModified(Utils::ordersFolder + "nothere", &t));
    QVERIFY(!Utils::setModified(Utils::ordersFolder + "nothere"));
}

void TestSetModified::unsettableTimeLeavesBytes_data()
{
    QTest::addColumn<bool>("foreign");
    // Root may set the time of any file, but not on a read-only mount.
    QTest::newRow("own file on a read-only folder") << false;
    QTest::newRow("file of another user") << true;
}

void TestSetModified::unsettableTimeLeavesBytes()
{
    QFETCH(bool, foreign);
    const QString folder = Utils::ordersFolder + QStringLiteral("locked");
    QString f = QStringLiteral("/etc/hostname");
    std::unique_ptr<TestSupport::UnwritableFolder> locked;
    if (foreign) {
        // Root is not refused on another user's file, so the expected failure would not occur.
        if (geteuid() == 0)
            QSKIP("root may set the time of any file; the read-only row covers root");
        if (!QFileInfo(f).isReadable())
            QSKIP("no foreign readable file");
    } else {
        f = folder + QStringLiteral("/order");
        // The file must be written before the folder is locked.
        QVERIFY(TestSupport::writeFile(f, "x"));
        // Held outside this block so that the folder stays locked during the checks below.
        locked = std::make_unique<TestSupport::UnwritableFolder>(folder);
        if (!locked->ready())
            QSKIP(qPrintable(locked->why()));
        if (!locked->locksTimes())
            QSKIP("the owner may still set the time; the foreign-file row covers this user");
    }
    const QByteArray before = TestSupport::readFile(f);
    const QDateTime t(QDate(2024, 7, 1), QTime(12, 0), Qt::UTC);
    // Each call is expected to log its own warning: "utime failed -" with a given time and "utime
    // failed:" without one.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^utime failed -"));
    QVERIFY(!Utils::setModified(f, &t));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^utime failed:"));
    QVERIFY(!Utils::setModified(f));
    QCOMPARE(TestSupport::readFile(f), before);
}

QTEST_GUILESS_MAIN(TestSetModified)
#include "tst_set_modified.moc"
