/*
 * Signs users in and up to a cloud account, whose state is a few objects stored under a prefix
 * made from the email address, and checks email addresses with web services. A new account takes
 * two calls: registerAtVLO looks up the company and returns its name for confirmation, then
 * confirmedBusiness writes the device counter and the password. Logins and staff codes both run
 * through _register, which fetches the settings file and takes the next device number.
 * m_accountPrefix carries the account from step to step, and m_lastMessage the latest error text.
 * Many results are texts where empty means success, but forgotPassword, registerStaff and the
 * first sign-up call return a sentence on success.
 */
#include "cloud/accountpassword.h"
#include "cloud/cloudcomms.h"

#include "admin/businessmanager.h"
#include "admin/staffmanager.h"
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "storage/qamazonconnection.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {
const QString kIncorrect = QStringLiteral("Incorrect password");
const QString kDisabled = QStringLiteral("Your account is disabled.\nContact: ");
const QString kInvalidCustomer = QStringLiteral("Invalid Customer Number");
const QString kNoNextDevice = QStringLiteral("Failed to get the next device ID from the cloud");
const QString kNextDeviceNotSet = QStringLiteral("Failed to set the next device ID in the cloud");
const QString kInvalidCode =
    QStringLiteral("Invalid code.  Note that the code expires after 1 day");
const QString kBadCodeRecord = QStringLiteral("Failed to read valid data using your code");
const QString kDeliveryLabel = QStringLiteral("Delivery Address");
// Holds 35 characters, the digits and A to Y. drawTemporaryPassword uses 35 as its bound, so the
// two must change together.
const QString kTemporaryAlphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXY");
const qint64 kCodeLifeSecs = 24 * 60 * 60;

QString noAccount(const QString& email)
{
    return QStringLiteral("There is no %1 account for %2").arg(Utils::appname, email);
}

// A setting that is absent gives an empty string, so callers can't tell it from one stored empty.
QString native(const char* key)
{
    return Utils::settings->value(QString::fromLatin1(key), QString()).toString();
}
}

// Reads the account's password record; empty text when the account exists and is enabled.
QString CloudComms::_accountRecord(const QString& email, QByteArray* record)
{
    // Set before anything can fail, so the prefix names this account even after an error.
    // uploadSettings relies on it later.
    m_accountPrefix = email;
    if (!_storageReady(m_s3.get(), m_config.accountBucket))
        return m_lastMessage;
    // A typed address that cannot be a key names no account; nothing is sent for it.
    if (!Utils::isPlainName(email)) {
        m_lastMessage = noAccount(email);
        return m_lastMessage;
    }
    QByteArray data;
    // 0 is success and "not found" means there is no such account. Other codes return
    // m_lastMessage, which must hold text by then, because an empty return reads as success.
    const int result = getCloudData(m_s3.get(), data, "enc", email);
    if (result == int(QNetworkReply::ContentNotFoundError)) {
        m_lastMessage = noAccount(email);
        return m_lastMessage;
    }
    if (result != 0)
        return m_lastMessage;
    // Empty, damaged or of another form: nothing is deciphered, the account is disabled.
    if (!AccountPassword::isRecord(data)) {
        m_lastMessage = kDisabled
            + Utils::settings->value(QStringLiteral("supportemail"), m_config.supportAddress)
                  .toString();
        return m_lastMessage;
    }
    // checkAccount passes null because it needs the verdict and not the record.
    if (record)
        *record = data;
    return QString();
}

QString CloudComms::checkAccount(const QString& email)
{
    return _accountRecord(email, nullptr);
}

QString CloudComms::checkPwd(const QString& email, const QString& passwd)
{
    QByteArray record;
    const QString r = _accountRecord(email, &record);
    if (!r.isEmpty())
        return r;
    // An empty password is refused here, before the record is compared.
    if (passwd.isEmpty() || !AccountPassword::matches(record, passwd))
        return kIncorrect;
    Utils::settings->setValue(QStringLiteral("pwrst"), Utils::now().toMSecsSinceEpoch());
    return QString();
}

// Shared last step for writing the password and the counter. A false result sends the callers to
// m_lastMessage for the text to show.
bool CloudComms::_putAccountObject(const QString& key, const QByteArray& data)
{
    if (!_storageReady(m_s3.get(), m_config.accountBucket) || !_checkKey(key, true))
        return false;
    QNetworkReply* reply = m_s3->putDataToFile(key, m_config.accountBucket, data, false);
    return checkReply(reply, false);
}

// Writes to the same "enc" object that _accountRecord reads. The form that AccountPassword::write
// produces must pass isRecord, or the next login would report the account as disabled.
bool CloudComms::_setPwd(const QString& email, const QString& passwd)
{
    QString key;
    if (!_storageReady(m_s3.get(), m_config.accountBucket)
        || !makeKey(email, QStringLiteral("enc"), key))
        return false;
    return _putAccountObject(key, AccountPassword::write(passwd));
}

// Draws 8 characters from the system generator. bounded(35) gives 0 to 34, which are the valid
// indexes of the alphabet, so there are 35^8 or about 2.25 million million possible results.
QString CloudComms::drawTemporaryPassword()
{
    QString out;
    for (int i = 0; i < 8; ++i)
        out.append(kTemporaryAlphabet.at(int(QRandomGenerator::system()->bounded(35))));
    return out;
}

QString CloudComms::forgotPassword(const QString& email)
{
    // Besides finding the account, this turns away one whose record is not valid, so a disabled
    // account can't be revived by asking for a new password.
    const QString r = checkAccount(email);
    if (!r.isEmpty())
        return r;
    if (m_config.noReplySender.isEmpty())
        return m_lastMessage = notConfiguredText();
    QString temporary = drawTemporaryPassword();
    QString to = email;
    QString from =
        Utils::appname + QStringLiteral(" Support <") + m_config.noReplySender + QLatin1Char('>');
    QString subject = QStringLiteral("Your ") + Utils::appname + QStringLiteral(" password");
    QString body =
        QStringLiteral("Your temporary %1 password is:\n%2\nYou can change this from the Settings "
                       "page of %3")
            .arg(Utils::appname, temporary, Utils::appname);
    // Stored only once the mail is on its way: a lost mail must not lock the owner out.
    if (!sendMultiPart(&to, nullptr, &from, &subject, &body, nullptr, nullptr))
        return m_lastMessage;
    if (!_setPwd(email, temporary))
        return m_lastMessage;
    return QStringLiteral("An email with a temporary password has been sent to ") + email;
}

// Works on the account stored in regem_s, not on one named by the caller. checkPwd proves the
// current password and also sets m_accountPrefix, which the upload below needs.
QString CloudComms::resetPassword(const QString& current, const QString& newPassword,
                                  bool forceLogin)
{
    const QString email = native("regem_s");
    const QString r = checkPwd(email, current);
    if (!r.isEmpty())
        return r;
    if (!_setPwd(email, newPassword))
        return m_lastMessage;
    // The time goes into the ini settings, the file that uploadSettings sends, whereas checkPwd
    // puts its own into Utils::settings.
    Utils::iniSettings->setValue(QStringLiteral("pwrst"), Utils::now().toMSecsSinceEpoch());
    if (forceLogin) {
        // uploadSettings copies the file by its name, so values still held in memory must be
        // written out first or the upload would lack the new time.
        Utils::iniSettings->sync();
        uploadSettings();
    }
    return QString();
}

// Needs m_accountPrefix to be set already. It returns nothing, so a key that can't be made ends it
// quietly. The key differs from the "st/vlo.ini" that _register downloads.
void CloudComms::uploadSettings()
{
    QString key;
    if (!makeKey(m_accountPrefix, QStringLiteral("rc/vlo.ini"), key))
        return;
    copyLocalToCloud(m_s3.get(), Utils::iniSettings->fileName(), key, nullptr);
}

// With loginCurrent it logs in to an existing account. Without it, this is the first half of a
// sign-up: the company is looked up, but no account is written to the cloud until
// confirmedBusiness runs.
QString CloudComms::registerAtVLO(const QString& email, const QString& customerNum,
                                  const QString& passwd, bool loginCurrent, bool veskUser)
{
    Q_UNUSED(veskUser)
    Utils::settings->setValue(QStringLiteral("controller"), true);
    const QString result = _register(email, customerNum, passwd, loginCurrent, false);
    // The two modes signal success differently: a login returns empty text, while a sign-up
    // returns the company text, which starts with "Company ". The wording in _register must keep
    // that start. "No company name found for C123456" does not match and counts as a failure.
    const bool ok = loginCurrent ? result.isEmpty() : result.startsWith(QLatin1String("Company "));
    if (!ok) {
        // This drops all of Utils::settings, not just the values written here, so a failed attempt
        // leaves no half-registered account behind.
        Utils::settings->clear();
        m_accountPrefix.clear();
        return result;
    }
    StaffManager staff;
    // A sign-up writes the Admin entry before its full name is looked up below. A login skips the
    // write and just looks the name up.
    if (!loginCurrent)
        staff.updateStaff(-1, QString(), QStringLiteral("Admin"), QStringLiteral("Administrator"));
    Utils::settings->setValue(QStringLiteral("userID_s"), QStringLiteral("Admin"));
    Utils::settings->setValue(QStringLiteral("userName_s"),
                              staff.fullNameFromShortName(QStringLiteral("Admin")));
    return result;
}

// Shared by three paths: login by password, login by staff code and the first step of a sign-up.
// viaCode matters just when loginCurrent is set; the staff code then takes the place of the
// password, so the account is checked but passwd is not.
QString CloudComms::_register(const QString& email, const QString& customerNum,
                              const QString& passwd, bool loginCurrent, bool viaCode)
{
    const QString prefix = email.toLower().trimmed();
    m_accountPrefix = prefix;
    QAmazonConnection* s3 = m_s3.get();
    if (loginCurrent) {
        const QString r = viaCode ? checkAccount(prefix) : checkPwd(prefix, passwd);
        if (!r.isEmpty())
            return r;
    } else {
        QByteArray data;
        // For a sign-up "not found" is the wanted answer. Another error leaves it open whether the
        // account exists, so the sign-up stops there.
        const int r = getCloudData(s3, data, "enc", prefix);
        if (r == 0)
            return QStringLiteral("This ") + Utils::appname
                + QStringLiteral(" email/account already exists");
        if (r != int(QNetworkReply::ContentNotFoundError)) {
            qInfo().noquote() << "Failed to get"
                              << "enc" << m_lastMessage;
            return m_lastMessage;
        }
    }
    // The expected "not found" above may have left text behind. The update check below is judged
    // by m_lastMessage alone, so old text would look like its failure.
    m_lastMessage.clear();

    checkFor_cfgUpdates(true);
    if (!m_lastMessage.isEmpty())
        return m_lastMessage;

    if (!loginCurrent) {
        // Accepts a C with six digits or an M with seven, such as C123456 or M1234567. Lower case
        // letters and shorter numbers are refused before anything is fetched.
        static const QRegularExpression number(QStringLiteral("^C\\d{6,6}$|^M\\d{7,7}$"));
        if (!number.match(customerNum).hasMatch())
            return kInvalidCustomer;
        // The name is read back from the ini settings under "busNames/" and this number, so the
        // fetch must come before that read.
        Utils::iniSettings->setValue(QStringLiteral("suppAccnts_sl"), customerNum);
        if (!_fetchSuppAcntData(customerNum))
            return m_lastMessage;
        const QString name =
            Utils::iniSettings->value(QStringLiteral("busNames/") + customerNum, QString())
                .toString();
        // A number whose file names no company gives no account anyone could confirm.
        if (name.isEmpty())
            return QStringLiteral("No company name found for ") + customerNum;
        // The text is HTML, so the name is escaped: a company called "A & B" must not be read as
        // markup. The sign-up ends here, before a device number is taken.
        return QStringLiteral("Company Name:<br>") + name.toHtmlEscaped();
    }

    // Pending changes (a clear() after a rejected sign-up) would otherwise be applied to the
    // downloaded file when the store re-reads it.
    Utils::iniSettings->sync();
    // A failed settings download does not stop the login at once. Its text is kept aside, since
    // the calls below may overwrite m_lastMessage, and becomes the result at the end, where the
    // callers treat it as a failure.
    QString copyMessage;
    QString settingsKey;
    if (makeKey(prefix, QStringLiteral("st/vlo.ini"), settingsKey)
        && copyFileFromCloud(s3, Utils::iniSettings->fileName(), settingsKey, nullptr) == 0)
        Utils::iniSettings->sync();
    else
        copyMessage = m_lastMessage;

    // The object holds the last device number given out. With "4" stored, this device becomes 5
    // and "5" is written back. Text that is not a number counts as 0 and gives 1.
    QByteArray counter;
    if (getCloudData(s3, counter, "nxtdev", prefix) != 0)
        return kNoNextDevice;
    const int device = counter.trimmed().toInt() + 1;
    QString counterKey;
    if (!makeKey(prefix, QStringLiteral("nxtdev"), counterKey)
        || !_putAccountObject(counterKey, QByteArray::number(device)))
        return kNextDeviceNotSet;
    // Kept locally only after the cloud has accepted the new count, so a failed write leaves the
    // old device_n in place.
    Utils::settings->setValue(QStringLiteral("device_n"), device);
    m_lastMessage = copyMessage;

    // The flag must be set before _register is called: registerAtVLO sets it to true and
    // _registerStaff to false, so staff devices skip these fetches.
    if (Utils::settings->value(QStringLiteral("controller"), false).toBool()) {
        const QStringList numbers =
            Utils::iniSettings->value(QStringLiteral("suppAccnts_sl"), QStringList())
                .toStringList();
        // The loop goes on after a failed number, but the failure replaces m_lastMessage and so
        // becomes the result of the login.
        for (const QString& n : numbers)
            _fetchSuppAcntData(n);
    }

    // resetPassword reads the account from here, so the normalised form is stored and not the
    // typed one.
    Utils::settings->setValue(QStringLiteral("regem_s"), prefix);
    Utils::settings->setValue(QStringLiteral("list2lbl_s"), kDeliveryLabel);
    StaffManager::setUserNames();
    Utils::settings->sync();
    return m_lastMessage;
}

// Success is judged by the manager's error text being empty. The text is copied because the
// manager is gone after the return.
bool CloudComms::_fetchSuppAcntData(const QString& number)
{
    BusinessManager manager(this);
    manager.fetchAccountAddresses(number);
    if (manager.error().isEmpty())
        return true;
    m_lastMessage = manager.error();
    return false;
}

// Second half of a sign-up, called once the user has accepted the company name. customerNum is
// used just for the notice mail and is not checked again here.
QString CloudComms::confirmedBusiness(const QString& email, const QString& customerNum,
                                      const QString& passwd)
{
    const QString prefix = email.toLower().trimmed();
    m_accountPrefix = prefix;
    m_lastMessage.clear();
    QAmazonConnection* s3 = m_s3.get();

    // The account may have been made since the first call: its password and counter stay.
    QByteArray existing;
    const int found = getCloudData(s3, existing, "enc", prefix);
    if (found == 0)
        return QStringLiteral("This ") + Utils::appname
            + QStringLiteral(" email/account already exists");
    if (found != int(QNetworkReply::ContentNotFoundError))
        return m_lastMessage;
    m_lastMessage.clear();

    // The counter is written before the password because the "enc" object is what marks an account
    // as existing. If the counter fails, there is no account yet and the call can be repeated.
    QString counterKey;
    if (!makeKey(prefix, QStringLiteral("nxtdev"), counterKey)
        || !_putAccountObject(counterKey, QByteArrayLiteral("1")))
        return m_lastMessage;
    // This is device 1, matching the stored counter, so the next login becomes device 2.
    Utils::settings->setValue(QStringLiteral("device_n"), 1);
    if (!_setPwd(prefix, passwd))
        return m_lastMessage;
    // Cleared so that text found after the download can be taken as the download's own failure.
    m_lastMessage.clear();
    downloadUniversalSettings();

    Utils::settings->setValue(QStringLiteral("regem_s"), prefix);
    Utils::settings->setValue(QStringLiteral("list2lbl_s"), kDeliveryLabel);
    StaffManager::setUserNames();
    Utils::settings->sync();

    // Sending the notice may change m_lastMessage, so the download's result is put aside and
    // restored once the mail has gone.
    const QString failedBefore = m_lastMessage;
    // By now the account exists. An error returned from here on concerns the notice, and calling
    // again would report that the account already exists.
    if (m_config.noticeSender.isEmpty()) {
        m_lastMessage = notConfiguredText();
        return m_lastMessage;
    }
    QString to =
        Utils::settings->value(QStringLiteral("supportemail"), m_config.supportAddress).toString();
    QString from = Utils::appname + QStringLiteral(" <") + m_config.noticeSender + QLatin1Char('>');
    QString subject = QStringLiteral("New ") + Utils::appname + QStringLiteral(" account: ");
    QString body =
        QStringLiteral("Account: %1 : %2<p>Email: %3").arg(customerNum, native("bus_s"), prefix);
    if (!sendMultiPart(&to, nullptr, &from, &subject, &body, nullptr, nullptr))
        return m_lastMessage;
    m_lastMessage = failedBefore;
    return m_lastMessage;
}

// Wraps _registerStaff with the cleaning up: values from an earlier registration are removed
// first, and a failure also removes regem_s and the prefix. Success returns a sentence, not empty
// text.
QString CloudComms::registerStaff(const QString& code)
{
    Utils::settings->remove(QStringLiteral("controller"));
    Utils::settings->remove(QStringLiteral("oStaffID"));
    const QString r = _registerStaff(code);
    if (!r.isEmpty()) {
        Utils::settings->remove(QStringLiteral("regem_s"));
        Utils::settings->remove(QStringLiteral("oStaffID"));
        m_accountPrefix.clear();
        return r;
    }
    const QStringList numbers =
        Utils::iniSettings->value(QStringLiteral("suppAccnts_sl"), QStringList()).toStringList();
    // The first number in the list supplies the business name, so the order of suppAccnts_sl
    // matters.
    if (!numbers.isEmpty())
        Utils::settings->setValue(
            QStringLiteral("bus_s"),
            Utils::iniSettings->value(QStringLiteral("busNames/") + numbers.first(), QString()));
    return QStringLiteral("Connected to account %1").arg(m_accountPrefix);
}

// The code is the name of an object in the codes bucket whose content tells which staff member and
// account it stands for.
QString CloudComms::_registerStaff(const QString& code)
{
    const QString& bucket = m_config.codesBucket;
    if (!_storageReady(m_s3.get(), bucket))
        return m_lastMessage;
    // A typed code is one object name; anything else is no code and is not sent.
    if (!Utils::isPlainName(code))
        return kInvalidCode;
    QNetworkReply* reply = m_s3->getReply(bucket.toUtf8(), code.toUtf8(), nullptr);
    // A missing object is treated as a wrong code, apart from other failures, which are reported
    // with their own text. checkReply must return false for a null reply, as the lines after it
    // use the pointer.
    if (reply && reply->error() == QNetworkReply::ContentNotFoundError)
        return kInvalidCode;
    if (!checkReply(reply, true))
        return QStringLiteral("Failed: ") + m_lastMessage;
    // The age is taken from the time the object was last modified, so the record needs no date of
    // its own. A code exactly 86400 seconds old still passes and one second more is refused.
    // Without a valid date the code is refused too.
    const QDateTime issued = reply->header(QNetworkRequest::LastModifiedHeader).toDateTime();
    if (!issued.isValid() || issued.secsTo(Utils::now()) > kCodeLifeSecs)
        return kInvalidCode;
    const QStringList fields = QString::fromUtf8(reply->readAll()).split(QLatin1Char(','));
    if (fields.size() != 3)
        return kBadCodeRecord;

    // Must come before _register, which reads this flag to decide whether to fetch supplier
    // accounts.
    Utils::settings->setValue(QStringLiteral("controller"), false);
    const QString r = _register(fields.at(2), QString(), QString(), true, true);
    if (!r.isEmpty())
        return r;
    // The staff identity is stored after _register has succeeded, so a failed login does not leave
    // the new person's name in the settings.
    Utils::settings->setValue(QStringLiteral("oStaffID"), fields.at(0));
    Utils::settings->setValue(QStringLiteral("userID_s"), fields.at(1));
    StaffManager staff;
    Utils::settings->setValue(QStringLiteral("userName_s"),
                              staff.fullNameFromShortName(fields.at(1)));
    m_lastMessage.clear();
    return QString();
}

// The action is queued first, so it stands even when the user has no product file or the name is
// refused.
void CloudComms::asyncRegisterUser()
{
    queueAction(ActionRegisterUser);
    const QString user = native("userID_s");
    // The user's own product file, only for a name that is one plain key component.
    if (user.isEmpty() || !Utils::isPlainName(user))
        return;
    QString key;
    // For user Ann the cloud key ends in "db/Ann.db3", while the local copy is called products.db3
    // whoever the user is.
    if (!makeKey(m_accountPrefix, QStringLiteral("db/") + user + QStringLiteral(".db3"), key))
        return;
    QDir().mkpath(Utils::appDataFolder + QStringLiteral("/db"));
    if (copyFileFromCloud(m_s3.get(), Utils::appDataFolder + QStringLiteral("/db/products.db3"),
                          key, nullptr)
        == 0) {
        // Cleared only after a successful copy; otherwise dbmod keeps its value.
        Utils::settings->setValue(QStringLiteral("dbmod"), false);
        qInfo() << "Downloaded product db";
    }
}

namespace {
// The reply's error text without the request's address, which carries the access key.
QString errorWithoutUrl(QNetworkReply* reply)
{
    QString text = reply->errorString();
    // The error text may quote the address decoded or percent-encoded, so each form is replaced by
    // the bare host. Missing one would put the query, with its access key, into a message the user
    // sees.
    const QUrl url = reply->request().url();
    for (const QString& form :
         {url.toString(), url.toString(QUrl::FullyEncoded), QString::fromLatin1(url.toEncoded())})
        text.replace(form, url.host());
    return text;
}

// The reply belongs to the manager and is deleted with it, so callers must read it while their
// local manager still exists. They also test isFinished, as the wait may end before the reply
// does.
QNetworkReply* getBounded(QNetworkAccessManager& manager, const QUrl& url, int timeoutMs,
                          const QByteArray& authorization = QByteArray())
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);
    QNetworkReply* reply = manager.get(request);
    CloudComms::waitForReply(reply);
    return reply;
}
}

// Returns 2 for an acceptable address, 1 for a doubtful mailbox, -1 for a bad domain, -2 for a bad
// format and 0 when the service gave no usable verdict.
int mapEmailCheckReply(const QByteArray& reply, QString* message)
{
    message->clear();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return 0;
    const QJsonObject o = doc.object();
    // A reply without "success" is still evaluated; one where it is present but not true gives 0.
    if (o.contains(QStringLiteral("success")) && !o.value(QStringLiteral("success")).toBool())
        return 0;
    const double score = o.value(QStringLiteral("score")).toDouble();
    const QString suggestion = o.value(QStringLiteral("did_you_mean")).toString();
    int result = 2;
    // A high score outranks the single flags: 0.9 gives 2 even if mx_found is false. A missing
    // score counts as 0. Below, format_valid and mx_found count as true when absent, but
    // smtp_check counts as false.
    if (score >= 0.85) {
        result = 2;
    } else if (!o.value(QStringLiteral("format_valid")).toBool(true)) {
        result = -2;
        *message = QStringLiteral("Invalid email format");
    } else if (!o.value(QStringLiteral("mx_found")).toBool(true)) {
        result = -1;
        *message = QStringLiteral("Please check the email domain: ")
            + o.value(QStringLiteral("domain")).toString();
    } else if (o.value(QStringLiteral("smtp_check")).toBool()) {
        // With the mailbox confirmed, doubt needs both a low score and a suggestion: 0.65 with one
        // gives 1, while 0.65 without one or 0.75 with one stays at 2.
        if (score < 0.7 && !suggestion.isEmpty()) {
            result = 1;
            *message = QStringLiteral("Possibly an invalid email address:");
        }
    } else {
        // The mailbox was not confirmed. A score of 0.82 words this as uncertain, and 0.5 says
        // that no mailbox was found.
        result = 1;
        *message = (score >= 0.8 ? QStringLiteral("Cannot confirm the mailbox for: ")
                                 : QStringLiteral("No mailbox found for: "))
            + o.value(QStringLiteral("user")).toString();
    }
    // Added whatever the result, so even a 2 can come with a message.
    if (!suggestion.isEmpty())
        *message += QStringLiteral("\nDid you mean: ") + suggestion + QLatin1Char('?');
    return result;
}

// Uses the same scale as mapEmailCheckReply, without -2. Acceptance is looked for in the raw text
// first, and the JSON is parsed just to explain a refusal.
int mapMailValidationReply(const QByteArray& reply, const QString& address, QString* message)
{
    message->clear();
    if (reply.contains("\"is_valid\": true"))
        return 2;
    const QJsonValue r = QJsonDocument::fromJson(reply).object().value(QStringLiteral("reason"));
    QString reason = r.toString();
    // The reason can be a string or a list. A list such as ["a", "b"] becomes "a, b", so the
    // searches below work on both.
    if (r.isArray()) {
        QStringList parts;
        for (const QJsonValue& v : r.toArray())
            parts.append(v.toString());
        reason = parts.join(QStringLiteral(", "));
    }
    if (reason.contains(QLatin1String("no MX "), Qt::CaseInsensitive)) {
        *message = QStringLiteral("Invalid email (the part after the @ is incorrect). ") + address;
        return -1;
    }
    if (reason.contains(QLatin1String("mailbox_does"))) {
        *message = QStringLiteral("Invalid email, there is no mailbox for: ") + address;
        return 1;
    }
    // Also reached when the reply is not valid JSON, since parsing then yields no reason.
    if (reason.isEmpty()) {
        *message = QStringLiteral("Invalid email, please check: ") + address;
        return -1;
    }
    *message = QStringLiteral("Invalid email, please check: ") + address
        + QStringLiteral(" reason: ") + reason;
    return 0;
}

// Codes 0, 2 and 3 give empty text, because they name no particular defect in the address.
QString getMailCheckMessage(int code)
{
    switch (code) {
    case -2:
        return QStringLiteral("The email format is not correct");
    case -1:
        return QStringLiteral("The email domain appears to be incorrect");
    case 1:
        return QStringLiteral("Cannot verify the customer mailbox exists");
    default:
        return QString();
    }
}

int CloudComms::checkEmailAddress(const QString& email)
{
    m_lastMessage.clear();
    // With checking switched off nothing is sent and asyncResult is not emitted. The 3 is a value
    // neither mapping function returns, so callers can tell a skipped check from a passed one.
    if (!Utils::settings->value(QStringLiteral("mailchk_b"), true).toBool()) {
        if (m_order)
            m_order->set_mailCheckResult(1);
        return 3;
    }
    const QString address = email.simplified();
    if (native("mailChkApi_s") == QLatin1String("mg")) {
        const int r = mgCheckEmailAddress(address);
        emit asyncResult(m_lastMessage);
        return r;
    }
    // The remaining exits go through here, so the order and the listeners both learn the result,
    // including 0 when the check could not be made.
    auto done = [this](int result) {
        if (m_order)
            m_order->set_mailCheckResult(result);
        emit asyncResult(m_lastMessage);
        return result;
    };
    if (m_mailchkKey.isEmpty() || m_config.emailCheckHost.isEmpty()) {
        m_lastMessage = notConfiguredText();
        return done(0);
    }
    QUrl url(QStringLiteral("https://") + m_config.emailCheckHost + QStringLiteral("/api/check"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("access_key"), m_mailchkKey);
    query.addQueryItem(QStringLiteral("email"),
                       QString::fromLatin1(QUrl::toPercentEncoding(address)));
    query.addQueryItem(QStringLiteral("smtp"), QStringLiteral("1"));
    url.setQuery(query);
    QNetworkAccessManager manager;
    QNetworkReply* reply = getBounded(manager, url, m_mailTimeout);
    // An unfinished reply is handled like a failed one. Both give 0, which says nothing about the
    // address itself.
    if (!reply->isFinished() || reply->error() != QNetworkReply::NoError) {
        const QString text = errorWithoutUrl(reply);
        m_lastMessage = QStringLiteral("Failed to check email: ")
            + ((text.contains(QLatin1String("not found"))
                || reply->error() == QNetworkReply::UnknownNetworkError)
                   ? QStringLiteral(" No internet connection?")
                   : text);
        return done(0);
    }
    return done(mapEmailCheckReply(reply->readAll(), &m_lastMessage));
}

// Does not emit asyncResult itself; checkEmailAddress does so after the return, using the
// m_lastMessage left here.
int CloudComms::mgCheckEmailAddress(const QString& email)
{
    if (m_config.mailValidationKey.isEmpty() || m_config.mailApiHost.isEmpty()) {
        m_lastMessage = notConfiguredText();
        return 0;
    }
    QUrl url(QStringLiteral("https://") + m_config.mailApiHost
             + QStringLiteral("/v3/address/validate"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("address"),
                       QString::fromLatin1(QUrl::toPercentEncoding(email)));
    url.setQuery(query);
    QNetworkAccessManager manager;
    // The key travels in the Basic authorization header, as the user "api" with the key for a
    // password, and so stays out of the URL.
    QNetworkReply* reply = getBounded(
        manager, url, m_mailTimeout,
        "Basic " + (QByteArrayLiteral("api:") + m_config.mailValidationKey.toUtf8()).toBase64());
    if (!reply->isFinished() || reply->error() != QNetworkReply::NoError) {
        const QString text = errorWithoutUrl(reply);
        m_lastMessage = text.contains(QLatin1String("not found"))
            ? QStringLiteral("No internet connection?")
            : text;
        return 0;
    }
    return mapMailValidationReply(reply->readAll(), email, &m_lastMessage);
}
