/*
 * Checks the settings store and the merging of INI files, working through real files on disk. The
 * table-driven tests pair a _data slot, which fills rows, with a test slot that runs once per row.
 * Reads and list writes go through Utils::settings and Utils::iniSettings, which stay in place for
 * the whole run, while the merge tests build their own target files under m_dir. For that reason
 * initTestCase must run first: it sets up the stores and the folder the other tests use.
 */
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

class TestSettingsStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void value_data();
    void value();
    void setArray_data();
    void setArray();
    void mergeSettings_data();
    void mergeSettings();
    void mergeMissingFileLogs();
    void syncRereadsReplacedFile();

private:
    // Set once in initTestCase and without a trailing slash, so users add "/name" themselves.
    QString m_dir;
};

void TestSettingsStore::initTestCase()
{
    TestSupport::initApplicationFolders();
    m_dir = QDir::homePath() + "/settings";
    QDir().mkpath(m_dir);
}

void TestSettingsStore::value_data()
{
    QTest::addColumn<QVariant>("stored"); // invalid: key absent
    QTest::addColumn<QVariant>("defaultValue");
    QTest::addColumn<QVariant>("expected");

    // Only the exact lower-case words turn into bools; the next rows show that "True" comes back
    // as the text it was.
    QTest::newRow("text true reads as bool") << QVariant("true") << QVariant() << QVariant(true);
    QTest::newRow("text false reads as bool") << QVariant("false") << QVariant() << QVariant(false);
    QTest::newRow("True stays text") << QVariant("True") << QVariant() << QVariant("True");
    QTest::newRow("missing without default is empty text")
        << QVariant() << QVariant() << QVariant(QString(""));
    QTest::newRow("missing with number default") << QVariant() << QVariant(180) << QVariant(180);
    // The conversion to bool applies to the default as well as to stored text: default "false"
    // must come back as bool false.
    QTest::newRow("missing with default false text")
        << QVariant() << QVariant("false") << QVariant(false);
    // A list with one entry may come back from a settings file as plain text, so {"true"} is
    // expected to read like "true".
    QTest::newRow("one-entry list true reads as bool")
        << QVariant(QStringList{"true"}) << QVariant() << QVariant(true);
    QTest::newRow("number stays as read") << QVariant(5) << QVariant() << QVariant(5);
}

void TestSettingsStore::value()
{
    QFETCH(QVariant, stored);
    QFETCH(QVariant, defaultValue);
    QFETCH(QVariant, expected);

    // Both stores must give the same answers, although they may differ in file format.
    for (appSettings* store : {Utils::settings, Utils::iniSettings}) {
        // The stores outlive a row, so the key from the row before has to go; otherwise the
        // "missing" rows would read an old value.
        store->remove("k");
        if (stored.isValid())
            store->setValue("k", stored);
        // Through the file, as a fresh process sees it.
        store->sync();
        // The two calls are kept apart because a call without a default has its own rule: a
        // missing key then gives empty text.
        const QVariant got =
            defaultValue.isValid() ? store->value("k", defaultValue) : store->value("k");
        // Holds for the missing key too: the result is an empty string, which is not the same as a
        // null one.
        QVERIFY(!got.isNull());
        // Compared as text, bool true and the string "true" are equal, so the type needs a check
        // of its own.
        if (expected.type() == QVariant::Bool)
            QCOMPARE(got.type(), QVariant::Bool);
        // Text is the common ground of the formats: a stored 5 may be read back as "5", and both
        // compare equal here.
        QCOMPARE(got.toString(), expected.toString());
    }
}

void TestSettingsStore::setArray_data()
{
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QStringList>("expected");
    // Empty parts are dropped before trimming: "Kitchen, Hall,,Study " loses the part between the
    // two commas, then the blanks around Hall and Study go.
    QTest::newRow("blanks and empty parts")
        << QVariant("Kitchen, Hall,,Study ") << QStringList{"Kitchen", "Hall", "Study"};
    // The middle part is a single blank, so it is not empty when parts are dropped; trimming then
    // leaves "" in the list.
    QTest::newRow("blank part becomes empty by trimming")
        << QVariant("a, ,b") << QStringList{"a", "", "b"};
    // Only text is split and trimmed. In a list the entry " y" keeps its leading blank.
    QTest::newRow("list stays list") << QVariant(QStringList{"x", " y"}) << QStringList{"x", " y"};
    QTest::newRow("QML array") << QVariant(QVariantList{"p", "q"}) << QStringList{"p", "q"};
}

void TestSettingsStore::setArray()
{
    QFETCH(QVariant, input);
    QFETCH(QStringList, expected);
    Utils::settings->setArray("rooms_sl", input);
    // The qualified call goes straight to the base class and so shows what was stored, without the
    // conversions that value() of the derived class makes.
    QCOMPARE(Utils::settings->QSettings::value("rooms_sl").toStringList(), expected);
}

void TestSettingsStore::mergeSettings_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QStringList>("present"); // key=value after the merge
    QTest::addColumn<QStringList>("absent");

    // A key that starts with a dash removes what follows the dash, with all its subkeys. With
    // -grp, both grp/a and grp/b/c go, while grpx/a stays because it merely starts with the same
    // letters.
    QTest::newRow("dash key removes the group only")
        << QByteArray("[General]\n-grp=1\nnew=2\n") << true
        << QStringList{"keep=k", "new=2", "grpx/a=z"} << QStringList{"grp/a", "grp/b/c", "grp"};
    QTest::newRow("no overwrite keeps existing, adds new")
        << QByteArray("[General]\nkeep=changed\nnew=2\n") << false
        << QStringList{"keep=k", "new=2", "grp/a=x"} << QStringList{};
    QTest::newRow("overwrite replaces") << QByteArray("[General]\nkeep=changed\n") << true
                                        << QStringList{"keep=changed"} << QStringList{};
    // The end of this row's name counts: mergeSettings() expects the log message in rows whose
    // name ends with "removes nothing".
    QTest::newRow("lone dash removes nothing") << QByteArray("[General]\n-=1\n") << true
                                               << QStringList{"keep=k", "grp/a=x"} << QStringList{};
    // QSettings turns remove("/") into remove(""), which removes every key.
    const QStringList all{"keep=k", "grp/a=x", "grp/b/c=y", "grpx/a=z"};
    QTest::newRow("dash slash removes nothing")
        << QByteArray("[General]\n-/=1\n") << true << all << QStringList{};
    QTest::newRow("dash two slashes removes nothing")
        << QByteArray("[General]\n-//=1\n") << true << all << QStringList{};
    // QSettings decodes %2F in an INI key to a slash, so this key is no more than a dash and a
    // slash once read.
    QTest::newRow("dash encoded slash removes nothing")
        << QByteArray("[General]\n-%2F=1\n") << true << all << QStringList{};
    // The group name supplies the dash and the key supplies the slash, so the full key names
    // nothing although neither part looks like a removal by itself.
    QTest::newRow("dash group holding an encoded slash removes nothing")
        << QByteArray("[-]\n%2F=1\n") << true << all << QStringList{};
}

void TestSettingsStore::mergeSettings()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, overwrite);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    QSettings target(m_dir + "/target.ini", QSettings::IniFormat);
    // target.ini is shared by all rows; clearing it gives each one the same four keys to start
    // from.
    target.clear();
    target.setValue("keep", "k");
    target.setValue("grp/a", "x");
    target.setValue("grp/b/c", "y");
    target.setValue("grpx/a", "z");
    const QString path = m_dir + "/merge.ini";
    QVERIFY(TestSupport::writeFile(path, file));

    // Must stand before the merge, as the messages of that call are what the check below looks at.
    TestSupport::MessageCapture capture;
    Utils::mergeSettings(target, path, overwrite);
    // A removal that names no key says so.
    QCOMPARE(capture.contains("removal key names no key"),
             QString(QTest::currentDataTag()).endsWith("removes nothing"));

    // QSettings objects on one file within a process see each other's changes, so target needs no
    // sync() before this read.
    QSettings reread(m_dir + "/target.ini", QSettings::IniFormat);
    for (const QString& kv : present) {
        // Splits "grp/a=x" into the key "grp/a" and the value "x"; a value in the table must
        // therefore hold no equals sign.
        const QStringList p = kv.split('=');
        QCOMPARE(reread.value(p[0]).toString(), p[1]);
    }
    for (const QString& k : absent)
        QVERIFY2(!reread.contains(k), qPrintable(k));
}

void TestSettingsStore::mergeMissingFileLogs()
{
    QSettings target(m_dir + "/target2.ini", QSettings::IniFormat);
    target.setValue("a", 1);
    // Has to be announced before the call. Qt Test fails the function if the message never
    // arrives, so this line also checks that the error is logged.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("nothere\\.ini\" does not exist$"));
    Utils::mergeSettings(target, m_dir + "/nothere.ini", true);
    // A missing file must leave the target as it was, even with overwrite on.
    QCOMPARE(target.allKeys(), QStringList{"a"});
}

void TestSettingsStore::syncRereadsReplacedFile()
{
    Utils::iniSettings->setValue("shared", "old");
    // Writes the pending value out first. Left pending, "old" would be written over the replaced
    // file by the later sync().
    Utils::iniSettings->sync();
    const QString file = Utils::iniSettings->fileName();
    // "old" and "new" are equally long, so the file's size may not give the change away.
    QVERIFY(TestSupport::writeFile(file, "[General]\nshared=new\n"));
    // A replaced file is only noticed by its size or time; give it a new time.
    const QDateTime later = QDateTime::currentDateTime().addSecs(5);
    QVERIFY(Utils::setModified(file, &later));
    Utils::iniSettings->sync();
    QCOMPARE(Utils::iniSettings->value("shared").toString(), QString("new"));
}

// The GUI-less main creates a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
