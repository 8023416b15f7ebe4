/*
 * Checks three groups of text helpers in Utils: conversion between millimetres and inches, the
 * sorting of a pasted address block into fields, and the lookup between user IDs and user names.
 * Each has a table of rows and one slot that calls the helper and compares. The unit and address
 * rows depend on their arguments alone, while the user rows first write the lists and the own user
 * into Utils::settings. That store is set up by initTestCase and keeps its values from row to row,
 * so each user row sets or removes both lists.
 */
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "tests/support/testsupport.h"

#include <QRegularExpression>
#include <QTest>

class TestUnitsAddressUsers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mm2Inches_data();
    void mm2Inches();
    void inches2mm_data();
    void inches2mm();
    void tidyAddress_data();
    void tidyAddress();
    void users_data();
    void users();
};

void TestUnitsAddressUsers::initTestCase()
{
    TestSupport::initApplicationFolders();
}

void TestUnitsAddressUsers::mm2Inches_data()
{
    QTest::addColumn<int>("mm");
    QTest::addColumn<QString>("inches");
    // Zero, negative lengths and lengths from 10000 up give an empty string; 9999 is the largest
    // value here that is still converted.
    QTest::newRow("0") << 0 << QString();
    // Results are rounded to the nearest eighth and the fraction is reduced: 6 / 25.4 is 0.236
    // inches or 1.89 eighths, which rounds to 2/8 and is shown as 1/4. Below one inch the whole
    // part is still written, as 0.
    QTest::newRow("6") << 6 << QStringLiteral("0 1/4");
    QTest::newRow("10") << 10 << QStringLiteral("0 3/8");
    // 25 mm are 7.87 eighths, rounded to 8. A full eight eighths must carry into the whole inches
    // and leave no fraction.
    QTest::newRow("25") << 25 << QStringLiteral("1");
    QTest::newRow("813") << 813 << QStringLiteral("32");
    QTest::newRow("822") << 822 << QStringLiteral("32 3/8");
    QTest::newRow("1219 half") << 1219 << QStringLiteral("48");
    QTest::newRow("1232 half") << 1232 << QStringLiteral("48 1/2");
    // 9999 / 25.4 is 393.66 inches, or 3149.3 eighths; 3149 is 393 times 8 plus 5.
    QTest::newRow("9999") << 9999 << QStringLiteral("393 5/8");
    QTest::newRow("10000") << 10000 << QString();
    QTest::newRow("-10") << -10 << QString();
}

void TestUnitsAddressUsers::mm2Inches()
{
    QFETCH(int, mm);
    QFETCH(QString, inches);
    QCOMPARE(Utils::mm2Inches(mm), inches);
}

void TestUnitsAddressUsers::inches2mm_data()
{
    QTest::addColumn<QString>("inches");
    QTest::addColumn<QString>("mm");
    // Both this row and the next mean 1.125 inches, which is 28.575 mm. Written as a fraction it
    // is cut to 28, written as a decimal it is rounded to 29, so the two paths must not be merged
    // without care.
    QTest::newRow("fraction is cut") << QStringLiteral("1 1/8") << QStringLiteral("28");
    QTest::newRow("decimal is rounded") << QStringLiteral("1.125") << QStringLiteral("29");
    QTest::newRow("empty") << QString() << QString();
    // Two kinds of bad input are told apart: text that is no number gives "0", while empty input,
    // a zero denominator and a result too large for an int give an empty string.
    QTest::newRow("no number") << QStringLiteral("abc") << QStringLiteral("0");
    QTest::newRow("inf is no number") << QStringLiteral("inf") << QStringLiteral("0");
    QTest::newRow("zero denominator") << QStringLiteral("1 1/0") << QString();
    QTest::newRow("beyond int") << QStringLiteral("1e30") << QString();
}

void TestUnitsAddressUsers::inches2mm()
{
    QFETCH(QString, inches);
    QFETCH(QString, mm);
    QCOMPARE(Utils::inches2mm(inches), mm);
}

void TestUnitsAddressUsers::tidyAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("emailsBefore");
    QTest::addColumn<QString>("phonesBefore");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("postcode");
    QTest::addColumn<QString>("emails");
    QTest::addColumn<QString>("phones");

    // Marks fields the helper must leave alone. An empty expected value means something else: the
    // field was written, with nothing in it.
    const QString untouched = QStringLiteral("(untouched)");
    // Shows every clean-up at once: double blanks shrink to one, names and streets get capitals,
    // the postcode goes to upper case and the e-mail to lower case. The phone number keeps its
    // blanks.
    QTest::newRow("comma block")
        << "ann  lee, 12 high street,leeds, ls1 4ab, 0113 496 0000,Ann.Lee@Example.com" << QString()
        << QString() << "Ann Lee"
        << "12 High Street\nLeeds"
        << "LS1 4AB"
        << "ann.lee@example.com"
        << "0113 496 0000";
    QTest::newRow("br tags")
        << "ann  lee<br>12 high street<br>leeds<br>ls1 4ab<br>0113 496 0000<br>Ann.Lee@Example.com"
        << QString() << QString() << "Ann Lee"
        << "12 High Street\nLeeds"
        << "LS1 4AB"
        << "ann.lee@example.com"
        << "0113 496 0000";
    // Only the lower-case tag separates lines. The whole text therefore is one line and becomes
    // the name, and the address ends up empty.
    QTest::newRow("upper-case BR is no break")
        << "ann lee<BR>leeds" << QString() << QString() << "Ann Lee<BR>leeds" << QString()
        << untouched << QString() << QString();
    // A line that mixes digits and letters belongs to the address; only a line of digits and
    // blanks is taken as a phone number.
    QTest::newRow("house number street") << "Ann, 12 High Street" << QString() << QString() << "Ann"
                                         << "12 High Street" << untouched << QString() << QString();
    QTest::newRow("plus phone is an address line")
        << "Ann\n+44 20 7946 0000" << QString() << QString() << "Ann"
        << "+44 20 7946 0000" << untouched << QString() << QString();
    // A postcode is recognised only when it has the line to itself. With the town behind it the
    // line goes to the address whole.
    QTest::newRow("postcode after town")
        << "Ann\nSW1A 1AA London" << QString() << QString() << "Ann"
        << "SW1A 1AA London" << untouched << QString() << QString();
    // Each postcode line overwrites the one before, so LS1 4AB replaces SW1A 1AA. Nothing is then
    // left for the address.
    QTest::newRow("lone number is a phone, last postcode wins")
        << "Ann,12,sw1a 1aa,ls1 4ab" << QString() << QString() << "Ann" << QString() << "LS1 4AB"
        << QString() << "12";
    // The name comes from the first line only. When that line is an e-mail, the name is left alone
    // and "Ann Lee" on the second line starts the address.
    QTest::newRow("e-mail first") << "a@b.com\nann lee\nleeds" << QString() << QString()
                                  << untouched << "Ann Lee\nLeeds" << untouched << "a@b.com"
                                  << QString();
    // A blank first line still counts as the name line: the name is overwritten with an empty
    // text, not left as it was.
    QTest::newRow("blank first line") << "   \nleeds" << QString() << QString() << QString()
                                      << "Leeds" << untouched << QString() << QString();
    // A blank line after the first is kept as an empty address line, hence the line break in front
    // of Leeds.
    QTest::newRow("blank later line") << "Ann\n \nleeds" << QString() << QString() << "Ann"
                                      << "\nLeeds" << untouched << QString() << QString();
    // Found e-mails and phones are added to what the fields already hold, with different
    // separators: a bare comma for e-mails, a comma and a blank for phones.
    QTest::newRow("appended to filled fields")
        << "Ann,c@d.com,01234 567890,e@f.com,0777"
        << "a@b.com"
        << "0113"
        << "Ann" << QString() << untouched << "a@b.com,c@d.com,e@f.com"
        << "0113, 01234 567890, 0777";
}

void TestUnitsAddressUsers::tidyAddress()
{
    QFETCH(QString, text);
    QFETCH(QString, emailsBefore);
    QFETCH(QString, phonesBefore);
    QString name = QStringLiteral("(untouched)");
    // Unlike name and postcode, the address is overwritten in every row, so this start value must
    // never show up in a result.
    QString address = QStringLiteral("(replaced)");
    QString postcode = QStringLiteral("(untouched)");
    QString emails = emailsBefore;
    QString phones = phonesBefore;
    // A copy from before the call, because the helper changes text in place.
    const QString original = text;
    Utils::tidyAddress(text, name, address, postcode, emails, phones);
    // QTEST compares with the column of the given name in the current row, which is why the
    // expected values are not fetched above.
    QTEST(name, "name");
    QTEST(address, "address");
    QTEST(postcode, "postcode");
    QTEST(emails, "emails");
    QTEST(phones, "phones");
    // The caller's text is rewritten with its separators as line breaks.
    QCOMPARE(text,
             QString(original)
                 .replace(QStringLiteral("<br>"), QStringLiteral("\n"))
                 .replace(QLatin1Char(','), QLatin1Char('\n')));
}

void TestUnitsAddressUsers::users_data()
{
    QTest::addColumn<bool>("toUser");
    QTest::addColumn<QVariant>("uidList");
    QTest::addColumn<QVariant>("users");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("logged");

    // One-entry lists are stored as plain text, as the INI store gives them back.
    const QVariant one = QStringLiteral("jd");
    const QVariant oneName = QStringLiteral("John Doe");
    // An invalid QVariant tells users() to remove the key, so the lists are absent and not merely
    // empty.
    const QVariant none;
    // Lies below every QtMsgType value, so it cannot be mistaken for a level. The level column is
    // an int to make room for it.
    const int quiet = -1;
    // The own user is resolved from userID_s and userName_s and needs no entry in the lists.
    QTest::newRow("own ID, empty lists") << true << none << none << "me"
                                         << "My Name" << quiet << QString();
    QTest::newRow("listed ID") << true << one << oneName << "jd"
                               << "John Doe" << quiet << QString();
    // An ID that cannot be resolved is returned unchanged, with a warning. An unknown name also
    // comes back unchanged, but is logged as critical.
    QTest::newRow("unknown ID") << true << one << oneName << "zz"
                                << "zz" << int(QtWarningMsg) << "^zz not found in uids list$";
    // This name and the next one pass through unchanged and, unlike other unknown IDs, without a
    // log entry.
    QTest::newRow("Durvik") << true << none << none << "Durvik"
                            << "Durvik" << quiet << QString();
    QTest::newRow("VeskTime") << true << none << none << "VeskTime"
                              << "VeskTime" << quiet << QString();
    // "kk" is at index 1 of the IDs, but the names have one entry only. The index must be checked
    // against the second list before it is used.
    QTest::newRow("users list short")
        << true << QVariant(QStringList{"jd", "kk"}) << oneName << "kk"
        << "kk" << int(QtCriticalMsg) << "^kk index not found in users list$";
    QTest::newRow("own name, empty lists") << false << none << none << "My Name"
                                           << "me" << quiet << QString();
    QTest::newRow("listed name") << false << one << oneName << "John Doe"
                                 << "jd" << quiet << QString();
    QTest::newRow("unknown name") << false << one << oneName << "Nobody"
                                  << "Nobody" << int(QtCriticalMsg)
                                  << "^Nobody not found in users list$";
    // The same mismatch the other way round: "Kim" is at index 1 of the names and there is just
    // one ID.
    QTest::newRow("uid list short")
        << false << one << QVariant(QStringList{"John Doe", "Kim"}) << "Kim"
        << "Kim" << int(QtCriticalMsg) << "^Kim index not found in uids list$";
}

void TestUnitsAddressUsers::users()
{
    QFETCH(bool, toUser);
    QFETCH(QVariant, uidList);
    QFETCH(QVariant, users);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QFETCH(int, level);
    QFETCH(QString, logged);

    appSettings* s = Utils::settings;
    // The own user that the "own ID" and "own name" rows rely on.
    s->setValue(QStringLiteral("userID_s"), QStringLiteral("me"));
    s->setValue(QStringLiteral("userName_s"), QStringLiteral("My Name"));
    for (const auto& [key, value] : {std::pair<QString, QVariant>{"uidList", uidList},
                                     std::pair<QString, QVariant>{"users", users}}) {
        // Removing the key matters as much as setting it: otherwise a row without lists would
        // still find those of the row before.
        if (value.isValid())
            s->setValue(key, value);
        else
            s->remove(key);
    }

    // Quiet rows must log nothing at all, so the full capture is compared with an empty list.
    if (level < 0) {
        TestSupport::MessageCapture capture;
        QCOMPARE(toUser ? Utils::uid2User(input) : Utils::user2Uid(input), expected);
        QCOMPARE(capture.messages(), QStringList());
    } else {
        // The test fails if this message does not come. The patterns are anchored at both ends, so
        // extra text in the message counts as a mismatch.
        QTest::ignoreMessage(QtMsgType(level), QRegularExpression(logged));
        QCOMPARE(toUser ? Utils::uid2User(input) : Utils::user2Uid(input), expected);
    }
}

QTEST_GUILESS_MAIN(TestUnitsAddressUsers)
#include "tst_units_address_users.moc"
