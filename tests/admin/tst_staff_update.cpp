/*
 * Runs StaffManager::updateStaff, which adds a member for index -1 and edits a row otherwise,
 * against a table of inputs and expected results. Each row seeds the staff records and perhaps
 * maxID_s, builds a manager, makes one call and compares lists, model, signals and stores. A
 * refused call must change nothing. A successful one must leave the native lists matching the rows
 * and give the same members to a second manager that loads them afresh.
 */
#include "stafffixture.h"

#include "admin/staffitem.h"
#include "admin/staffmanager.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "tests/support/testsupport.h"

#include <QSignalSpy>
#include <QTest>

using Records = QMap<QString, QString>;
// The alias is needed because the comma in QMap<QString, QString> would split the macro's
// argument. The declaration lets the map be used as a test data column.
Q_DECLARE_METATYPE(Records)

class TestStaffUpdate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::initApplicationFolders(); }
    void update_data();
    void update();
};

void TestStaffUpdate::update_data()
{
    QTest::addColumn<Records>("seed");
    QTest::addColumn<QString>("maxID"); // "" leaves maxID_s out
    QTest::addColumn<bool>("addAndRemoveFirst");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("staffID");
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("error"); // "" for success; "earlier" is the text set before
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("record"); // of the added or edited member
    QTest::addColumn<QString>("storedMax");

    // Member 3 has an empty full name as well as a code with its day. The first matters to the row
    // with two empty names, the second lets refused rows show that these fields stay.
    const Records three{
        {"1", "Admin:Administrator::"}, {"2", "JS:Jo Smith::"}, {"3", "FT::B2000:2460000"}};
    const QStringList names3{"Admin", "JS", "FT"};
    const QStringList ids3{"1", "2", "3"};
    const QString badShort = "The short name may only contain letters, digits, blanks, - and _";

    // The short name is trimmed and its inner blanks collapsed, while the full name is stored
    // exactly as typed. The passed ID 9 is ignored when adding: the highest stored ID is 3, so the
    // new member gets 4, and maxID_s becomes 4.
    QTest::newRow("blanks simplified") << three << "" << false << -1 << "9"
                                       << "  J   S "
                                       << "  Jay  Ess "
                                       << "" << QStringList{"Admin", "JS", "FT", "J S"}
                                       << QStringList{"1", "2", "3", "4"} << "J S:  Jay  Ess ::"
                                       << "4";
    // Blanks and a tab count as empty, so the test for emptiness has to look at the tidied name.
    QTest::newRow("blank short name") << three << "" << false << -1 << ""
                                      << " \t "
                                      << "X"
                                      << "The short name must not be empty" << names3 << ids3 << ""
                                      << "";
    QTest::newRow("short name differs in case only")
        << three << "" << false << -1 << ""
        << "js"
        << "Jo Other"
        << "The short name js already exists" << names3 << ids3 << ""
        << "";
    // The short name JO is free, so the refusal can come from the full name alone.
    QTest::newRow("full name differs in case only")
        << three << "" << false << -1 << ""
        << "JO"
        << "jo SMITH"
        << "The full name jo SMITH already exists" << names3 << ids3 << ""
        << "";
    // FT already has an empty full name, so KL becomes the second. Empty names are exempt from the
    // duplicate test.
    QTest::newRow("two empty full names") << three << "" << false << -1 << ""
                                          << "KL"
                                          << ""
                                          << "" << QStringList{"Admin", "JS", "FT", "KL"}
                                          << QStringList{"1", "2", "3", "4"} << "KL:::"
                                          << "4";
    // An edited row must not be compared with itself. An edit also hands out no ID, so maxID_s
    // stays absent.
    QTest::newRow("own names are no duplicate") << three << "" << false << 1 << "2"
                                                << "JS"
                                                << "Jo Smith"
                                                << "" << names3 << ids3 << "JS:Jo Smith::"
                                                << "";
    QTest::newRow("edit past the rows")
        << three << "" << false << 9 << "2"
        << "ZZ"
        << "Jo"
        << "Internal error: invalid staffIndex" << names3 << ids3 << ""
        << "";
    QTest::newRow("edit with another row's ID")
        << three << "" << false << 1 << "3"
        << "ZZ"
        << "Jo"
        << "Internal error: invalid staffID" << names3 << ids3 << ""
        << "";
    // The colon separates the fields of a record, but the dot has no such role and is refused too:
    // the rule lists what is permitted, not what is banned.
    for (const char* bad : {"A:B", "A,B", "A/B", "A\\B", "Jo.S"})
        QTest::newRow(qPrintable(QStringLiteral("short name %1").arg(bad)))
            << three << "" << false << -1 << "" << bad << "Someone" << badShort << names3 << ids3
            << ""
            << "";
    QTest::newRow("renaming to a separator") << three << "" << false << 1 << "2"
                                             << "J:S"
                                             << "Jo Smith" << badShort << names3 << ids3 << ""
                                             << "";
    // Stored as typed, this would give JO:Jo:S::, which reads back as full name Jo with the code
    // S.
    QTest::newRow("colon in the full name")
        << three << "" << false << -1 << ""
        << "JO"
        << "Jo:S"
        << "The full name must not contain :" << names3 << ids3 << ""
        << "";
    QTest::newRow("edit: rename stored without Back")
        << three << "" << false << 1 << "2"
        << "JT"
        << "Jo Tee"
        << "" << QStringList{"Admin", "JT", "FT"} << ids3 << "JT:Jo Tee::"
        << "";
    // The stored short name breaks the character rule, yet the edit passes because the name is
    // unchanged; the row that renames JS to J:S shows that a changed one is checked. This keeps
    // members with old names editable. The IDs have a gap, so row 1 goes with ID 4.
    QTest::newRow("edit keeps a stored name that typing could not give")
        << Records{{"1", "Admin:Administrator::"}, {"4", "<img src=x>:x::"}} << "4" << false << 1
        << "4"
        << "<img src=x>"
        << "New Name"
        << "" << QStringList{"Admin", "<img src=x>"} << QStringList{"1", "4"}
        << "<img src=x>:New Name::"
        << "4";
    // With no records and no maxID_s, counting starts at 1, whatever ID is passed.
    QTest::newRow("first member") << Records{} << "" << false << -1 << "7"
                                  << "Admin"
                                  << "Administrator"
                                  << "" << QStringList{"Admin"} << QStringList{"1"}
                                  << "Admin:Administrator::"
                                  << "1";
    // The extra member gets ID 4 and is removed, then KL gets 5. Removal leaves the highest ID in
    // place, so an ID is not handed out a second time.
    QTest::newRow("after removing the last added") << three << "" << true << -1 << ""
                                                   << "KL"
                                                   << "Kay"
                                                   << "" << QStringList{"Admin", "JS", "FT", "KL"}
                                                   << QStringList{"1", "2", "3", "5"} << "KL:Kay::"
                                                   << "5";
    // The next ID is one above the larger of maxID_s and the highest stored ID: here 1 and 3 give
    // 4, and in the next row 7 and 3 give 8.
    QTest::newRow("maxID_s below a stored ID") << three << "1" << false << -1 << ""
                                               << "KL"
                                               << "Kay"
                                               << "" << QStringList{"Admin", "JS", "FT", "KL"}
                                               << QStringList{"1", "2", "3", "4"} << "KL:Kay::"
                                               << "4";
    QTest::newRow("maxID_s above every ID") << three << "7" << false << -1 << ""
                                            << "KL"
                                            << "Kay"
                                            << "" << QStringList{"Admin", "JS", "FT", "KL"}
                                            << QStringList{"1", "2", "3", "8"} << "KL:Kay::"
                                            << "8";
}

void TestStaffUpdate::update()
{
    QFETCH(Records, seed);
    QFETCH(QString, maxID);
    QFETCH(bool, addAndRemoveFirst);
    QFETCH(int, index);
    QFETCH(QString, staffID);
    QFETCH(QString, shortName);
    QFETCH(QString, fullName);
    QFETCH(QString, error);
    QFETCH(QStringList, names);
    QFETCH(QStringList, ids);
    QFETCH(QString, record);
    QFETCH(QString, storedMax);

    seedStaff(seed);
    if (!maxID.isEmpty())
        Utils::iniSettings->setValue("maxID_s", maxID);
    StaffManager m;
    // Done before the error text, the copies and the spies are set up, so that none of them sees
    // this extra add and removal. The ID is read from the item because removeStaff wants it to
    // match the row.
    if (addAndRemoveFirst) {
        QVERIFY(m.updateStaff(-1, "", "Pre", "Pre Added"));
        const int last = m.getStaffItems()->rowCount() - 1;
        QVERIFY(m.removeStaff(last, m.getStaffItem(last)->staffID()));
    }
    m.set_error("earlier");
    const QStringList uidsBefore = Utils::settings->QSettings::value("uidList").toStringList();
    const QStringList usersBefore = Utils::settings->QSettings::value("users").toStringList();
    // The group has to be closed before the manager is called, since an open group would prefix
    // each key used on this shared settings object.
    const Records storedBefore = [] {
        Records r;
        Utils::iniSettings->beginGroup("staff");
        for (const QString& key : Utils::iniSettings->childKeys())
            r.insert(key, Utils::iniSettings->QSettings::value(key).toString());
        Utils::iniSettings->endGroup();
        return r;
    }();
    QSignalSpy nameSignals(&m, &StaffManager::staffListChanged);
    QSignalSpy idSignals(&m, &StaffManager::staffIDListChanged);

    const bool ok = error.isEmpty();
    QCOMPARE(m.updateStaff(index, staffID, shortName, fullName), ok);
    // Success leaves the earlier text standing, so callers have to look at the return value, not
    // at error().
    QCOMPARE(m.error(), ok ? QString("earlier") : error);
    QCOMPARE(m.staffList(), names);
    QCOMPARE(m.staffIDList(), ids);
    QCOMPARE(m.getStaffItems()->rowCount(), names.size());
    for (int row = 0; row < names.size(); ++row) {
        QCOMPARE(m.getStaffItem(row)->shortName(), names.at(row));
        QCOMPARE(m.getStaffItem(row)->staffID(), ids.at(row));
    }

    if (!ok) {
        QCOMPARE(nameSignals.count(), 0);
        QCOMPARE(idSignals.count(), 0);
        // Covers changed or lost records; an extra member would already have failed the ID list
        // comparison above.
        for (auto it = storedBefore.cbegin(); it != storedBefore.cend(); ++it)
            QCOMPARE(storedStaff(it.key()), it.value());
        QCOMPARE(Utils::settings->QSettings::value("uidList").toStringList(), uidsBefore);
        QCOMPARE(Utils::settings->QSettings::value("users").toStringList(), usersBefore);
        return;
    }

    // A new member goes to the end of the list, while an edited one keeps its row.
    const QString changedID = index == -1 ? ids.last() : ids.at(index);
    QCOMPARE(storedStaff(changedID), record);
    QCOMPARE(Utils::iniSettings->QSettings::value("maxID_s").toString(), storedMax);
    // Compares the first field of the old record with the expected name: JS against JT is a
    // rename, a new full name alone is not. The index test comes first because names.at(-1) would
    // be out of range.
    const bool renamed =
        index >= 0 && storedBefore.value(changedID).section(':', 0, 0) != names.at(index);
    // The condition groups as (added or renamed) ? 1 : 0. The name list signals for both, the ID
    // list for an add alone.
    QCOMPARE(nameSignals.count(), index == -1 || renamed ? 1 : 0);
    QCOMPARE(idSignals.count(), index == -1 ? 1 : 0);
    // The native lists follow the manager's rows.
    QStringList users;
    for (int row = 0; row < names.size(); ++row)
        users.append(m.getStaffItem(row)->fullName());
    QCOMPARE(Utils::settings->QSettings::value("uidList").toStringList(), names);
    QCOMPARE(Utils::settings->QSettings::value("users").toStringList(), users);
    // A reload gives the same members.
    StaffManager reloaded;
    // The first manager still exists, so this shows that its changes reach the stores without
    // waiting for its destruction.
    QCOMPARE(reloaded.staffList(), names);
    QCOMPARE(reloaded.staffIDList(), ids);
}

QTEST_GUILESS_MAIN(TestStaffUpdate)

#include "tst_staff_update.moc"
