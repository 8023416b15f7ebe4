// New order IDs: the dated form with its daily sequence, custom numbers, files that block an ID,
// exhaustion, and the validator every outside ID passes.
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The clock for every test, which is why the expected dated IDs begin with 240305: year, month,
// day.
const QDateTime march5(QDate(2024, 3, 5), QTime(12, 0));
// 2024 is a leap year, so 5 March is day 31 + 29 + 5 = 65.
const int march5Doy = 65;

// The path is relative to the orders folder: a bare ID lands in that folder itself, "posted/12" in
// a folder below it. A failed QVERIFY leaves only this helper; the calling test is marked as
// failed but runs on.
void touch(const QString& relative)
{
    QVERIFY(TestSupport::writeFile(Utils::ordersFolder + relative, "{}"));
}

// The parts are joined without a separator, so each folder entry has to bring its own trailing
// slash or be empty.
bool existsAnywhere(const QString& id)
{
    for (const QString& folder : qAsConst(Utils::orderState2Folder)) {
        if (QFileInfo::exists(Utils::ordersFolder + folder + id))
            return true;
    }
    return false;
}

}

// Each test prepares settings and blocking files, calls newOrderID() and checks both the ID and
// the counter left in the store. init() fixes the date, empties the order folders and sets device
// 3 and user AB, so the plain result is 240305-3AB-1. One VeskOrder can serve all tests because
// the numbering lives in the settings and the files.
class TestOrderIds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    // Takes the fixed date away again once all tests have run.
    void cleanupTestCase() { Utils::setNow(QDateTime()); }
    void dated_data();
    void dated();
    void custom_data();
    void custom();
    void badAffix_data();
    void badAffix();
    void exhaustedDated();
    void exhaustedCustom();
    void badDeviceAndUser();
    void validator_data();
    void validator();

private:
    // Its parent is the test object, which destroys it, so no delete is needed.
    VeskOrder* m_order = nullptr;
};

void TestOrderIds::initTestCase()
{
    TestSupport::initApplicationFolders();
    m_order = new VeskOrder(this);
}

// Runs before every data row, so neither files nor counters from one row can change the next ID.
void TestOrderIds::init()
{
    Utils::setNow(march5);
    for (const QString& folder : qAsConst(Utils::orderState2Folder)) {
        QDir dir(Utils::ordersFolder + folder);
        for (const QString& name : dir.entryList(QDir::Files))
            dir.remove(name);
    }
    // The keys are removed and not set to zero, because some rows test what happens when a key is
    // missing.
    for (const char* key : {"doy", "orderSeq", "ordnum", "ordpre", "orderpost", "device_n"})
        Utils::settings->remove(QString::fromLatin1(key));
    Utils::settings->setValue(QStringLiteral("device_n"), 3);
    // Set again each time, since badDeviceAndUser() changes this value and then removes it.
    Utils::settings->setValue(QStringLiteral("userID_s"), QStringLiteral("AB"));
}

// doy and seq are the day and last number in the store before the call; a doy of -1 means that no
// day is stored. storedSeq is the number left afterwards.
void TestOrderIds::dated_data()
{
    QTest::addColumn<int>("doy");
    QTest::addColumn<int>("seq");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("device");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("storedSeq");
    QTest::newRow("same day") << march5Doy << 11 << QStringList() << true << "240305-3AB-12" << 12;
    // The stored day is 64 and today is 65, so the old count of 40 is dropped and numbering starts
    // at 1.
    QTest::newRow("first of the day")
        << march5Doy - 1 << 40 << QStringList() << true << "240305-3AB-1" << 1;
    QTest::newRow("never started") << -1 << 0 << QStringList() << true << "240305-3AB-1" << 1;
    // Numbers 1 to 3 are taken in three different folders, so the first free one is 4, and the
    // store has to move on to 4 as well.
    QTest::newRow("files in the way")
        << -1 << 0 << QStringList{"240305-3AB-1", "in/240305-3AB-2", "post/240305-3AB-3"} << true
        << "240305-3AB-4" << 4;
    QTest::newRow("xfer blocks") << -1 << 0 << QStringList{"xfer/240305-3AB-1"} << true
                                 << "240305-3AB-2" << 2;
    QTest::newRow("posted blocks")
        << -1 << 0 << QStringList{"posted/240305-3AB-1"} << true << "240305-3AB-2" << 2;
    // The backup's file name has "-b" after the ID, so it is not the same name and number 1 stays
    // free.
    QTest::newRow("backup does not block")
        << -1 << 0 << QStringList{"b/240305-3AB-1-b"} << true << "240305-3AB-1" << 1;
    // Without a device number that part is left out and the user ID follows the date directly.
    QTest::newRow("no device number") << -1 << 0 << QStringList() << false << "240305-AB-1" << 1;
}

void TestOrderIds::dated()
{
    QFETCH(int, doy);
    QFETCH(int, seq);
    QFETCH(QStringList, files);
    QFETCH(bool, device);
    QFETCH(QString, expected);
    QFETCH(int, storedSeq);
    if (doy != -1)
        Utils::settings->setValue(QStringLiteral("doy"), doy);
    Utils::settings->setValue(QStringLiteral("orderSeq"), seq);
    if (!device)
        Utils::settings->remove(QStringLiteral("device_n"));
    for (const QString& file : qAsConst(files))
        touch(file);
    QCOMPARE(m_order->newOrderID(), expected);
    QCOMPARE(Utils::settings->value(QStringLiteral("orderSeq")).toInt(), storedSeq);
    QCOMPARE(Utils::settings->value(QStringLiteral("doy")).toInt(), march5Doy);

    // The next day starts again at 1.
    Utils::setNow(march5.addDays(1));
    // Every call uses up a number. This one takes 1 for the new day, so the call on the next line
    // has to end in -2.
    QVERIFY(m_order->newOrderID().startsWith(QStringLiteral("240306-")));
    QVERIFY(m_order->newOrderID().endsWith(QStringLiteral("-2")));
}

void TestOrderIds::custom_data()
{
    QTest::addColumn<QString>("ordnum");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("stored");
    // The text is read as a number, so the zeros are lost: 99 is used and 100 is stored for the
    // next order.
    QTest::newRow("leading zeros") << "0099"
                                   << ""
                                   << "" << QStringList() << "99"
                                   << "100";
    // 12 is taken, so 13 is used and the store moves to 14, past both.
    QTest::newRow("posted blocks") << "12"
                                   << ""
                                   << "" << QStringList{"posted/12"} << "13"
                                   << "14";
    // The ID is AB20, 10000 and -xyz joined together, but only the number is counted up and
    // stored.
    QTest::newRow("prefix and suffix") << "10000"
                                       << "AB20"
                                       << "-xyz" << QStringList() << "AB2010000-xyz"
                                       << "10001";
    // What is not a plain number gives a dated ID, and the setting stays as the user typed it. The
    // next two rows do the same for a negative number and for an empty setting.
    QTest::newRow("letters") << "12a"
                             << ""
                             << "" << QStringList() << "240305-3AB-1"
                             << "12a";
    QTest::newRow("negative") << "-5"
                              << ""
                              << "" << QStringList() << "240305-3AB-1"
                              << "-5";
    QTest::newRow("off") << ""
                         << ""
                         << "" << QStringList() << "240305-3AB-1"
                         << "";
}

void TestOrderIds::custom()
{
    QFETCH(QString, ordnum);
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    QFETCH(QString, stored);
    Utils::settings->setValue(QStringLiteral("ordnum"), ordnum);
    Utils::settings->setValue(QStringLiteral("ordpre"), prefix);
    Utils::settings->setValue(QStringLiteral("orderpost"), suffix);
    for (const QString& file : qAsConst(files))
        touch(file);
    QCOMPARE(m_order->newOrderID(), expected);
    QCOMPARE(Utils::settings->value(QStringLiteral("ordnum")).toString(), stored);
}

void TestOrderIds::badAffix_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("slash prefix") << "a/b"
                                  << "";
    QTest::newRow("dot prefix") << "x."
                                << "";
    QTest::newRow("backslash suffix") << ""
                                      << "\\x";
    QTest::newRow("semicolon suffix") << ""
                                      << ";1";
}

// A bad prefix or suffix is not repaired: the whole custom form is dropped for a dated ID, and
// number 12 is not used up.
void TestOrderIds::badAffix()
{
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    Utils::settings->setValue(QStringLiteral("ordnum"), QStringLiteral("12"));
    Utils::settings->setValue(QStringLiteral("ordpre"), prefix);
    Utils::settings->setValue(QStringLiteral("orderpost"), suffix);
    // Has to be set up before the call. It also fails the test if the message does not come.
    QTest::ignoreMessage(
        QtCriticalMsg, QRegularExpression(QStringLiteral("Invalid order number prefix or suffix")));
    QCOMPARE(m_order->newOrderID(), QStringLiteral("240305-3AB-1"));
    QCOMPARE(Utils::settings->value(QStringLiteral("ordnum")).toString(), QStringLiteral("12"));
}

// Numbers 1 to 50 are all taken, so the search reports an error after 50 tries, yet the call still
// returns 51, which is free and is stored.
void TestOrderIds::exhaustedDated()
{
    for (int i = 1; i <= 50; ++i)
        touch(QStringLiteral("posted/240305-3AB-%1").arg(i));
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(QStringLiteral(
                             "Cannot create a unique order ID, at least 50 files already exist")));
    const QString id = m_order->newOrderID();
    QCOMPARE(id, QStringLiteral("240305-3AB-51"));
    QVERIFY(!existsAnywhere(id));
    QCOMPARE(Utils::settings->value(QStringLiteral("orderSeq")).toInt(), 51);
}

// After 100 taken numbers the custom form is given up for a dated ID. The counter still moves to
// 101, so a later call does not try the same hundred again.
void TestOrderIds::exhaustedCustom()
{
    Utils::settings->setValue(QStringLiteral("ordnum"), QStringLiteral("1"));
    for (int i = 1; i <= 100; ++i)
        touch(QString::number(i));
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(QStringLiteral(
                             "Cannot create a unique ordernum, at least 100 files already exist")));
    const QString id = m_order->newOrderID();
    QCOMPARE(id, QStringLiteral("240305-3AB-1"));
    QVERIFY(!existsAnywhere(id));
    QCOMPARE(Utils::settings->value(QStringLiteral("ordnum")).toString(), QStringLiteral("101"));
}

// The two parts fail differently: a bad device number is left out, while a bad user ID is replaced
// by "x", which gives 240305-x-1.
void TestOrderIds::badDeviceAndUser()
{
    Utils::settings->setValue(QStringLiteral("device_n"), QStringLiteral("../3"));
    Utils::settings->setValue(QStringLiteral("userID_s"), QStringLiteral("A/B"));
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(QStringLiteral("Invalid device number")));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("Invalid user ID")));
    QCOMPARE(m_order->newOrderID(), QStringLiteral("240305-x-1"));
    Utils::settings->remove(QStringLiteral("userID_s"));
    // A missing user ID gives "x" just as a bad one does. The number is 2 because the first call
    // used 1.
    QCOMPARE(m_order->newOrderID(), QStringLiteral("240305-x-2"));
}

// The accepted rows use ASCII letters, digits, dashes, underscores and inner blanks. An ID becomes
// a file name, so separators and dots are refused.
void TestOrderIds::validator_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("valid");
    QTest::newRow("dated") << "240305-3AB-12" << true;
    QTest::newRow("custom") << "AB2010000-xyz" << true;
    QTest::newRow("uuid") << "3f2a9c1e-8b4d-4e2f-9a1b-0c3d5e7f9a2b" << true;
    QTest::newRow("blank inside") << "Job 12_a" << true;
    QTest::newRow("empty") << "" << false;
    // A blank is allowed inside an ID, but an ID of blanks alone counts as empty.
    QTest::newRow("blanks") << "   " << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("dotdot") << ".." << false;
    QTest::newRow("dot") << "a.b" << false;
    QTest::newRow("semicolon") << "a;b" << false;
    QTest::newRow("control") << "a\tb" << false;
    // In a regular expression "$" also matches just before a final newline, so a check that relies
    // on it would let this one through.
    QTest::newRow("trailing newline") << "ab\n" << false;
    // A test for letters in the Unicode sense would accept the last character; only ASCII letters
    // may pass.
    QTest::newRow("non-ascii letter") << QString::fromUtf8("caf\xc3\xa9") << false;
}

void TestOrderIds::validator()
{
    QFETCH(QString, id);
    QFETCH(bool, valid);
    QCOMPARE(Utils::isValidOrderID(id), valid);
}

QTEST_MAIN(TestOrderIds)
#include "tst_orderids.moc"
