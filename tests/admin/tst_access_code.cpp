#include "stafffixture.h"

#include "admin/staffitem.h"
#include "admin/staffmanager.h"
#include "cloud/cloudcomms.h"
#include "tests/support/testsupport.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {
const QString kFailed = QStringLiteral("Failed to send access code:\n");

void seedMembers()
{
    seedStaff({{"1", "Admin:Administrator::"}, {"2", "JS:Jo Smith:B2000:2460000"}});
}
}

class TestAccessCode : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::initApplicationFolders(); }
    void cleanup() { StaffManager::setCodeSource({}); }
    void realDraws();
    void notIssued_data();
    void notIssued();
};

void TestAccessCode::realDraws()
{
    const QRegularExpression form(QStringLiteral("^[ABCDEFGHKMNPQRSTWXYZ][0-9]{4}$"));
    QSet<QChar> letters;
    int lowest = 10000, highest = 0;
    for (int n = 0; n < 20000; ++n) {
        const QString code = StaffManager::drawAccessCode();
        QVERIFY2(form.match(code).hasMatch(), qPrintable(code));
        letters.insert(code.at(0));
        lowest = std::min(lowest, code.midRef(1).toInt());
        highest = std::max(highest, code.midRef(1).toInt());
    }
    QCOMPARE(letters.size(), 20);
    QVERIFY(lowest >= 1000);
    QVERIFY(highest <= 9998);
}

void TestAccessCode::notIssued_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("reply");
    QTest::newRow("no cloud object") << 1 << kFailed + CloudComms::notConnectedText();
    QTest::newRow("row past the list") << 2 << kFailed + "Internal error: invalid staffIndex";
    QTest::newRow("negative row") << -1 << kFailed + "Internal error: invalid staffIndex";
}

void TestAccessCode::notIssued()
{
    QFETCH(int, row);
    QFETCH(QString, reply);

    seedMembers();
    CloudComms* const saved = cloudComms_p;
    cloudComms_p = nullptr;
    StaffManager m;
    StaffManager::setCodeSource([] { return QStringLiteral("K1234"); });
    if (row != 1)
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(QStringLiteral("staffConnectCode invalid staffIndex %1")
                                            .arg(row)));
    QCOMPARE(m.staffConnectCode(row), reply);
    cloudComms_p = saved;
    QCOMPARE(m.getStaffItem(1)->accessCode(), QStringLiteral("B2000"));
    QCOMPARE(m.getStaffItem(1)->jday(), QStringLiteral("2460000"));
    QCOMPARE(storedStaff("2"), QStringLiteral("JS:Jo Smith:B2000:2460000"));
}

QTEST_GUILESS_MAIN(TestAccessCode)

#include "tst_access_code.moc"
