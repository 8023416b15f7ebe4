/*
 * Exercises the password side of CloudComms: checking, writing, mailing a temporary password and
 * changing it. Before each row init() writes a new record for the shop's account, so a test may
 * replace the password without spoiling the next one. The record is the object "<email>/enc",
 * which tests also read, overwrite or remove directly through AccountPeer. Expected texts are
 * compared with what the call returns, and an empty string means success. A successful check also
 * leaves a time under "pwrst" in the settings.
 */
#include "accountpeer.h"

#include "cloud/accountpassword.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {
const QString kShop = QStringLiteral("shop@example.com");
const QString kPassword = QStringLiteral("Secret12");
const QString kIncorrect = QStringLiteral("Incorrect password");
// Expected for every stored record that exists but can't be used, whatever is wrong with it; a
// missing object gives kNoAccount instead.
const QString kDisabled = QStringLiteral("Your account is disabled.\nContact: support@vesk.test");
// The address follows exactly as it was passed in, with its case and even a line break kept.
const QString kNoAccount = QStringLiteral("There is no Varlo Shutters account for ");

// Joins scheme, iterations, salt and digest with '$'. The default sizes are those writtenRecord()
// expects of a real record, so a row can spoil one property and leave the others well formed. The
// digest is filler, not computed from a password.
QByteArray digestRecord(int iterations, int saltBytes = 16, int digestBytes = 32)
{
    return "pbkdf2-sha256$" + QByteArray::number(iterations) + '$'
        + QByteArray(saltBytes, 's').toBase64() + '$' + QByteArray(digestBytes, 'd').toBase64();
}
}

class TestPasswords : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void check_data();
    void check();
    void writtenRecord();
    void disabled_data();
    void disabled();
    void forgot_data();
    void forgot();
    void temporaryForm();
    void reset_data();
    void reset();

private:
    AccountPeer m_peers{QStringLiteral("passwords_s3"), QStringLiteral("passwords_mail")};
    CloudComms* m_cloud = nullptr;
    // Why the tests can't run, or empty if they can. Filled once by initTestCase(); init() turns
    // it into a skip.
    QString m_noPeers;
};

void TestPasswords::initTestCase()
{
    TestSupport::initApplicationFolders();
    m_noPeers = m_peers.prepare();
}

void TestPasswords::init()
{
    if (!m_noPeers.isEmpty())
        QSKIP(qPrintable(m_noPeers));
    m_cloud = m_peers.use();
    // Written again for each row because forgot() and reset() replace the password.
    QVERIFY(m_cloud->_setPwd(kShop, kPassword));
    // The order matters to forgot(), which compares requests() with an empty list for some
    // addresses: the write by _setPwd comes before the reset.
    m_peers.peer.reset();
}

void TestPasswords::check_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expected");
    // The wrong rows are near misses of "Secret12", for example "Secret1" from left(7) and
    // "secret12" from toLower(), so a comparison that ignores length or case would be noticed.
    QTest::newRow("right") << kPassword << QString();
    QTest::newRow("wrong") << "Secret13" << kIncorrect;
    QTest::newRow("empty") << "" << kIncorrect;
    QTest::newRow("longer") << kPassword + "3" << kIncorrect;
    QTest::newRow("shorter") << kPassword.left(7) << kIncorrect;
    QTest::newRow("other case") << kPassword.toLower() << kIncorrect;
}

void TestPasswords::check()
{
    QFETCH(QString, password);
    QFETCH(QString, expected);
    m_cloud->checkPwd(kShop, QStringLiteral("x")); // leaves a message that success must not keep
    // Removed after the call above and before the one under test, so a stamp found below can only
    // come from the latter.
    Utils::settings->remove("pwrst");
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QCOMPARE(m_cloud->checkPwd(kShop, password), expected);
    // Empty for a wrong password too: that text comes only as the return value, while disabled()
    // finds its text in both places.
    QCOMPARE(m_cloud->lastMessage(), QString());
    // The default 0 stands for "no stamp", which is what the wrong rows expect.
    const qint64 stamp = Utils::settings->value("pwrst", 0).toLongLong();
    if (expected.isEmpty())
        QVERIFY(stamp >= before && stamp <= QDateTime::currentMSecsSinceEpoch());
    else
        QCOMPARE(stamp, qint64(0));

    // The account test alone neither needs a password nor stamps the device.
    Utils::settings->remove("pwrst");
    QCOMPARE(m_cloud->checkAccount(kShop), QString());
    QVERIFY(!Utils::settings->contains("pwrst"));
    QVERIFY(!m_peers.diag().contains(kPassword.toUtf8()));
}

// init() has already stored this password once, so writing it again gives two records of the same
// password to compare.
void TestPasswords::writtenRecord()
{
    const QByteArray first = m_peers.get(kShop + "/enc");
    QVERIFY(m_cloud->_setPwd(kShop, kPassword));
    const QByteArray second = m_peers.get(kShop + "/enc");
    // 16 salt bytes make 22 Base64 characters and "==", 32 digest bytes make 43 and "=", so the
    // pattern fixes both lengths as well as the iteration count.
    const QRegularExpression form(
        QStringLiteral("^pbkdf2-sha256\\$100000\\$[A-Za-z0-9+/]{22}==\\$[A-Za-z0-9+/]{43}=$"));
    QVERIFY2(form.match(QString::fromLatin1(first)).hasMatch(), first.constData());
    QVERIFY2(form.match(QString::fromLatin1(second)).hasMatch(), second.constData());
    // Field 2 is the salt. It must be new on each write, or equal passwords would give equal
    // records.
    QVERIFY(first.split('$').at(2) != second.split('$').at(2));
    for (const QByteArray& stored : {first, second}) {
        QVERIFY(!stored.contains(kPassword.toUtf8()));
        // Field 3 is decoded first, because Base64 would hide a plain password from the check
        // above.
        QVERIFY(!QByteArray::fromBase64(stored.split('$').at(3)).contains(kPassword.toUtf8()));
        QVERIFY(AccountPassword::matches(stored, kPassword));
    }
}

void TestPasswords::disabled_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QByteArray>("record"); // "<missing>": no object
    QTest::addColumn<QString>("expected");
    const QString other = QStringLiteral("x@y.z");
    QTest::newRow("reversible form") << other << AccountPeer::reversible("Secret12") << kDisabled;
    QTest::newRow("empty") << other << QByteArray() << kDisabled;
    QTest::newRow("garbage") << other << QByteArray("not a record") << kDisabled;
    QTest::newRow("three fields") << other << QByteArray("pbkdf2-sha256$100000$c2FsdA==")
                                  << kDisabled;
    // Both ends of the iteration count are refused. Working through 10^9 rounds would also hold up
    // the caller for a long time.
    QTest::newRow("iterations 0") << other << digestRecord(0) << kDisabled;
    QTest::newRow("iterations 10^9") << other << digestRecord(1000000000) << kDisabled;
    // One byte less than the 16 of a written salt; the next row has one byte more than the 32 of a
    // digest.
    QTest::newRow("short salt") << other << digestRecord(100000, 15) << kDisabled;
    QTest::newRow("long digest") << other << digestRecord(100000, 16, 33) << kDisabled;
    QTest::newRow("missing") << other << QByteArray("<missing>") << kNoAccount + other;
    QTest::newRow("other case") << "Shop@example.com" << QByteArray("<missing>")
                                << kNoAccount + "Shop@example.com";
}

void TestPasswords::disabled()
{
    QFETCH(QString, email);
    QFETCH(QByteArray, record);
    QFETCH(QString, expected);
    if (record == "<missing>")
        m_peers.remove(email + "/enc");
    else
        QVERIFY(m_peers.put(email + "/enc", record));
    // The right password of the reversible form opens nothing either.
    QCOMPARE(m_cloud->checkPwd(email, kPassword), expected);
    QCOMPARE(m_cloud->lastMessage(), expected);
    QCOMPARE(m_cloud->checkAccount(email), expected);
    // The key isn't cleared in this function; check(), which runs earlier in slot order, leaves it
    // removed.
    QVERIFY(!Utils::settings->contains("pwrst"));
    m_peers.remove(email + "/enc");
}

void TestPasswords::forgot_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("accepted") << kShop << "ok"
                              << "An email with a temporary password has been sent to " + kShop;
    // The answer sounds friendly but doesn't count as accepted, and its body is returned to the
    // caller unchanged.
    QTest::newRow("not queued") << kShop << "noqueue"
                                << R"({"message": "Thank you."})";
    QTest::newRow("empty answer")
        << kShop << "empty"
        << "The message service returned an empty answer; nothing was sent.";
    QTest::newRow("no account") << "nobody@example.com"
                                << "ok" << kNoAccount + "nobody@example.com";
    // This and the next two rows hold characters that make an address no plain name. They get the
    // same text as an unknown account.
    QTest::newRow("slash") << "a/b@example.com"
                           << "ok" << kNoAccount + "a/b@example.com";
    QTest::newRow("backslash") << "a\\b@example.com"
                               << "ok" << kNoAccount + "a\\b@example.com";
    QTest::newRow("control") << "a\nb@example.com"
                             << "ok" << kNoAccount + "a\nb@example.com";
}

void TestPasswords::forgot()
{
    QFETCH(QString, email);
    QFETCH(QString, mode);
    QFETCH(QString, expected);
    const QByteArray before = m_peers.get(kShop + "/enc");
    const int mailsBefore = m_peers.mails().size();
    QVERIFY(m_peers.mailMode(mode));
    QCOMPARE(m_cloud->forgotPassword(email), expected);
    // Such an address must be turned down before anything is asked of the store. This is tested
    // here because checkPwd() below makes requests of its own.
    if (!Utils::isPlainName(email))
        QCOMPARE(m_peers.requests(), QStringList());

    const auto mails = m_peers.mails();
    if (mode != "ok" || email != kShop) {
        // Nothing accepted, nothing changed: the old password still works.
        QCOMPARE(m_peers.get(kShop + "/enc"), before);
        QCOMPARE(m_cloud->checkPwd(kShop, kPassword), QString());
        // Only a foreign address fixes the mail count; for the shop's own address the refused
        // modes leave it unchecked.
        if (email != kShop)
            QCOMPARE(mails.size(), mailsBefore);
        QVERIFY(m_peers.mailMode("ok"));
        return;
    }
    QCOMPARE(mails.size(), mailsBefore + 1);
    const auto& mail = mails.last();
    QCOMPARE(mail.value("to"), kShop);
    QCOMPARE(mail.value("from"), QString("Varlo Shutters Support <no-reply@mail.test>"));
    QCOMPARE(mail.value("subject"), QString("Your Varlo Shutters password"));
    QVERIFY(!mail.contains("h:Reply-To") && !mail.contains("cc") && !mail.contains("attachment"));
    // Anchored at both ends, so the mail may hold nothing else. The captured group is the password
    // that must work below.
    const QRegularExpression body(
        QStringLiteral("^Your temporary Varlo Shutters password is:\n([0-9A-Y]{8})\nYou can change "
                       "this from the Settings page of Varlo Shutters$"));
    const auto match = body.match(mail.value("text"));
    QVERIFY2(match.hasMatch(), qPrintable(mail.value("text")));
    const QString temporary = match.captured(1);
    QCOMPARE(m_cloud->checkPwd(kShop, temporary), QString());
    // The temporary password replaces the old one at once; they are never both valid.
    QCOMPARE(m_cloud->checkPwd(kShop, kPassword), kIncorrect);
    QVERIFY(!m_peers.diag().contains(temporary.toUtf8()));
    QVERIFY(!m_peers.diag().contains(kPassword.toUtf8()));
}

void TestPasswords::temporaryForm()
{
    const QRegularExpression form(QStringLiteral("^[0-9A-Y]{8}$"));
    QSet<QChar> seen;
    for (int i = 0; i < 400; ++i) {
        const QString t = CloudComms::drawTemporaryPassword();
        QVERIFY2(form.match(t).hasMatch(), qPrintable(t));
        for (const QChar c : t)
            seen.insert(c);
    }
    // 10 digits and the 25 letters A to Y make 35. The 400 draws give 3200 characters, about 91
    // for each if they are evenly spread, so one that never turns up means it can't be drawn.
    QCOMPARE(seen.size(), 35);
}

void TestPasswords::reset_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("forceLogin");
    QTest::addColumn<QString>("expected");
    QTest::newRow("wrong current") << "Secret13" << false << kIncorrect;
    // forceLogin is true here to show that a refused change uploads nothing even when an upload
    // was asked for.
    QTest::newRow("empty current") << "" << true << kIncorrect;
    QTest::newRow("changed") << kPassword << false << QString();
    QTest::newRow("changed, upload") << kPassword << true << QString();
}

void TestPasswords::reset()
{
    QFETCH(QString, current);
    QFETCH(bool, forceLogin);
    QFETCH(QString, expected);
    const QString fresh = QStringLiteral("NewPass34");
    // resetPassword() takes no address, so the account is set here.
    Utils::settings->setValue("regem_s", kShop);
    // A recognisable entry, searched for in the uploaded vlo.ini below.
    Utils::iniSettings->setValue("staff/1", "Admin:Administrator::");
    const QByteArray before = m_peers.get(kShop + "/enc");
    // Otherwise a file uploaded by an earlier row could pass for one from this call.
    m_peers.remove(kShop + "/rc/vlo.ini");

    QCOMPARE(m_cloud->resetPassword(current, fresh, forceLogin), expected);
    if (!expected.isEmpty()) {
        QCOMPARE(m_peers.get(kShop + "/enc"), before);
        // Nothing in this function clears the key, and a successful change leaves it set, so the
        // refused rows are listed first.
        QVERIFY(!Utils::iniSettings->contains("pwrst"));
    } else {
        QCOMPARE(m_cloud->checkPwd(kShop, fresh), QString());
        QCOMPARE(m_cloud->checkPwd(kShop, kPassword), kIncorrect);
        QVERIFY(Utils::iniSettings->value("pwrst", 0).toLongLong() > 0);
    }
    const QByteArray uploaded = m_peers.get(kShop + "/rc/vlo.ini");
    // Checked in both directions: the entry must be there after a successful change with
    // forceLogin, and must be absent in the other three rows.
    QCOMPARE(uploaded.contains("Admin:Administrator"), forceLogin && expected.isEmpty());
    const QByteArray diag = m_peers.diag();
    QVERIFY(!diag.contains(fresh.toUtf8()) && !diag.contains(kPassword.toUtf8()));
}

QTEST_GUILESS_MAIN(TestPasswords)
#include "tst_passwords.moc"
