/*
 * Checks the file helpers in Utils on real folders: moving an order file with or without a backup,
 * making backups, listing, ordering names, and removing or emptying folders. Most failure cases
 * look at two things, the returned result and what is still on disk, because no data may be lost
 * when a step fails. The move and backup tests work in the orders folder, which init() empties
 * before each test function and each data row. The others build folders of their own under the
 * home folder. A second folder outside the tree shows whether removal follows links.
 */
#include "foundation/utils.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

using TestSupport::readFile;
using TestSupport::writeFile;

class TestUtilsFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void moveFile_data();
    void moveFile();
    void moveFileOverALinkToItself();
    void backupNameUpToFirstDot();
    void backupKeepsPermissions();
    void backupFailureKeepsSource();
    void failedBackupKeepsOldBackup_data();
    void failedBackupKeepsOldBackup();
    void scanDirForCSVs();
    void scanDirSortsIgnoringCase();
    void orderList_data();
    void orderList();
    void removeDir_data();
    void removeDir();
    void removeDirStopsAtLockedFile();
    void clearDirKeepsFolders();

private:
    // Read anew on each call, since the folder is known only after initTestCase. The path ends
    // with a slash, so names are appended directly.
    QString orders() const { return Utils::ordersFolder; }
    // Holds files that removeDir() must not reach through links.
    QString m_outside;
};

void TestUtilsFiles::initTestCase()
{
    TestSupport::initApplicationFolders();
    m_outside = QDir::homePath() + "/outside";
}

void TestUtilsFiles::init()
{
    // The empty entry stands for the orders folder itself. clearDir() does not descend, so each
    // subfolder has to be named.
    for (const char* sub : {"", "post/", "posted/", "b/"})
        Utils::clearDir(orders() + QLatin1String(sub));
    // clearDir() leaves folders standing, so the folder made by the "non-empty folder" row has to
    // be removed separately.
    Utils::removeDir(orders() + "posted/blocker");
}

void TestUtilsFiles::moveFile_data()
{
    QTest::addColumn<QString>("from"); // relative to the orders folder; "" means no source
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("backup");
    QTest::addColumn<bool>("destIsDir");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("errorStart");
    QTest::addColumn<QString>("backupName"); // expected backup in b/, or empty

    // The backup gets the file name with "-b" added and lies in b/.
    QTest::newRow("post to posted with backup") << "post/A1"
                                                << "posted/A1" << true << false << true << ""
                                                << "A1-b";
    // Source and destination are the same path. The move must report success and leave the file in
    // place; removing the destination first would destroy the only copy.
    QTest::newRow("onto itself") << "post/A1"
                                 << "post/A1" << true << false << true << ""
                                 << "";
    // The missing source has to be noticed before the destination is touched, or the order already
    // stored there would be lost.
    QTest::newRow("missing source without backup keeps destination")
        << ""
        << "posted/A1" << false << false << false << "Move: src does not exist"
        << "";
    QTest::newRow("destination is a non-empty folder")
        << "post/A1"
        << "posted/blocker" << false << true << false << "Failed to remove"
        << "";
}

void TestUtilsFiles::moveFile()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, backup);
    QFETCH(bool, destIsDir);
    QFETCH(bool, ok);
    QFETCH(QString, errorStart);
    QFETCH(QString, backupName);

    const QByteArray content = "{\"orderID\":\"A1\"}";
    // An empty "from" points at post/gone, which is not created, so the source is really missing.
    const QString src = orders() + (from.isEmpty() ? QString("post/gone") : from);
    const QString dst = orders() + to;
    if (!from.isEmpty())
        QVERIFY(writeFile(src, content));
    QByteArray existing;
    // One file inside is enough to keep the folder from being removed like an empty one.
    if (destIsDir) {
        QVERIFY(writeFile(dst + "/inner", "x"));
    } else if (from.isEmpty()) {
        // Differs from the content the other rows move, so a destination that was overwritten can
        // be told from one that was kept.
        existing = "{\"orderID\":\"A1\",\"kept\":true}";
        QVERIFY(writeFile(dst, existing));
    }
    // A rename keeps the modification time. Starting from a file three days old, the checks below
    // can tell that the moved file and its backup got a current time.
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    if (!from.isEmpty())
        QVERIFY(Utils::setModified(src, &old));

    QCOMPARE(Utils::moveFile(src, dst, backup), ok);
    if (errorStart.isEmpty()) {
        QCOMPARE(Utils::lastError, QString());
    } else {
        QVERIFY2(Utils::lastError.startsWith(errorStart), qPrintable(Utils::lastError));
        // The message must name the path at fault: the source when it is missing, the destination
        // when it cannot be removed.
        QVERIFY(Utils::lastError.contains(from.isEmpty() ? src : dst));
    }

    if (ok) {
        QCOMPARE(readFile(dst), content);
        // When a file is moved onto itself the source path must go on existing, and its time is
        // not checked.
        if (src != dst) {
            QVERIFY(!QFile::exists(src));
            QVERIFY(QFileInfo(dst).lastModified().secsTo(QDateTime::currentDateTime()) < 60);
        }
    } else if (from.isEmpty()) {
        QCOMPARE(readFile(dst), existing);
    } else {
        QCOMPARE(readFile(src), content);
    }
    // An empty name skips these checks.
    if (!backupName.isEmpty()) {
        const QString b = orders() + "b/" + backupName;
        QCOMPARE(readFile(b), content);
        QVERIFY(QFileInfo(b).lastModified().secsTo(QDateTime::currentDateTime()) < 60);
    }
}

// rename(2) between two links to one file succeeds and moves nothing.
void TestUtilsFiles::moveFileOverALinkToItself()
{
    const QString src = orders() + "post/L1";
    const QString dst = orders() + "posted/L1";
    QVERIFY(writeFile(src, "linked"));
    QVERIFY(QDir().mkpath(orders() + "posted"));
    // link() fails if the new name already exists, so an old file has to go first.
    QFile::remove(dst);
    QCOMPARE(::link(QFile::encodeName(src).constData(), QFile::encodeName(dst).constData()), 0);
    QVERIFY(Utils::moveFile(src, dst, false));
    // Success from rename() alone is not enough here: both names would remain, and the order would
    // stand in two folders at once.
    QVERIFY(!QFile::exists(src));
    QCOMPARE(readFile(dst), QByteArray("linked"));
}

void TestUtilsFiles::backupNameUpToFirstDot()
{
    // The name has two dots to show where it is cut: "123.4.json" gives "123-b", not "123.4-b".
    // Files that share the part before the first dot therefore share one backup.
    const QString src = orders() + "123.4.json";
    QVERIFY(writeFile(src, "data"));
    QVERIFY(Utils::backupFile(src, QString()));
    QCOMPARE(readFile(orders() + "b/123-b"), QByteArray("data"));
    // A second backup replaces the first.
    QVERIFY(writeFile(src, "newer"));
    QVERIFY(Utils::backupFile(src, QString()));
    QCOMPARE(readFile(orders() + "b/123-b"), QByteArray("newer"));
    QFile::remove(src);
}

// The backup is a copy in full, with the source's permissions, and nothing else is left in b/.
void TestUtilsFiles::backupKeepsPermissions()
{
    const QString src = orders() + "P5";
    const QByteArray big(300 * 1024, 'p');
    QVERIFY(writeFile(src, big));
    // Leaves out reading by others, which a newly created file often allows. A copy that does not
    // take over the permissions would open the order to other users.
    const QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(src, perms));
    QVERIFY(Utils::backupFile(src, QString()));
    const QString backup = orders() + "b/P5-b";
    QCOMPARE(readFile(backup), big);
    QCOMPARE(QFile::permissions(backup), QFile::permissions(src));
    QVERIFY(!(QFile::permissions(backup) & QFile::ReadOther));
    // Lists every file whose name starts with P5, so a leftover with a longer name would show up
    // beside the backup.
    QCOMPARE(QDir(orders() + "b/").entryList({"P5*"}, QDir::Files | QDir::Hidden),
             QStringList{"P5-b"});
    QFile::remove(src);
    QFile::remove(backup);
}

void TestUtilsFiles::backupFailureKeepsSource()
{
    // A backup name taken by a non-empty folder can be neither removed nor replaced.
    QVERIFY(writeFile(orders() + "b/B7-b/inner", "x"));
    const QString src = orders() + "post/B7";
    QVERIFY(writeFile(src, "order"));
    // The backup has to succeed before the move begins. As it fails, the source stays and nothing
    // appears in posted/.
    QVERIFY(!Utils::moveFile(src, orders() + "posted/B7", true));
    QVERIFY(!Utils::lastError.isEmpty());
    QCOMPARE(readFile(src), QByteArray("order"));
    QVERIFY(!QFile::exists(orders() + "posted/B7"));
    // init() would leave this folder standing, and it would go on blocking the backup name.
    Utils::removeDir(orders() + "b/B7-b");
}

void TestUtilsFiles::failedBackupKeepsOldBackup_data()
{
    QTest::addColumn<QString>("source"); // what stands at the source path
    QTest::newRow("source missing") << "";
    // A folder exists at the path but cannot be copied as a file, so a mere check for existence
    // does not catch this case.
    QTest::newRow("source is a folder") << "folder";
}

// The copy goes to a temporary file first: a copy that fails (or a crash during it) leaves the
// previous backup as it was, and no temporary file behind.
void TestUtilsFiles::failedBackupKeepsOldBackup()
{
    QFETCH(QString, source);
    const QString old = orders() + "b/C3-b";
    const QByteArray good("the previous good backup");
    QVERIFY(writeFile(old, good));
    const QString src = orders() + "C3";
    if (source == "folder")
        QVERIFY(QDir().mkpath(src + "/inner"));
    QVERIFY(!Utils::backupFile(src, QString()));
    QVERIFY(!Utils::lastError.isEmpty());
    QCOMPARE(readFile(old), good);
    // Hidden files are listed too, so a temporary file shows up even if its name starts with a
    // dot. The check relies on init() having emptied b/.
    QCOMPARE(QDir(orders() + "b/").entryList(QDir::Files | QDir::Hidden), QStringList{"C3-b"});
    // Also runs when nothing was created, which removeDir() accepts.
    Utils::removeDir(src);
}

void TestUtilsFiles::scanDirForCSVs()
{
    const QString dir = QDir::homePath() + "/csvs";
    // Only names ending in lower-case .csv lose the ending, so Old.CSV is listed in full. The
    // sorting ignores case and works on the shortened names: a blank sorts before a dot, so with
    // the endings "Quillane Outlet" would come before "quillane".
    for (const char* f :
         {"Ranges.csv", "Old.CSV", "notes.txt", "README", "Quillane Outlet.csv", "quillane.csv"})
        QVERIFY(writeFile(dir + '/' + f, "a,b\n1,2\n"));
    // A folder with a matching name must not be listed.
    QDir().mkpath(dir + "/sub.csv");
    QCOMPARE(Utils::scanDirForCSVs(dir),
             QStringList({"Old.CSV", "quillane", "Quillane Outlet", "Ranges"}));
    QCOMPARE(Utils::scanDirForCSVs(dir + "/missing"), QStringList());
}

void TestUtilsFiles::scanDirSortsIgnoringCase()
{
    const QString dir = QDir::homePath() + "/scan";
    // With case respected, B1 would come before a3. The hidden file and the folder below are left
    // out of the result.
    for (const char* f : {"b2", "B1", "a3", ".hidden"})
        QVERIFY(writeFile(dir + '/' + f, "x"));
    QDir().mkpath(dir + "/folder");
    QCOMPARE(Utils::scanDir(dir, Utils::ScanFiles), QStringList({"a3", "B1", "b2"}));
    QCOMPARE(Utils::scanDir(dir + "/missing", Utils::ScanFiles), QStringList());
}

void TestUtilsFiles::orderList_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");
    // Names come first in the order they are given, here B and A. X is not in the list and is
    // skipped, not added; D and C follow in their old order.
    QTest::newRow("named first, others keep order")
        << QStringList{"D", "A", "C", "B"} << QStringList{"B", "A", "X"}
        << QStringList{"B", "A", "D", "C"};
    QTest::newRow("no names") << QStringList{"D", "A"} << QStringList{} << QStringList{"D", "A"};
    // One name moves one entry: the first A goes to the front, where it already is, and the second
    // A stays last.
    QTest::newRow("first occurrence moves")
        << QStringList{"A", "B", "A"} << QStringList{"A"} << QStringList{"A", "B", "A"};
}

void TestUtilsFiles::orderList()
{
    QFETCH(QStringList, list);
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    // Changes the list in place.
    Utils::orderList(list, names);
    QCOMPARE(list, expected);
}

void TestUtilsFiles::removeDir_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("withLinks");
    // Removing a folder that does not exist counts as success.
    QTest::newRow("missing folder") << false << false;
    QTest::newRow("tree with hidden files") << true << false;
    QTest::newRow("tree with links to the outside") << true << true;
}

void TestUtilsFiles::removeDir()
{
    QFETCH(bool, exists);
    QFETCH(bool, withLinks);
    const QString tree = QDir::homePath() + "/tree";
    // Written for every row, so the checks at the end also hold for the rows without links.
    QVERIFY(writeFile(m_outside + "/precious.txt", "keep me"));
    QVERIFY(writeFile(m_outside + "/sub/also.txt", "keep me too"));
    if (exists) {
        QVERIFY(writeFile(tree + "/a/b/file.txt", "x"));
        QVERIFY(writeFile(tree + "/.hidden/.dot", "x"));
        QVERIFY(writeFile(tree + "/top.txt", "x"));
    }
    if (withLinks) {
        // On Unix this makes a symbolic link to a folder. Removal must delete the link itself;
        // going into it would delete the files outside.
        QVERIFY(QFile::link(m_outside, tree + "/a/dirlink"));
        QVERIFY(QFile::link(m_outside + "/precious.txt", tree + "/filelink"));
        // QFile::exists() follows links and answers false for a broken one, so a removal that asks
        // it first would skip this entry and then fail on a folder that is not empty.
        QVERIFY(QFile::link(tree + "/nowhere", tree + "/broken"));
    }

    QVERIFY(Utils::removeDir(tree));
    QVERIFY(!QFileInfo::exists(tree));
    QCOMPARE(readFile(m_outside + "/precious.txt"), QByteArray("keep me"));
    QCOMPARE(readFile(m_outside + "/sub/also.txt"), QByteArray("keep me too"));
}

void TestUtilsFiles::removeDirStopsAtLockedFile()
{
    const QString tree = QDir::homePath() + "/locked";
    QVERIFY(writeFile(tree + "/inner/file.txt", "x"));
    {
        // On Unix, deleting a file needs write permission for its folder, not for the file, so the
        // folder is what gets locked. The block ends the guard's life before the last removeDir(),
        // which expects the tree to be removable again.
        TestSupport::UnwritableFolder locked(tree + "/inner");
        // Without a working lock the removal would succeed and the test would prove nothing, so it
        // is skipped with the reason.
        if (!locked.ready())
            QSKIP(qPrintable(locked.why()));
        QVERIFY(!Utils::removeDir(tree));
        QVERIFY(QFile::exists(tree + "/inner/file.txt"));
    }
    QVERIFY(Utils::removeDir(tree));
}

void TestUtilsFiles::clearDirKeepsFolders()
{
    const QString dir = QDir::homePath() + "/clear";
    QVERIFY(writeFile(dir + "/f1", "x"));
    QVERIFY(writeFile(dir + "/sub/f2", "x"));
    // Only files directly in the folder go; sub/ keeps its content. A missing folder counts as
    // success, as with removeDir().
    QVERIFY(Utils::clearDir(dir));
    QVERIFY(!QFile::exists(dir + "/f1"));
    QVERIFY(QFile::exists(dir + "/sub/f2"));
    QVERIFY(Utils::clearDir(dir + "/missing"));
}

QTEST_GUILESS_MAIN(TestUtilsFiles)
#include "tst_utils_files.moc"
