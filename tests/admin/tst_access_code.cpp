/*
 * Drives StaffManager::staffConnectCode through success, refusal, upload failure and code
 * collision, then compares the reply, the item in memory, the stored record and, where a peer
 * takes part, what reached it. The code source is replaced so that a test knows which code comes
 * next; realDraws alone uses the genuine draw. Records are seeded before a StaffManager is built,
 * and the peer variant is chosen before a code is requested. The code source and the clock are
 * static state shared by the tests, so cleanup resets both after each row.
 */
#include "codepeer.h"
#include "stafffixture.h"

#include "admin/staffitem.h"
#include "admin/staffmanager.h"
#include "cloud/cloudcomms.h"
#include "tests/support/testsupport.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {
// Start of a failure reply. Where the rest comes from the network its wording is not fixed, so
// those tests check this prefix and that something follows it.
const QString kFailed = QStringLiteral("Failed to send access code:\n");

// Four fields split by colons: short name, full name, code and the Julian day of the code. The day
// is a past one, so a record still carrying it was not stamped by the test.
const QString kOld = QStringLiteral("JS:Jo Smith:B2000:2460000");

// List rows count from 0 and ids from 1, so the member stored as "2" is row 1: tests call
// staffConnectCode(1) and then read storedStaff("2").
void seedMembers(const QString& member2 = kOld)
{
    seedStaff({{"1", "Admin:Administrator::"}, {"2", member2}});
}

// Reads Utils::now, not the system clock, so the result follows a time given to setNow.
QString today()
{
    return QString::number(Utils::now().date().toJulianDay());
}

// The name must be passed already escaped, as the reply is markup. Plain concatenation is used
// instead of arg(), so a name such as a%1b comes through with its %1 intact.
QString message(const QString& code, const QString& name)
{
    return QStringLiteral("Access code <b>") + code + QStringLiteral("</b> will allow <b>") + name
        + QStringLiteral("</b><br> to use Varlo Shutters as a Surveyor.<br>This code expires "
                         "after one day.<p>");
}
}

class TestAccessCode : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void realDraws();
    void notIssued_data();
    void notIssued();
    void issued_data();
    void issued();
    void failedUpload_data();
    void failedUpload();
    void collision_data();
    void collision();

private:
    CodePeer m_peers;
    // Reason why the peers cannot be used, empty when they can. Tests that need them skip with
    // this text.
    QString m_noPeers;
};

// The reason is only stored here: a QSKIP in initTestCase would skip the whole class, including
// realDraws and notIssued, which need no peer.
void TestAccessCode::initTestCase()
{
    TestSupport::initApplicationFolders();
    m_noPeers = m_peers.prepare();
}

// Runs after every data row, even one that left early on a failed check, so neither a scripted
// code nor a shifted clock reaches the next row.
void TestAccessCode::cleanup()
{
    StaffManager::setCodeSource({});
    Utils::setNow(QDateTime());
}

void TestAccessCode::realDraws()
{
    // Twenty letters are allowed; I, J, L, O, U and V are not.
    const QRegularExpression form(QStringLiteral("^[ABCDEFGHKMNPQRSTWXYZ][0-9]{4}$"));
    QSet<QChar> letters;
    // Both start beyond the reach of the bounds checked below, so the first draw replaces them.
    int lowest = 10000, highest = 0;
    // With twenty equally likely letters, 20000 draws give about 1000 of each, so a letter missing
    // by chance is practically impossible.
    for (int n = 0; n < 20000; ++n) {
        const QString code = StaffManager::drawAccessCode();
        QVERIFY2(form.match(code).hasMatch(), qPrintable(code));
        letters.insert(code.at(0));
        lowest = std::min(lowest, code.midRef(1).toInt());
        highest = std::max(highest, code.midRef(1).toInt());
    }
    QCOMPARE(letters.size(), 20);
    // The pattern alone would accept 0000 or 9999; these two bounds narrow the digits to 1000 up
    // to 9998. They do not demand that either end was actually drawn.
    QVERIFY(lowest >= 1000);
    QVERIFY(highest <= 9998);
}

void TestAccessCode::notIssued_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("reply");
    // Row 1 exists, so this request gets as far as the missing cloud object. The other rows run
    // with the same null pointer yet report the index, which shows that the index is checked
    // first.
    QTest::newRow("no cloud object") << 1 << kFailed + CloudComms::notConnectedText();
    // Two members are seeded, so the valid rows are 0 and 1, and 2 is the first one past the end.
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
    // A usable code is on offer, so an unchanged record means that the request was refused, not
    // that there was no code to store.
    StaffManager::setCodeSource([] { return QStringLiteral("K1234"); });
    // An announced message that never arrives fails the test, so it is announced only for the rows
    // with a bad index.
    if (row != 1)
        QTest::ignoreMessage(
            QtDebugMsg,
            qPrintable(QStringLiteral("staffConnectCode invalid staffIndex %1").arg(row)));
    QCOMPARE(m.staffConnectCode(row), reply);
    cloudComms_p = saved;
    // A refusal must leave both copies alone, the item in memory and the stored record.
    QCOMPARE(m.getStaffItem(1)->accessCode(), QStringLiteral("B2000"));
    QCOMPARE(m.getStaffItem(1)->jday(), QStringLiteral("2460000"));
    QCOMPARE(storedStaff("2"), QStringLiteral("JS:Jo Smith:B2000:2460000"));
}

void TestAccessCode::issued_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("code"); // one per row: the previous rows' codes are live
    QTest::newRow("surveyor") << kOld << "JS"
                              << "JS"
                              << "K1234";
    // Records stored before names were checked.
    QTest::newRow("markup in a stored name") << "<img src=x>:x::"
                                             << "<img src=x>"
                                             << "&lt;img src=x&gt;"
                                             << "K1235";
    // If the reply were built with chained arg() calls, the %1 inside this name could be taken for
    // a placeholder and swallow a later argument.
    QTest::newRow("placeholder in a stored name") << "a%1b:x::"
                                                  << "a%1b"
                                                  << "a%1b"
                                                  << "K1236";
}

void TestAccessCode::issued()
{
    QFETCH(QString, member);
    QFETCH(QString, shortName);
    QFETCH(QString, shown);
    QFETCH(QString, code);
    if (!m_noPeers.isEmpty())
        QSKIP(qPrintable(m_noPeers));

    // Must come before the StaffManager, which reads the stored staff when it is constructed.
    seedMembers(member);
    m_peers.use(CodePeer::Working);
    StaffManager m;
    CodePeer::draws({code});
    QCOMPARE(m.staffConnectCode(1), message(code, shown));
    StaffItem* item = m.getStaffItem(1);
    QCOMPARE(item->accessCode(), code);
    QCOMPARE(item->jday(), today());
    // Only the first two fields survive. "JS:Jo Smith:B2000:2460000" becomes JS, Jo Smith, K1234
    // and today's day number.
    const QStringList parts = member.split(':');
    QCOMPARE(storedStaff("2"), parts.at(0) + ':' + parts.at(1) + ':' + code + ':' + today());
    // The upload carries the member id and the short name as stored, without the escaping used in
    // the reply: <img src=x> goes out literally.
    QCOMPARE(m_peers.content(code), ("2," + shortName + ",shop@example.com").toUtf8());
}

void TestAccessCode::failedUpload_data()
{
    QTest::addColumn<int>("variant");
    // Whether the attempt gets as far as a PUT. It also decides whether the item ever shows the
    // new code.
    QTest::addColumn<bool>("putSent");
    QTest::newRow("codes bucket missing") << int(CodePeer::MissingCodesBucket) << true;
    QTest::newRow("endpoint down") << int(CodePeer::EndpointDown) << false;
}

void TestAccessCode::failedUpload()
{
    QFETCH(int, variant);
    QFETCH(bool, putSent);
    if (!m_noPeers.isEmpty())
        QSKIP(qPrintable(m_noPeers));

    seedMembers();
    m_peers.use(CodePeer::Variant(variant));
    StaffManager m;
    StaffItem* item = m.getStaffItem(1);
    // Leaving the screen during the wait stores whatever the item holds at that moment.
    QStringList shown;
    // With a PUT sent, K1234 is shown and saved, then the failure brings B2000 back and the second
    // signal saves again. The old record must therefore be back in the store at the end, although
    // the new code was stored for a while.
    connect(item, &StaffItem::accessCodeChanged, &m, [&](const QString& code) {
        shown.append(code);
        m.saveAllStaff();
    });
    CodePeer::draws({"K1234"});
    const QString reply = m.staffConnectCode(1);
    QVERIFY2(reply.startsWith(kFailed), qPrintable(reply));
    QVERIFY(reply.size() > kFailed.size());
    QCOMPARE(item->accessCode(), QStringLiteral("B2000"));
    QCOMPARE(item->jday(), QStringLiteral("2460000"));
    QCOMPARE(storedStaff("2"), kOld);
    // An empty list for the endpoint that is down means the item was never touched, not that it
    // was changed and put back.
    QCOMPARE(shown, putSent ? QStringList({"K1234", "B2000"}) : QStringList());
    // One PUT at most, so a failed upload is not repeated.
    QCOMPARE(m_peers.requests().filter(QRegularExpression("^PUT")).size(), putSent ? 1 : 0);
}

void TestAccessCode::collision_data()
{
    QTest::addColumn<QStringList>("foreign"); // live codes of another account
    QTest::addColumn<int>("hoursAhead");
    QTest::addColumn<QStringList>("draws");
    QTest::addColumn<QString>("code"); // issued; empty when none
    QTest::addColumn<QString>("reply"); // a failure; empty for the message
    QTest::addColumn<bool>("headFails");

    QTest::newRow("live code drawn again")
        << QStringList{"A1000"} << 0 << QStringList{"A1000", "A1001"} << "A1001"
        << "" << false;
    // 25 hours is just over the one day a code lives, so A1000 counts as free again and the second
    // draw, A1001, is not needed.
    QTest::newRow("a day old code reused")
        << QStringList{"A1000"} << 25 << QStringList{"A1000", "A1001"} << "A1000"
        << "" << false;
    QStringList ten;
    // Gives A1000 to A1009; the width of 2 pads the digit with a zero.
    for (int n = 0; n < 10; ++n)
        ten.append(QStringLiteral("A10%1").arg(n, 2, 10, QLatin1Char('0')));
    // The eleventh draw, A1999, would be free, but the search gives up after ten and must not
    // reach it.
    QTest::newRow("ten live draws")
        << ten << 0 << (ten + QStringList{"A1999"}) << ""
        << kFailed + "No free access code was found, please try again." << false;
    // A check that fails must not be read as "code is free", or a live code of another account
    // could be overwritten.
    QTest::newRow("failing check") << QStringList{} << 0 << QStringList{"A1000"} << ""
                                   << "" << true;
}

void TestAccessCode::collision()
{
    QFETCH(QStringList, foreign);
    QFETCH(int, hoursAhead);
    QFETCH(QStringList, draws);
    QFETCH(QString, code);
    QFETCH(QString, reply);
    QFETCH(bool, headFails);
    if (!m_noPeers.isEmpty())
        QSKIP(qPrintable(m_noPeers));

    seedMembers();
    m_peers.use(CodePeer::Working);
    if (headFails)
        QVERIFY(m_peers.peer.arm("status", "HEAD", "A1000", 1, QJsonObject{{"status", 500}}));
    const QByteArray other = "9,ZZ,other@example.com";
    // Stored before the clock is moved, so that the codes have their real age and only the
    // application's view of the time runs ahead.
    for (const QString& c : foreign)
        QVERIFY(m_peers.putForeign(c, other));
    // For 25 hours this adds 90000 seconds.
    if (hoursAhead)
        Utils::setNow(QDateTime::currentDateTime().addSecs(hoursAhead * 3600));
    StaffManager m;
    CodePeer::draws(draws);
    const QString answer = m.staffConnectCode(1);
    const QStringList sent = m_peers.requests();
    Utils::setNow(QDateTime());

    StaffItem* item = m.getStaffItem(1);
    if (code.isEmpty()) {
        if (headFails)
            QVERIFY2(answer.startsWith(kFailed) && answer.size() > kFailed.size(),
                     qPrintable(answer));
        else
            QCOMPARE(answer, reply);
        QCOMPARE(item->accessCode(), QStringLiteral("B2000"));
        QCOMPARE(storedStaff("2"), kOld);
        QCOMPARE(sent.filter(QRegularExpression("^PUT")).size(), 0);
        // One HEAD for each of the ten draws, while a failing check ends the search at the first.
        QCOMPARE(sent.filter(QRegularExpression("^HEAD")).size(), headFails ? 1 : 10);
    } else {
        QCOMPARE(answer, message(code, "JS"));
        QCOMPARE(item->accessCode(), code);
        // For the day-old code this also shows that the other account's content was replaced by
        // this member's.
        QCOMPARE(m_peers.content(code), QByteArray("2,JS,shop@example.com"));
    }
    // Codes still in another account's use keep their content.
    for (const QString& c : foreign)
        if (c != code)
            QCOMPARE(m_peers.content(c), other);
}

QTEST_GUILESS_MAIN(TestAccessCode)

#include "tst_access_code.moc"
