/*
 * Checks what removing a member through StaffManager::removeStaff does to the stored records, the
 * manager's lists, the signals, the log and the member's code object in the cloud. Each data row
 * seeds the settings before it builds a StaffManager, so the manager starts from known members.
 * The CodePeer is prepared once and shared by the rows of removed(), which switch its variant and
 * clean up the object they placed. Refusals are checked for leaving everything as it was, removals
 * for succeeding locally even when the cloud cannot be reached.
 */
#include "codepeer.h"
#include "stafffixture.h"

#include "admin/staffitem.h"
#include "admin/staffmanager.h"
#include "cloud/cloudcomms.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "tests/support/testsupport.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {
QString today()
{
    // Days are kept as Julian day numbers in text, so the day before is the number minus 1.
    return QString::number(Utils::now().date().toJulianDay());
}

// Members 1 to 3; member 2 holds the code R1234 issued on `day`.
void seedMembers(const QString& day)
{
    // A record is short name, full name, code and code day, joined by colons; the last two stay
    // empty for a member without a code.
    seedStaff({{"1", "Admin:Administrator::"},
               {"2", "JS:Jo Smith:R1234:" + day},
               {"3", "FT:Fitter Three::"}});
    Utils::iniSettings->setValue("maxID_s", "3");
}
}

class TestStaffRemove : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void refused_data();
    void refused();
    void removed_data();
    void removed();

private:
    CodePeer m_peers;
    // Empty when the peers can be used, otherwise the reason, which becomes the skip text of the
    // rows that need them.
    QString m_noPeers;
};

void TestStaffRemove::initTestCase()
{
    TestSupport::initApplicationFolders();
    m_noPeers = m_peers.prepare();
}

void TestStaffRemove::refused_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("staffID");
    QTest::addColumn<QString>("error");
    // Rows run from 0 to 2 and ID 3 exists, so the index alone causes this refusal.
    QTest::newRow("past the rows") << 3 << "3"
                                   << "Internal error: invalid staffIndex";
    QTest::newRow("negative") << -1 << "1"
                              << "Internal error: invalid staffIndex";
    // Row 1 and ID 3 both exist, but row 1 holds member 2; index and ID must name the same member.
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
    QCOMPARE(storedStaff("2"), "JS:Jo Smith:R1234:" + today());
}

void TestStaffRemove::removed_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<int>("cloud"); // a CodePeer variant, or -1 for none
    QTest::addColumn<QByteArray>("object"); // under R1234 beforehand; empty for none
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<bool>("warned");

    const int none = -1;
    // The object's content starts with the member's ID and short name. The other object differs in
    // both, so these rows do not show which one decides.
    const QByteArray own = "2,JS,shop@example.com";
    const QByteArray other = "9,ZZ,other@example.com";
    // If today is 2460000, a code dated 2459999 is still deleted, while one dated 2459998 is left
    // without a request.
    const QString yesterday = QString::number(Utils::now().date().toJulianDay() - 1);
    const QString older = QString::number(Utils::now().date().toJulianDay() - 2);
    QTest::newRow("own code deleted") << today() << int(CodePeer::Working) << own << true << false;
    QTest::newRow("yesterday's own code deleted")
        << yesterday << int(CodePeer::Working) << own << true << false;
    QTest::newRow("another account's code kept")
        << today() << int(CodePeer::Working) << other << false << false;
    QTest::newRow("no code object")
        << today() << int(CodePeer::Working) << QByteArray() << false << false;
    QTest::newRow("code from before yesterday, nothing asked")
        << older << int(CodePeer::Working) << own << false << false;
    QTest::newRow("endpoint down")
        << today() << int(CodePeer::EndpointDown) << QByteArray() << false << true;
    QTest::newRow("no cloud object") << today() << none << QByteArray() << false << true;
}

void TestStaffRemove::removed()
{
    QFETCH(QString, day);
    QFETCH(int, cloud);
    QFETCH(QByteArray, object);
    QFETCH(bool, deleted);
    QFETCH(bool, warned);
    // The row without a cloud object needs no peer and runs even where the others are skipped.
    if (cloud != -1 && !m_noPeers.isEmpty())
        QSKIP(qPrintable(m_noPeers));

    seedMembers(day);
    if (cloud == -1) {
        cloudComms_p = nullptr;
    } else {
        m_peers.use(CodePeer::Variant(cloud));
        if (!object.isEmpty()) {
            m_peers.use(CodePeer::Working);
            QVERIFY(m_peers.putForeign("R1234", object));
            m_peers.use(CodePeer::Variant(cloud));
        }
    }
    // Set after seeding, so the checks below can tell whether the removal rewrote these lists.
    Utils::settings->setValue("uidList", QStringList{"Admin", "JS", "FT"});
    Utils::settings->setValue("users", QStringList{"Administrator", "Jo Smith", "Fitter Three"});
    StaffManager m;
    m.set_error("earlier");
    // Taken before the removal and used after it: the item must outlive its row, because other
    // code may still hold the pointer.
    StaffItem* item = m.getStaffItem(1);
    QSignalSpy names(&m, &StaffManager::staffListChanged);
    QSignalSpy ids(&m, &StaffManager::staffIDListChanged);
    TestSupport::MessageCapture log;

    QVERIFY(m.removeStaff(1, "2"));
    // Copied at once, since the clean-up further down acts on the same code.
    const QStringList sent = m_peers.requests();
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

    QCOMPARE(sent.filter(QRegularExpression("^DELETE /R1234$")).size(), deleted ? 1 : 0);
    if (!object.isEmpty()) {
        m_peers.use(CodePeer::Working);
        QCOMPARE(m_peers.content("R1234"), deleted ? QByteArray("<missing>") : object);
        // The next row starts without it.
        m_peers.putForeign("R1234", "x");
        // Putting an object there first gives removeCode something to delete whether or not the
        // manager already did. Rows with an object have a cloud, so the pointer is not null here.
        cloudComms_p->removeCode("R1234");
    }
    const QStringList lines = log.messages();
    QCOMPARE(lines.filter("not deleted").size(), warned ? 1 : 0);
    if (warned)
        QVERIFY(lines.filter("not deleted").first().contains("staff member 2"));
    // The warning names the member by ID, and no captured message may contain the code itself.
    QVERIFY2(lines.filter("R1234").isEmpty(), qPrintable(lines.join('\n')));
}

QTEST_GUILESS_MAIN(TestStaffRemove)

#include "tst_staff_remove.moc"
