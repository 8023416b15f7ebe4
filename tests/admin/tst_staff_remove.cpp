#include "stafffixture.h"

#include "admin/staffitem.h"
#include "admin/staffmanager.h"
#include "cloud/cloudcomms.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "tests/support/testsupport.h"

#include <QDate>
#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

namespace {
QString today()
{
    return QString::number(Utils::now().date().toJulianDay());
}

// Members 1 to 3; member 2 holds the code K1234 issued on `day`.
void seedMembers(const QString& day)
{
    seedStaff({{"1", "Admin:Administrator::"},
               {"2", "JS:Jo Smith:K1234:" + day},
               {"3", "FT:Fitter Three::"}});
    Utils::iniSettings->setValue("maxID_s", "3");
}
}

class TestStaffRemove : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::initApplicationFolders(); }
    void refused_data();
    void refused();
    void removed_data();
    void removed();
};

void TestStaffRemove::refused_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("staffID");
    QTest::addColumn<QString>("error");
    QTest::newRow("past the rows") << 3 << "3"
                                   << "Internal error: invalid staffIndex";
    QTest::newRow("negative") << -1 << "1"
                              << "Internal error: invalid staffIndex";
    QTest::newRow("another row's ID") << 1 << "3"
                                      << "Internal error: invalid staffID";
}

void TestStaffRemove::refused()
{
    QFETCH(int, index);
    QFETCH(QString, staffID);
    QFETCH(QString, error);

    seedMembers(today());
    StaffManager m;
    QSignalSpy names(&m, &StaffManager::staffListChanged);
    QVERIFY(!m.removeStaff(index, staffID));
    QCOMPARE(m.error(), error);
    QCOMPARE(names.count(), 0);
    QCOMPARE(m.staffIDList(), QStringList({"1", "2", "3"}));
    QCOMPARE(m.getStaffItems()->rowCount(), 3);
    QCOMPARE(storedStaff("2"), "JS:Jo Smith:K1234:" + today());
}

void TestStaffRemove::removed_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<bool>("warned");
    QTest::newRow("live code, no cloud object") << today() << true;
    QTest::newRow("code from before yesterday, nothing asked")
        << QString::number(Utils::now().date().toJulianDay() - 2) << false;
}

void TestStaffRemove::removed()
{
    QFETCH(QString, day);
    QFETCH(bool, warned);

    seedMembers(day);
    CloudComms* const saved = cloudComms_p;
    cloudComms_p = nullptr;
    Utils::settings->setValue("uidList", QStringList{"Admin", "JS", "FT"});
    Utils::settings->setValue("users", QStringList{"Administrator", "Jo Smith", "Fitter Three"});
    StaffManager m;
    m.set_error("earlier");
    StaffItem* item = m.getStaffItem(1);
    QSignalSpy names(&m, &StaffManager::staffListChanged);
    QSignalSpy ids(&m, &StaffManager::staffIDListChanged);
    TestSupport::MessageCapture log;

    QVERIFY(m.removeStaff(1, "2"));
    cloudComms_p = saved;
    QCOMPARE(m.error(), QStringLiteral("earlier"));
    QVERIFY(!Utils::iniSettings->contains("staff/2"));
    QCOMPARE(storedStaff("3"), QStringLiteral("FT:Fitter Three::"));
    QCOMPARE(m.staffList(), QStringList({"Admin", "FT"}));
    QCOMPARE(m.staffIDList(), QStringList({"1", "3"}));
    QCOMPARE(m.getStaffItems()->rowCount(), 2);
    QCOMPARE(m.getStaffItem(1)->staffID(), QStringLiteral("3"));
    QCOMPARE(names.count(), 1);
    QCOMPARE(ids.count(), 1);
    QCOMPARE(item->parent(), &m);
    // The native lists and the highest ID stay until the next change.
    QCOMPARE(Utils::settings->QSettings::value("uidList").toStringList(),
             QStringList({"Admin", "JS", "FT"}));
    QCOMPARE(Utils::settings->QSettings::value("users").toStringList().size(), 3);
    QCOMPARE(Utils::iniSettings->QSettings::value("maxID_s").toString(), QStringLiteral("3"));

    const QStringList lines = log.messages();
    QCOMPARE(lines.filter("not deleted").size(), warned ? 1 : 0);
    if (warned)
        QVERIFY(lines.filter("not deleted").first().contains("staff member 2"));
    QVERIFY(lines.filter("K1234").isEmpty());
}

QTEST_GUILESS_MAIN(TestStaffRemove)

#include "tst_staff_remove.moc"
