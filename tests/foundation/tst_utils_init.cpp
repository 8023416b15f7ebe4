/*
 * Checks what start-up does with the data folder and the stored settings, by calling
 * initApplicationFolders() again and again in one process. The first test expects an untouched
 * home and sees the folder tree and default settings appear. The second plays a later start in
 * that same home, and the rest change the datapath setting to see which folders are accepted as
 * the data folder. The tests therefore depend on their order, and those that set datapath remove
 * it again.
 */
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

// Qt Test runs the slots in the order of their declaration, which the first two tests need; keep
// that order when adding tests.
class TestUtilsInit : public QObject
{
    Q_OBJECT
private slots:
    void firstStartMakesTree();
    void secondStartKeepsStateAndEmptiesTmp();
    void datapathOverridesDataFolder();
    void datapathOnlyForADataFolder_data();
    void datapathOnlyForADataFolder();
};

void TestUtilsInit::firstStartMakesTree()
{
    const QString expected =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Vesk/Vlo";
    // Guards the rest of this test: with a tree left from an earlier run, nothing would show that
    // start-up made it.
    QVERIFY(!QDir(expected).exists());
    TestSupport::initApplicationFolders();

    QCOMPARE(Utils::appDataFolder, expected);
    for (const char* sub : {"logs", "st", "un", "V3VeskData", "VeskCfg", "Orders", "Orders/post",
                            "Orders/posted", "Orders/in", "Orders/xfer", "Orders/b", "tmp", "db"})
        QVERIFY2(QDir(expected + '/' + sub).exists(), sub);
    // This folder is not part of what start-up creates.
    QVERIFY(!QDir(expected + "/print").exists());

    QCOMPARE(Utils::ordersFolder, expected + "/Orders/");
    QCOMPARE(Utils::cfgFolder, expected + "/VeskCfg");
    QCOMPARE(Utils::syncFolder, expected + "/st");
    QCOMPARE(Utils::dataFolder, expected + "/V3VeskData");
    QCOMPARE(Utils::productFolder, expected + "/V3VeskData/Products");
    // A list looked up by position, so empty entries must stay to keep the later ones in place.
    // For example, index 3 is post/, and both 4 and 8 are posted/.
    QCOMPARE(Utils::orderState2Folder,
             QStringList({"", "in/", "", "post/", "posted/", "xfer/", "", "b/", "posted/"}));
    QCOMPARE(Utils::iniSettings->fileName(), expected + "/st/vlo.ini");
    // Compares the pointers: both names must stand for one and the same store object.
    QVERIFY(Utils::localSettings == Utils::settings);
    QVERIFY(Utils::V3);

    // What a fresh process reads back from the native store.
    QSettings disk(QSettings::NativeFormat, QSettings::UserScope, "Vesk", "Vlo");
    QCOMPARE(disk.value("v3_b").toString(), QString("true"));
    // A missing key would also read as empty text, so contains() is needed to show that the key
    // was really written.
    QVERIFY(disk.contains("V3VeskData"));
    QCOMPARE(disk.value("V3VeskData").toString(), QString());
    QVERIFY(disk.contains("VeskCfg"));
    QCOMPARE(disk.value("aptypes_sl").toStringList(),
             QStringList({"Survey", "Fitting", "Repair", "See notes"}));
}

void TestUtilsInit::secondStartKeepsStateAndEmptiesTmp()
{
    // Continues in the home of the first test: this is the second start.
    Utils::settings->setValue("aptypes_sl", QStringList{"Visit"});
    Utils::settings->setValue("V3VeskData", "Mon, 01 Jul 2024 10:00:00 GMT");
    Utils::settings->setValue("VeskCfg", "Tue, 02 Jul 2024 10:00:00 GMT");
    Utils::settings->sync();
    const QString tmp = Utils::appDataFolder + "/tmp";
    // The three files in tmp/ mark the limits of the clean-up: a visible file directly inside
    // goes, while a hidden file and the content of a subfolder stay.
    QVERIFY(TestSupport::writeFile(tmp + "/scratch.xml", "x"));
    QVERIFY(TestSupport::writeFile(tmp + "/.hidden", "h"));
    QVERIFY(TestSupport::writeFile(tmp + "/keep/inner.txt", "k"));
    QVERIFY(TestSupport::writeFile(Utils::ordersFolder + "A1", "{}"));

    TestSupport::initApplicationFolders();

    // A separate object on the native store, so the values are read without going through
    // Utils::settings.
    QSettings disk(QSettings::NativeFormat, QSettings::UserScope, "Vesk", "Vlo");
    QCOMPARE(disk.value("aptypes_sl").toStringList(), QStringList{"Visit"});
    QCOMPARE(disk.value("V3VeskData").toString(), QString("Mon, 01 Jul 2024 10:00:00 GMT"));
    QCOMPARE(disk.value("VeskCfg").toString(), QString("Tue, 02 Jul 2024 10:00:00 GMT"));
    QVERIFY(!QFile::exists(tmp + "/scratch.xml"));
    QVERIFY(QFile::exists(tmp + "/.hidden"));
    QVERIFY(QFile::exists(tmp + "/keep/inner.txt"));
    QVERIFY(QFile::exists(Utils::ordersFolder + "A1"));
}

void TestUtilsInit::datapathOverridesDataFolder()
{
    const QString custom = QDir::homePath() + "/elsewhere/data";
    // Must be stored before start-up, which reads it to choose the data folder. Here the folder
    // does not exist yet, and start-up creates it with the whole tree.
    Utils::settings->setValue("datapath", custom);
    Utils::settings->sync();
    TestSupport::initApplicationFolders();
    QCOMPARE(Utils::appDataFolder, custom);
    QVERIFY(QDir(custom + "/Orders/post").exists());
    // Left in place, this value would send the next start to the same folder.
    Utils::settings->remove("datapath");
    Utils::settings->sync();
}

void TestUtilsInit::datapathOnlyForADataFolder_data()
{
    QTest::addColumn<QString>("folder"); // under the home; "rel/" is left relative
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("used");
    // Has a tmp/ of its own, so accepting this folder would cost its owner important.txt.
    QTest::newRow("someone else's folder")
        << "victim" << QStringList{"tmp/important.txt", "notes.txt"} << false;
    QTest::newRow("relative path") << "rel/data" << QStringList{} << false;
    // A list with one empty name is the sign for a path that is itself a file.
    QTest::newRow("a file") << "afile" << QStringList{""} << false;
    QTest::newRow("empty folder") << "empty" << QStringList{} << true;
    // A hidden file is enough to make the folder count as not empty, so a plain listing without
    // hidden files would wrongly accept it.
    QTest::newRow("folder with only a hidden file") << "hidden" << QStringList{".x"} << false;
    // Not empty either, but it has the Orders folder of an earlier start and is accepted.
    QTest::newRow("this application's tree")
        << "ours" << QStringList{"Orders/A1", "tmp/old.xml"} << true;
}

// Start-up empties tmp/ of the data folder: a downloaded datapath must not name any folder.
void TestUtilsInit::datapathOnlyForADataFolder()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, files);
    QFETCH(bool, used);
    const QString home = QDir::homePath() + "/dp/";
    const QString path = folder.startsWith("rel/") ? folder : home + folder;
    if (files == QStringList{""}) {
        // Nothing can be created below this path, as a file stands there.
        QVERIFY(TestSupport::writeFile(path, "x"));
    } else if (QDir::isAbsolutePath(path)) {
        // Relative paths are left out: creating one would depend on the current folder of the
        // test.
        QVERIFY(QDir().mkpath(path));
        for (const QString& f : files)
            QVERIFY(TestSupport::writeFile(path + '/' + f, "keep"));
    }
    Utils::settings->setValue("datapath", path);
    Utils::settings->sync();

    TestSupport::MessageCapture capture;
    TestSupport::initApplicationFolders();
    // Done before the checks, because a failed QCOMPARE leaves the function at once and the
    // setting would then reach the next row.
    Utils::settings->remove("datapath");
    Utils::settings->sync();

    const QString fallback =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Vesk/Vlo";
    QCOMPARE(Utils::appDataFolder, used ? path : fallback);
    // Looks for exactly one message that holds both the word datapath and the path itself. A
    // refused folder must be reported, an accepted one must not.
    const bool logged = capture.messages().filter("datapath").filter(path).size() == 1;
    QCOMPARE(logged, !used);
    // A refused path must be left exactly as it was: the old content is still there and no Orders
    // folder was added.
    if (!used) {
        for (const QString& f : files) {
            if (f.isEmpty())
                QCOMPARE(TestSupport::readFile(path), QByteArray("x"));
            else
                QCOMPARE(TestSupport::readFile(path + '/' + f), QByteArray("keep"));
        }
        QVERIFY(!QDir(path + "/Orders").exists());
    }
}

QTEST_GUILESS_MAIN(TestUtilsInit)
#include "tst_utils_init.moc"
