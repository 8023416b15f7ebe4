/*
 * Feeds fixed replies to the functions that turn a mail check answer into a number and a text,
 * with no network involved. The numbers share one scale, which getMailCheckMessage() words for the
 * user: 2 is good, 1 a doubtful mailbox, 0 no verdict, -1 a bad domain and -2 a bad format.
 */
#include "cloud/cloudcomms.h"

#include <QTest>

// The answers of the e-mail check services, mapped to results and texts.
class TestMailCheck : public QObject
{
    Q_OBJECT
private slots:
    void checkService_data();
    void checkService();
    void validation_data();
    void validation();
    void messages();
};

void TestMailCheck::checkService_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    // A high score outweighs a failed mailbox check. 0.9 is enough for that and 0.8 is not, as the
    // "unconfirmed" row shows.
    QTest::newRow("high score") << QByteArray(R"({"score":0.9,"smtp_check":false})") << 2 << "";
    QTest::newRow("bad format") << QByteArray(R"({"score":0.1,"format_valid":false})") << -2
                                << "Invalid email format";
    QTest::newRow("no mx") << QByteArray(R"({"score":0.3,"mx_found":false,"domain":"x.yz"})") << -1
                           << "Please check the email domain: x.yz";
    QTest::newRow("smtp ok") << QByteArray(R"({"score":0.8,"smtp_check":true})") << 2 << "";
    // A suggested spelling lowers a confirmed mailbox from 2 to 1.
    QTest::newRow("smtp ok, suggestion")
        << QByteArray(R"({"score":0.5,"smtp_check":true,"did_you_mean":"a@gmail.com"})") << 1
        << "Possibly an invalid email address:\nDid you mean: a@gmail.com?";
    QTest::newRow("unconfirmed") << QByteArray(R"({"score":0.8,"smtp_check":false,"user":"ann"})")
                                 << 1 << "Cannot confirm the mailbox for: ann";
    // The same result as the row before, but the lower score changes the wording from "cannot
    // confirm" to "no mailbox".
    QTest::newRow("no mailbox") << QByteArray(R"({"score":0.4,"smtp_check":false,"user":"ann"})")
                                << 1 << "No mailbox found for: ann";
    // The failure flag wins over the score of 0.9. Like a reply that cannot be read, it gives 0
    // and no text.
    QTest::newRow("success false") << QByteArray(R"({"success":false,"score":0.9})") << 0 << "";
    QTest::newRow("not json") << QByteArray("<html>busy</html>") << 0 << "";
    QTest::newRow("empty") << QByteArray() << 0 << "";
}

void TestMailCheck::checkService()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, result);
    QFETCH(QString, message);
    // Filled beforehand, so that rows without a message prove the old text is cleared.
    QString text = "stale";
    QCOMPARE(mapEmailCheckReply(reply, &text), result);
    QCOMPARE(text, message);
}

void TestMailCheck::validation_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    const QString a = "a@b.co";
    QTest::newRow("valid") << QByteArray(R"({"is_valid": true})") << 2 << "";
    QTest::newRow("no mx") << QByteArray(R"({"is_valid": false, "reason": "No MX records"})") << -1
                           << "Invalid email (the part after the @ is incorrect). " + a;
    // The reason may be a list as well as a plain string.
    QTest::newRow("no mailbox") << QByteArray(
        R"({"is_valid": false, "reason": ["mailbox_does_not_exist"]})")
                                << 1 << "Invalid email, there is no mailbox for: " + a;
    // A refusal without a reason counts as -1, while a reason that is not recognised gives 0 and
    // is quoted in the text.
    QTest::newRow("no reason") << QByteArray(R"({"is_valid": false})") << -1
                               << "Invalid email, please check: " + a;
    QTest::newRow("other reason") << QByteArray(R"({"is_valid": false, "reason": "odd"})") << 0
                                  << "Invalid email, please check: " + a + " reason: odd";
}

void TestMailCheck::validation()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, result);
    QFETCH(QString, message);
    QString text;
    QCOMPARE(mapMailValidationReply(reply, "a@b.co", &text), result);
    QCOMPARE(text, message);
}

void TestMailCheck::messages()
{
    QCOMPARE(getMailCheckMessage(-2), QString("The email format is not correct"));
    QCOMPARE(getMailCheckMessage(-1), QString("The email domain appears to be incorrect"));
    QCOMPARE(getMailCheckMessage(1), QString("Cannot verify the customer mailbox exists"));
    // Good and undecided results have no text, so an empty message alone does not mean that the
    // address was confirmed.
    QCOMPARE(getMailCheckMessage(2), QString());
    QCOMPARE(getMailCheckMessage(0), QString());
}

QTEST_GUILESS_MAIN(TestMailCheck)
#include "tst_mail_check.moc"
