#include "accountpeer.h"

#include "cloud/accountpassword.h"
#include "tests/admin/supplierfetchharness.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>
#include <quazip.h>
#include <quazipfile.h>

namespace {

// A zip of `base`'s entries with `extra` added.
QByteArray zipOf(const QByteArray& base, const QList<QPair<QString, QByteArray>>& extra)
{
    // The old archive is read completely into memory and written again as a new one. An empty
    // result means that some step failed, so callers have to check for it.
    QList<QPair<QString, QByteArray>> entries;
    QBuffer in;
    in.setData(base);
    QuaZip source(&in);
    if (!source.open(QuaZip::mdUnzip))
        return QByteArray();
    for (bool more = source.goToFirstFile(); more; more = source.goToNextFile()) {
        // A QuaZipFile made from an archive reads that archive's current entry, so the content
        // must be taken before goToNextFile() moves on. Leaving the loop body closes the entry.
        QuaZipFile file(&source);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        entries.append({source.getCurrentFileName(), file.readAll()});
    }
    source.close();
    // The additions go in after the old entries without a comparison of names, so a name already
    // present in the base would be written twice.
    entries += extra;
    QBuffer out;
    QuaZip zip(&out);
    if (!zip.open(QuaZip::mdCreate))
        return QByteArray();
    for (const auto& entry : entries) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.first))
            || file.write(entry.second) != entry.second.size())
            return QByteArray();
        // An archive being written can have one entry open at a time, so this one is closed before
        // the next round opens another.
        file.close();
    }
    // Closing writes the zip's central directory. The buffer is a readable archive only after
    // this, and the error code is asked for afterwards so that a failure here counts too.
    zip.close();
    return zip.getZipError() == 0 ? out.data() : QByteArray();
}

// Downloads of address files: every RETR under /Addresses/ but the stock file.
int addressRetrievals(const QString& fixture)
{
    int n = 0;
    // The condition adds 1 or 0 for each line: "RETR /Addresses/C123456.txt" adds 1, "RETR
    // /Addresses/StockV2.txt" adds 0. The log is not emptied here, so a caller needs the
    // difference of two counts.
    for (const QString& line : FetchHarness::logLines(fixture, QStringLiteral("commands.log")))
        n += line.startsWith(QLatin1String("RETR /Addresses/"))
            && !line.endsWith(QLatin1String("StockV2.txt"));
    return n;
}

}

// Sign-up, password login and code login on the real cloud services object.
namespace {
const QString kShop = QStringLiteral("shop@example.com");
const QString kPlain = QStringLiteral("plain@example.com");
const QString kPassword = QStringLiteral("Secret12");
const QString kExists = QStringLiteral("This Varlo Shutters email/account already exists");
// One text serves for expired, absent and malformed codes. The two blanks after the full stop are
// part of the comparison.
const QString kInvalidCode =
    QStringLiteral("Invalid code.  Note that the code expires after 1 day");

// The account's shared settings file; `numbers` empty leaves out the supplier accounts.
QByteArray sharedFile(bool numbers)
{
    QByteArray text = "[General]\n";
    // This key has to come before the [busNames] header. In the General section QSettings reads it
    // without a group prefix, as plain suppAccnts_sl.
    if (numbers)
        text += "suppAccnts_sl=C123456\n";
    text += "pwrst=7\n[busNames]\nC123456=Shop Ltd\n[staff]\n1=Admin:Administrator::\n"
            "2=fitter:Fitter Two::\n";
    return text;
}

// Goes through a temporary file because QSettings reads from a path, not from bytes. Comparing the
// parsed keys, such as "staff/1", makes the order of lines and sections irrelevant.
QMap<QString, QString> keysOf(const QByteArray& ini)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("vlo.ini");
    TestSupport::writeFile(path, ini);
    QSettings s(path, QSettings::IniFormat);
    QMap<QString, QString> out;
    for (const QString& k : s.allKeys())
        out.insert(k, s.value(k).toString());
    return out;
}

QMap<QString, QString> sharedKeys()
{
    QMap<QString, QString> out;
    // The qualified call uses the value() of QSettings itself, so these values are read in the
    // same way as those of keysOf() and the two maps can be compared.
    for (const QString& k : Utils::iniSettings->allKeys())
        out.insert(k, Utils::iniSettings->QSettings::value(k).toString());
    return out;
}
}

// Qt Test runs the private slots in the order of declaration. A slot ending in _data supplies the
// rows for the slot of the same name without it, and init() and cleanup() surround every row.
class TestAccount : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signup_data();
    void signup();
    void confirmed();
    void madeBetweenCalls();
    void plusAddress();
    void company_data();
    void company();
    void controllerFetches();

    void login_data();
    void login();
    void loginOrder();
    void wrongPassword();
    void afterRejectedSignup();

    void codeLogin_data();
    void codeLogin();
    void codeLoginUpdatesPackages();

private:
    // The supplier's server for this device, after the stores were emptied.
    void useSupplier()
    {
        const int port = Peers::port(kFtp);
        // The EDI record written below holds only an address, so the port of the local server is
        // passed through the settings.
        Utils::settings->setValue("ftpPort_i", port);
        const QString path = Utils::cfgFolder + QStringLiteral("/edi.cfg");
        // The first line is an INI comment that grows by one dash per call: one dash, then two,
        // and so on. QSettings may keep its cached content for a file of equal size and time, and
        // the static counter keeps the sizes different across tests.
        static int written = 0;
        TestSupport::writeFile(path,
                               "; " + QByteArray(++written, '-')
                                   + "\nediRemote=Varlo Shutters\nediAddress=127.0.0.1\n"
                                     "ediScheme=ftp\nediUserName=edi\nediUserPass="
                                   + FetchHarness::encipheredPassword(Peers::ftpPassword) + "\n");
    }
    const QString kFtp = QStringLiteral("account_ftp");
    void seedAccount(const QString& email, const QByteArray& counter, bool numbers);
    void seedCode(const QString& code, const QByteArray& record);

    AccountPeer m_peers{QStringLiteral("account_s3"), QStringLiteral("account_mail")};
    CloudComms* m_cloud = nullptr;
    // Empty when the local servers are usable; otherwise the reason, which init() gives when it
    // skips each test.
    QString m_noPeers;
};

void TestAccount::initTestCase()
{
    TestSupport::initApplicationFolders();
    m_noPeers = m_peers.prepare();
}

void TestAccount::init()
{
    // A skip in init() keeps the test function from running, so no test meets the null m_cloud.
    if (!m_noPeers.isEmpty())
        QSKIP(qPrintable(m_noPeers));
    m_cloud = m_peers.use();
    // The package check is not what these tests are about: it has just run.
    Utils::settings->setValue("cfg_chk", Utils::now().toSecsSinceEpoch());
}

void TestAccount::cleanup()
{
    // Done here and not in codeLogin(), because a failed check returns from the test at once and
    // the shifted clock would otherwise reach the next one.
    Utils::setNow(QDateTime());
    // Whatever the test did, the clear password must not turn up in the diagnostic output.
    QVERIFY(!m_peers.diag().contains(kPassword.toUtf8()));
}

// Writes the three objects a login reads: the password record, the last device number given out
// and the shared settings. A failing QVERIFY leaves only this helper; the test is marked as failed
// but its caller continues.
void TestAccount::seedAccount(const QString& email, const QByteArray& counter, bool numbers)
{
    QVERIFY(m_peers.put(email + "/enc", AccountPassword::write(kPassword)));
    QVERIFY(m_peers.put(email + "/nxtdev", counter));
    QVERIFY(m_peers.put(email + "/st/vlo.ini", sharedFile(numbers)));
}

void TestAccount::seedCode(const QString& code, const QByteArray& record)
{
    QVERIFY(m_peers.put(code, record, QStringLiteral("other")));
}

void TestAccount::signup_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("expected");
    // Tells whether the store is asked at all. It is true even for malformed customer numbers, so
    // a request is expected before the number is refused.
    QTest::addColumn<bool>("sends");
    QTest::newRow("lower-case c") << "new@example.com"
                                  << "c123456"
                                  << "Invalid Customer Number" << true;
    QTest::newRow("five digits") << "new@example.com"
                                 << "C12345"
                                 << "Invalid Customer Number" << true;
    QTest::newRow("trailing blank") << "new@example.com"
                                    << "C123456 "
                                    << "Invalid Customer Number" << true;
    QTest::newRow("account exists") << kShop << "C123456" << kExists << true;
    QTest::newRow("exists, typed in capitals") << " Shop@Example.com"
                                               << "C123456" << kExists << true;
    // The existence of the record decides, not its content: an object of zero bytes still blocks
    // the address.
    QTest::newRow("exists, empty record") << "empty@example.com"
                                          << "C123456" << kExists << true;
    // The address becomes part of an object key, where a slash would start another folder level,
    // so it is refused without any request.
    QTest::newRow("slash") << "a/b@example.com"
                           << "C123456"
                           << "Invalid name for cloud storage." << false;
}

void TestAccount::signup()
{
    QFETCH(QString, email);
    QFETCH(QString, number);
    QFETCH(QString, expected);
    QFETCH(bool, sends);
    seedAccount(kShop, "41", true);
    QVERIFY(m_peers.put("empty@example.com/enc", QByteArray()));
    // The store can still hold this account from another test, which would turn the number rows
    // into "already exists".
    m_peers.remove("new@example.com/enc");
    Utils::iniSettings->setValue("kept", "yes");
    // Set beforehand so that its absence after the call proves a removal and not merely that
    // nothing was written.
    Utils::settings->setValue("userID_s", "someone");

    QCOMPARE(m_cloud->registerAtVLO(email, number, kPassword, false), expected);
    // A refused sign-up keeps no trace on the device but leaves the shared store alone.
    QVERIFY(!Utils::settings->contains("regem_s"));
    QVERIFY(!Utils::settings->contains("userID_s"));
    QCOMPARE(Utils::iniSettings->value("kept", "").toString(), QString("yes"));
    // The seeded account's shared file does contain this key, so its absence shows that a refused
    // sign-up did not load that file.
    QVERIFY(!Utils::iniSettings->contains("suppAccnts_sl"));
    QCOMPARE(m_peers.requests().isEmpty(), !sends);
    // A refusal may read but not write. The check also depends on requests() leaving out the puts
    // that seeded the store.
    for (const QString& line : m_peers.requests())
        QVERIFY2(line.startsWith("GET "), qPrintable(line));
}

void TestAccount::confirmed()
{
    const QString email = QStringLiteral("fresh@example.com");
    m_peers.remove(email + "/enc");
    // Without a stored counter the new account's first device has to become number 1.
    m_peers.remove(email + "/nxtdev");
    Utils::settings->setValue("bus_s", "Shop Ltd");
    const int before = m_peers.mails().size();

    QCOMPARE(m_cloud->confirmedBusiness(" Fresh@Example.com", "C123456", kPassword), QString());
    QCOMPARE(m_peers.get(email + "/nxtdev"), QByteArray("1"));
    const QByteArray record = m_peers.get(email + "/enc");
    QVERIFY(AccountPassword::isRecord(record));
    QVERIFY(!record.contains(kPassword.toUtf8()));
    // Checks the round trip: the record just written must accept the password it was made from.
    QCOMPARE(m_cloud->checkPwd(email, kPassword), QString());
    QCOMPARE(Utils::settings->value("regem_s", "").toString(), email);
    QCOMPARE(Utils::settings->value("device_n", 0).toInt(), 1);
    QCOMPARE(Utils::settings->value("list2lbl_s", "").toString(), QString("Delivery Address"));

    const auto mails = m_peers.mails();
    QCOMPARE(mails.size(), before + 1);
    QCOMPARE(mails.last().value("subject"), QString("New Varlo Shutters account: "));
    QCOMPARE(mails.last().value("to"), QString("support@vesk.test"));
    QCOMPARE(mails.last().value("from"), QString("Varlo Shutters <notice@mail.test>"));
    // The text joins the customer number, the bus_s value set above and the address in its cleaned
    // form.
    QCOMPARE(mails.last().value("text"),
             QString("Account: C123456 : Shop Ltd<p>Email: fresh@example.com"));
}

// Plays an account that came into being after registerAtVLO() had found the address free. The
// confirmation must look again: the different password would show up as a changed record, and a
// fresh start would put the counter back from 41 to 1.
void TestAccount::madeBetweenCalls()
{
    seedAccount(kShop, "41", true);
    const QByteArray record = m_peers.get(kShop + "/enc");
    const int before = m_peers.mails().size();
    QCOMPARE(m_cloud->confirmedBusiness(kShop, "C123456", "Other123"), kExists);
    QCOMPARE(m_peers.get(kShop + "/enc"), record);
    QCOMPARE(m_peers.get(kShop + "/nxtdev"), QByteArray("41"));
    QCOMPARE(m_peers.mails().size(), before);
    QVERIFY(!Utils::settings->contains("regem_s"));
}

void TestAccount::plusAddress()
{
    // A plus sign in a key can be taken for a blank if it is not encoded, so the address has to
    // survive both writing and reading back.
    const QString email = QStringLiteral("sam+shop@example.com");
    m_peers.remove(email + "/enc");
    QCOMPARE(m_cloud->confirmedBusiness(email, "C123456", kPassword), QString());
    QVERIFY(m_peers.put(email + "/st/vlo.ini", sharedFile(false)));
    // Clearing the settings makes this a second device of the account, and it also removes the
    // cfg_chk stamp, which must be set again. The confirmation used number 1, so this login gets
    // 2.
    Utils::settings->clear();
    Utils::settings->setValue("cfg_chk", Utils::now().toSecsSinceEpoch());
    QCOMPARE(m_cloud->registerAtVLO(email, "", kPassword, true), QString());
    QCOMPARE(Utils::settings->value("device_n", 0).toInt(), 2);
    QCOMPARE(m_peers.get(email + "/nxtdev"), QByteArray("2"));
}

void TestAccount::company_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("expected");
    // The answer contains markup of its own, so the name has to be escaped: "A&B <b>" becomes
    // "A&amp;B &lt;b&gt;".
    QTest::newRow("markup in the name") << "C123456"
                                        << "Company Name:<br>A&amp;B &lt;b&gt;";
    // The address file for M1234567 holds one row, and that belongs to C222222. No row carries the
    // requested number, so no company name is found.
    QTest::newRow("group number, no name") << "M1234567"
                                           << "No company name found for M1234567";
}

void TestAccount::company()
{
    QFETCH(QString, number);
    QFETCH(QString, expected);
    useSupplier();
    QVERIFY(FetchHarness::writeAddresses(
        kFtp, "C123456", {SupplierFiles::addressRow("C123456", "A&B <b>", "L1", "Site 1")}));
    QVERIFY(FetchHarness::writeAddresses(
        kFtp, "M1234567", {SupplierFiles::addressRow("C222222", "Second Ltd", "L2", "Site 2")}));
    const QString email = QStringLiteral("new@example.com");
    m_peers.remove(email + "/enc");

    // The company text is not an error but the question put to the user; confirmedBusiness() is
    // the step that creates the account.
    QCOMPARE(m_cloud->registerAtVLO(email, number, kPassword, false), expected);
    QVERIFY(!Utils::settings->contains("regem_s"));
    // Nothing of the account is in the store before the confirmation.
    QCOMPARE(m_peers.get(email + "/enc"), QByteArray("<missing>"));
    QCOMPARE(m_peers.get(email + "/nxtdev"), QByteArray("<missing>"));
    // Once a company is found, the device already has its Admin user and first staff entry while
    // regem_s is still unset. Without a company neither the user nor the address remains.
    if (expected.startsWith("Company ")) {
        QCOMPARE(Utils::settings->value("userID_s", "").toString(), QString("Admin"));
        QVERIFY(Utils::iniSettings->contains("staff/1"));
    } else {
        QVERIFY(!Utils::settings->contains("userID_s"));
    }
}

void TestAccount::controllerFetches()
{
    useSupplier();
    QVERIFY(FetchHarness::writeAddresses(
        kFtp, "C123456", {SupplierFiles::addressRow("C123456", "Shop Ltd", "L1", "Site 1")}));
    // With numbers the shared file lists C123456, which decides the address file fetched below.
    // Its first staff entry is the administrator, the user a password login takes.
    seedAccount(kShop, "41", true);
    const int before = FetchHarness::commands(kFtp, "RETR", "/Addresses/C123456.txt");
    QCOMPARE(m_cloud->registerAtVLO(kShop, "", kPassword, true), QString());
    QCOMPARE(FetchHarness::commands(kFtp, "RETR", "/Addresses/C123456.txt"), before + 1);
    QCOMPARE(Utils::settings->value("device_n", 0).toInt(), 42);
}

void TestAccount::login_data()
{
    QTest::addColumn<QByteArray>("counter");
    QTest::addColumn<int>("device");
    QTest::newRow("41") << QByteArray("41") << 42;
    // A counter that cannot be read as a number does not block the login; numbering starts again
    // at 1.
    QTest::newRow("not a number") << QByteArray("abc") << 1;
}

void TestAccount::login()
{
    QFETCH(QByteArray, counter);
    QFETCH(int, device);
    // No supplier numbers are seeded, so this login needs no FTP server.
    seedAccount(kPlain, counter, false);
    QCOMPARE(m_cloud->registerAtVLO(" Plain@Example.com", "", kPassword, true), QString());
    QCOMPARE(m_peers.get(kPlain + "/nxtdev"), QByteArray::number(device));
    QCOMPARE(Utils::settings->value("device_n", 0).toInt(), device);
    QCOMPARE(Utils::settings->value("regem_s", "").toString(), kPlain);
    QCOMPARE(Utils::settings->value("userID_s", "").toString(), QString("Admin"));
    QCOMPARE(Utils::settings->value("userName_s", "").toString(), QString("Administrator"));
    QVERIFY(Utils::settings->value("controller", false).toBool());
    QVERIFY(Utils::settings->value("pwrst", 0).toLongLong() > 0);
}

void TestAccount::loginOrder()
{
    seedAccount(kPlain, "41", false);
    QCOMPARE(m_cloud->registerAtVLO(kPlain, "", kPassword, true), QString());
    QStringList lines = m_peers.requests();
    for (QString& l : lines)
        l.replace("%40", "@");
    const QString prefix = QStringLiteral("/") + kPlain;
    // The password record comes first and the counter last, so a login that stops early uses up no
    // device number.
    const QStringList expected{"GET " + prefix + "/enc", "GET " + prefix + "/st/vlo.ini",
                               "GET " + prefix + "/nxtdev", "PUT " + prefix + "/nxtdev"};
    // The path may or may not carry the bucket; the order is what counts.
    QCOMPARE(lines.size(), expected.size());
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(lines.at(i).endsWith(expected.at(i).mid(4))
                     && lines.at(i).startsWith(expected.at(i).left(4)),
                 qPrintable(lines.join('\n')));
}

void TestAccount::wrongPassword()
{
    seedAccount(kPlain, "41", false);
    Utils::iniSettings->setValue("mine", "kept");
    // An earlier login on this device. The wrong password must wipe it along with all other device
    // settings, including the cfg_chk stamp from init().
    Utils::settings->setValue("regem_s", "before@example.com");
    const auto shared = sharedKeys();
    QCOMPARE(m_cloud->registerAtVLO(kPlain, "", "Wrong123", true), QString("Incorrect password"));
    QCOMPARE(Utils::settings->allKeys(), QStringList());
    QCOMPARE(sharedKeys(), shared);
    // The counter is still 41, so the failed attempt took no device number.
    QCOMPARE(m_peers.get(kPlain + "/nxtdev"), QByteArray("41"));
}

void TestAccount::afterRejectedSignup()
{
    seedAccount(kPlain, "41", false);
    // Leftovers in the shared settings. The account's own file has no suppAccnts_sl, so C999999
    // would survive if the login merged the two instead of replacing the old content.
    Utils::iniSettings->setValue("staff/1", "Admin:Administrator::");
    Utils::iniSettings->setValue("suppAccnts_sl", "C999999");
    // Puts the leftovers on disk too, so that the file checked at the end really had something to
    // lose.
    Utils::iniSettings->sync();
    m_cloud->unregister(false);
    Utils::settings->setValue("cfg_chk", Utils::now().toSecsSinceEpoch());
    QCOMPARE(m_cloud->registerAtVLO(kPlain, "", kPassword, true), QString());
    QCOMPARE(sharedKeys(), keysOf(sharedFile(false)));
    // The check before this one covers the settings in memory, this one the file, which a later
    // start would read.
    QCOMPARE(keysOf(TestSupport::readFile(Utils::iniSettings->fileName())),
             keysOf(sharedFile(false)));
}

void TestAccount::codeLogin_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("ageHours");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("sends");
    // This row and the next lie an hour either side of the one-day limit.
    QTest::newRow("23 h") << "A1234" << 23 << "Connected to account shop@example.com" << true;
    QTest::newRow("25 h") << "A1234" << 25 << kInvalidCode << true;
    QTest::newRow("missing") << "Z9999" << 0 << kInvalidCode << true;
    QTest::newRow("two fields") << "B2345" << 0 << "Failed to read valid data using your code"
                                << true;
    // Three fields are required exactly; one too many is refused just like one too few, even when
    // the first three are valid.
    QTest::newRow("four fields") << "D4567" << 0 << "Failed to read valid data using your code"
                                 << true;
    QTest::newRow("unknown account")
        << "C3456" << 0 << "There is no Varlo Shutters account for nobody@example.com" << true;
    // A request is still expected here, because the code has to be fetched before the bad address
    // in it can be seen.
    QTest::newRow("e-mail with slash")
        << "E5678" << 0 << "There is no Varlo Shutters account for a/b@example.com" << true;
    // This code and ".." would change the path of the object key, so they are refused before the
    // store is asked.
    QTest::newRow("slash in code") << "A/123" << 0 << kInvalidCode << false;
    QTest::newRow("dot dot") << ".." << 0 << kInvalidCode << false;
}

void TestAccount::codeLogin()
{
    QFETCH(QString, code);
    QFETCH(int, ageHours);
    QFETCH(QString, expected);
    QFETCH(bool, sends);
    seedAccount(kShop, "41", true);
    seedCode("A1234", "2,fitter,shop@example.com");
    seedCode("B2345", "2,fitter");
    seedCode("C3456", "2,fitter,nobody@example.com");
    seedCode("D4567", "2,fitter,shop@example.com,x");
    seedCode("E5678", "2,fitter,a/b@example.com");
    // The code objects were stored at the real time, so moving the application's clock forward
    // makes them look old: 25 hours are 90000 seconds.
    Utils::setNow(QDateTime::currentDateTime().addSecs(ageHours * 3600));
    // The stamp from init() is in unshifted time and would look up to 25 hours old, so it is
    // renewed to keep the package check out of this test.
    Utils::settings->setValue("cfg_chk", Utils::now().toSecsSinceEpoch());
    // Both values belong to a previous user. The controller flag must go whatever the outcome, and
    // the staff number must be gone or replaced.
    Utils::settings->setValue("controller", true);
    Utils::settings->setValue("oStaffID", "9");

    QCOMPARE(m_cloud->registerStaff(code), expected);
    QVERIFY(!Utils::settings->value("controller", false).toBool());
    if (!expected.startsWith("Connected")) {
        QVERIFY(!Utils::settings->contains("regem_s"));
        QVERIFY(!Utils::settings->contains("oStaffID"));
        QCOMPARE(m_peers.requests().isEmpty(), !sends);
        return;
    }
    QCOMPARE(Utils::settings->value("userID_s", "").toString(), QString("fitter"));
    QCOMPARE(Utils::settings->value("userName_s", "").toString(), QString("Fitter Two"));
    QCOMPARE(Utils::settings->value("oStaffID", "").toString(), QString("2"));
    QCOMPARE(Utils::settings->value("regem_s", "").toString(), kShop);
    // The name comes from the shared file, where busNames assigns Shop Ltd to C123456.
    QCOMPARE(Utils::settings->value("bus_s", "").toString(), QString("Shop Ltd"));
    QCOMPARE(Utils::settings->value("device_n", 0).toInt(), 42);
    // A surveyor fetches no addresses, and the code stays for another device that day.
    QCOMPARE(m_peers.get("shop@example.com/nxtdev"), QByteArray("42"));
    QNetworkReply* again = m_cloud->connection()->getReply("other", "A1234", nullptr);
    QCOMPARE(again->error(), QNetworkReply::NoError);
}

void TestAccount::codeLoginUpdatesPackages()
{
    const QString zips = qEnvironmentVariable("VLO_PACKAGES");
    const QByteArray catalogue = TestSupport::readFile(zips + "/catalogue.zip");
    const QByteArray settings = TestSupport::readFile(zips + "/catalogue2.zip");
    QVERIFY2(!catalogue.isEmpty() && !settings.isEmpty(), "the package zips were made");
    seedAccount(kShop, "41", true);
    seedCode("A1234", "2,fitter,shop@example.com");
    QVERIFY(m_peers.put("0_cfg/V3VeskData.zip", catalogue));
    // The configuration package carries the supplier's EDI record, so the forced update reaches
    // the supplier's server for the lead time (and, on a staff device, not for addresses).
    const QByteArray edi = "ediEnabled=1\nediRemote=Varlo Shutters\nediAddress=127.0.0.1\n"
                           "ediScheme=ftp\nediUserName=edi\nediUserPass="
        + FetchHarness::encipheredPassword(Peers::ftpPassword) + "\n";
    // The supplier's record arrives inside the package here, so useSupplier() is not called; only
    // the port is set by hand further down.
    const QByteArray configuration = zipOf(settings, {{"edi.cfg", edi}});
    QVERIFY(!configuration.isEmpty());
    QVERIFY(m_peers.put("0_cfg/VeskCfg.zip", configuration));
    const QString stock = SupplierFiles::line({"Item Number", "Lead Time"}) + "\r\n"
        + SupplierFiles::line({"X1", "6"}) + "\r\n";
    QVERIFY(TestSupport::writeFile(FetchHarness::root(kFtp) + "/Addresses/StockV2.txt",
                                   SupplierFiles::encode(stock, SupplierFiles::EightBit)));
    Utils::settings->setValue("ftpPort_i", Peers::port(kFtp));
    // Both counts are taken before the login because the FTP log also holds the retrievals of
    // earlier tests.
    const int stockBefore = FetchHarness::commands(kFtp, "RETR", "/Addresses/StockV2.txt");
    const int addressesBefore = addressRetrievals(kFtp);
    // The last update is long past: the login brings the packages up to date first.
    Utils::settings->remove("cfg_chk");

    QCOMPARE(m_cloud->registerStaff("A1234"), QString("Connected to account shop@example.com"));
    QCOMPARE(FetchHarness::commands(kFtp, "RETR", "/Addresses/StockV2.txt") - stockBefore, 1);
    QCOMPARE(addressRetrievals(kFtp), addressesBefore);
    QStringList lines = m_peers.requests();
    for (QString& l : lines)
        l.replace("%40", "@");
    // Gives the position of the first GET whose path ends in the given text, or -1 when there is
    // none.
    auto at = [&lines](const QString& tail) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines.at(i).startsWith("GET ") && lines.at(i).endsWith(tail))
                return i;
        return -1;
    };
    const int data = at("0_cfg/V3VeskData.zip"), cfg = at("0_cfg/VeskCfg.zip"),
              un = at("0_cfg/un.ini"), counter = at("shop@example.com/nxtdev");
    // Since the first position must be at least 0 and each later one must be greater, a missing
    // request (-1) fails the chain as well as a wrong order. The device number is taken only after
    // the packages are up to date.
    QVERIFY2(data >= 0 && cfg > data && un > cfg && counter > un, qPrintable(lines.join('\n')));
    QVERIFY(Utils::settings->value("cfg_chk", 0).toLongLong() > 0);
    QCOMPARE(Utils::settings->value("device_n", 0).toInt(), 42);
    // The packages lie under 0_cfg and not under an account, so they are taken away to keep them
    // from other tests that use the same store.
    m_peers.remove("0_cfg/V3VeskData.zip");
    m_peers.remove("0_cfg/VeskCfg.zip");
}

// A QCoreApplication is enough, as the tests need an event loop but no window system.
QTEST_GUILESS_MAIN(TestAccount)
#include "tst_account.moc"
