#include "cloud/accountpassword.h"
#include "cloud/cloudcomms.h"

#include "admin/businessmanager.h"
#include "admin/staffmanager.h"
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "storage/qamazonconnection.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>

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
const QString kTemporaryAlphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXY");
const qint64 kCodeLifeSecs = 24 * 60 * 60;

QString noAccount(const QString& email)
{
    return QStringLiteral("There is no %1 account for %2").arg(Utils::appname, email);
}

QString native(const char* key)
{
    return Utils::settings->value(QString::fromLatin1(key), QString()).toString();
}
}

// Reads the account's password record; empty text when the account exists and is enabled.
QString CloudComms::_accountRecord(const QString& email, QByteArray* record)
{
    m_accountPrefix = email;
    if (!_storageReady(m_s3.get(), m_config.accountBucket))
        return m_lastMessage;
    // A typed address that cannot be a key names no account; nothing is sent for it.
    if (!Utils::isPlainName(email)) {
        m_lastMessage = noAccount(email);
        return m_lastMessage;
    }
    QByteArray data;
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
    if (passwd.isEmpty() || !AccountPassword::matches(record, passwd))
        return kIncorrect;
    Utils::settings->setValue(QStringLiteral("pwrst"), Utils::now().toMSecsSinceEpoch());
    return QString();
}

bool CloudComms::_putAccountObject(const QString& key, const QByteArray& data)
{
    if (!_storageReady(m_s3.get(), m_config.accountBucket) || !_checkKey(key, true))
        return false;
    QNetworkReply* reply = m_s3->putDataToFile(key, m_config.accountBucket, data, false);
    return checkReply(reply, false);
}

bool CloudComms::_setPwd(const QString& email, const QString& passwd)
{
    QString key;
    if (!_storageReady(m_s3.get(), m_config.accountBucket)
        || !makeKey(email, QStringLiteral("enc"), key))
        return false;
    return _putAccountObject(key, AccountPassword::write(passwd));
}

QString CloudComms::drawTemporaryPassword()
{
    QString out;
    for (int i = 0; i < 8; ++i)
        out.append(kTemporaryAlphabet.at(int(QRandomGenerator::system()->bounded(35))));
    return out;
}

QString CloudComms::forgotPassword(const QString& email)
{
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

QString CloudComms::resetPassword(const QString& current, const QString& newPassword,
                                  bool forceLogin)
{
    const QString email = native("regem_s");
    const QString r = checkPwd(email, current);
    if (!r.isEmpty())
        return r;
    if (!_setPwd(email, newPassword))
        return m_lastMessage;
    Utils::iniSettings->setValue(QStringLiteral("pwrst"), Utils::now().toMSecsSinceEpoch());
    if (forceLogin) {
        Utils::iniSettings->sync();
        uploadSettings();
    }
    return QString();
}

void CloudComms::uploadSettings()
{
    QString key;
    if (!makeKey(m_accountPrefix, QStringLiteral("rc/vlo.ini"), key))
        return;
    copyLocalToCloud(m_s3.get(), Utils::iniSettings->fileName(), key, nullptr);
}

QString CloudComms::registerAtVLO(const QString& email, const QString& customerNum,
                                  const QString& passwd, bool loginCurrent, bool veskUser)
{
    Q_UNUSED(veskUser)
    Utils::settings->setValue(QStringLiteral("controller"), true);
    const QString result = _register(email, customerNum, passwd, loginCurrent, false);
    const bool ok = loginCurrent ? result.isEmpty() : result.startsWith(QLatin1String("Company "));
    if (!ok) {
        Utils::settings->clear();
        m_accountPrefix.clear();
        return result;
    }
    StaffManager staff;
    if (!loginCurrent)
        staff.updateStaff(-1, QString(), QStringLiteral("Admin"), QStringLiteral("Administrator"));
    Utils::settings->setValue(QStringLiteral("userID_s"), QStringLiteral("Admin"));
    Utils::settings->setValue(QStringLiteral("userName_s"),
                              staff.fullNameFromShortName(QStringLiteral("Admin")));
    return result;
}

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
    m_lastMessage.clear();

    checkFor_cfgUpdates(true);
    if (!m_lastMessage.isEmpty())
        return m_lastMessage;

    if (!loginCurrent) {
        static const QRegularExpression number(QStringLiteral("^C\\d{6,6}$|^M\\d{7,7}$"));
        if (!number.match(customerNum).hasMatch())
            return kInvalidCustomer;
        Utils::iniSettings->setValue(QStringLiteral("suppAccnts_sl"), customerNum);
        if (!_fetchSuppAcntData(customerNum))
            return m_lastMessage;
        const QString name =
            Utils::iniSettings->value(QStringLiteral("busNames/") + customerNum, QString())
                .toString();
        // A number whose file names no company gives no account anyone could confirm.
        if (name.isEmpty())
            return QStringLiteral("No company name found for ") + customerNum;
        return QStringLiteral("Company Name:<br>") + name.toHtmlEscaped();
    }

    // Pending changes (a clear() after a rejected sign-up) would otherwise be applied to the
    // downloaded file when the store re-reads it.
    Utils::iniSettings->sync();
    QString copyMessage;
    QString settingsKey;
    if (makeKey(prefix, QStringLiteral("st/vlo.ini"), settingsKey)
        && copyFileFromCloud(s3, Utils::iniSettings->fileName(), settingsKey, nullptr) == 0)
        Utils::iniSettings->sync();
    else
        copyMessage = m_lastMessage;

    QByteArray counter;
    if (getCloudData(s3, counter, "nxtdev", prefix) != 0)
        return kNoNextDevice;
    const int device = counter.trimmed().toInt() + 1;
    QString counterKey;
    if (!makeKey(prefix, QStringLiteral("nxtdev"), counterKey)
        || !_putAccountObject(counterKey, QByteArray::number(device)))
        return kNextDeviceNotSet;
    Utils::settings->setValue(QStringLiteral("device_n"), device);
    m_lastMessage = copyMessage;

    if (Utils::settings->value(QStringLiteral("controller"), false).toBool()) {
        const QStringList numbers =
            Utils::iniSettings->value(QStringLiteral("suppAccnts_sl"), QStringList())
                .toStringList();
        for (const QString& n : numbers)
            _fetchSuppAcntData(n);
    }

    Utils::settings->setValue(QStringLiteral("regem_s"), prefix);
    Utils::settings->setValue(QStringLiteral("list2lbl_s"), kDeliveryLabel);
    StaffManager::setUserNames();
    Utils::settings->sync();
    return m_lastMessage;
}

bool CloudComms::_fetchSuppAcntData(const QString& number)
{
    BusinessManager manager(this);
    manager.fetchAccountAddresses(number);
    if (manager.error().isEmpty())
        return true;
    m_lastMessage = manager.error();
    return false;
}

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

    QString counterKey;
    if (!makeKey(prefix, QStringLiteral("nxtdev"), counterKey)
        || !_putAccountObject(counterKey, QByteArrayLiteral("1")))
        return m_lastMessage;
    Utils::settings->setValue(QStringLiteral("device_n"), 1);
    if (!_setPwd(prefix, passwd))
        return m_lastMessage;
    m_lastMessage.clear();

    Utils::settings->setValue(QStringLiteral("regem_s"), prefix);
    Utils::settings->setValue(QStringLiteral("list2lbl_s"), kDeliveryLabel);
    StaffManager::setUserNames();
    Utils::settings->sync();

    const QString failedBefore = m_lastMessage;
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
    if (!numbers.isEmpty())
        Utils::settings->setValue(
            QStringLiteral("bus_s"),
            Utils::iniSettings->value(QStringLiteral("busNames/") + numbers.first(), QString()));
    return QStringLiteral("Connected to account %1").arg(m_accountPrefix);
}

QString CloudComms::_registerStaff(const QString& code)
{
    const QString& bucket = m_config.codesBucket;
    if (!_storageReady(m_s3.get(), bucket))
        return m_lastMessage;
    // A typed code is one object name; anything else is no code and is not sent.
    if (!Utils::isPlainName(code))
        return kInvalidCode;
    QNetworkReply* reply = m_s3->getReply(bucket.toUtf8(), code.toUtf8(), nullptr);
    if (reply && reply->error() == QNetworkReply::ContentNotFoundError)
        return kInvalidCode;
    if (!checkReply(reply, true))
        return QStringLiteral("Failed: ") + m_lastMessage;
    const QDateTime issued = reply->header(QNetworkRequest::LastModifiedHeader).toDateTime();
    if (!issued.isValid() || issued.secsTo(Utils::now()) > kCodeLifeSecs)
        return kInvalidCode;
    const QStringList fields = QString::fromUtf8(reply->readAll()).split(QLatin1Char(','));
    if (fields.size() != 3)
        return kBadCodeRecord;

    Utils::settings->setValue(QStringLiteral("controller"), false);
    const QString r = _register(fields.at(2), QString(), QString(), true, true);
    if (!r.isEmpty())
        return r;
    Utils::settings->setValue(QStringLiteral("oStaffID"), fields.at(0));
    Utils::settings->setValue(QStringLiteral("userID_s"), fields.at(1));
    StaffManager staff;
    Utils::settings->setValue(QStringLiteral("userName_s"),
                              staff.fullNameFromShortName(fields.at(1)));
    m_lastMessage.clear();
    return QString();
}

void CloudComms::asyncRegisterUser()
{
    queueAction(ActionRegisterUser);
    const QString user = native("userID_s");
    // The user's own product file, only for a name that is one plain key component.
    if (user.isEmpty() || !Utils::isPlainName(user))
        return;
    QString key;
    if (!makeKey(m_accountPrefix, QStringLiteral("db/") + user + QStringLiteral(".db3"), key))
        return;
    QDir().mkpath(Utils::appDataFolder + QStringLiteral("/db"));
    if (copyFileFromCloud(m_s3.get(), Utils::appDataFolder + QStringLiteral("/db/products.db3"),
                          key, nullptr)
        == 0) {
        Utils::settings->setValue(QStringLiteral("dbmod"), false);
        qInfo() << "Downloaded product db";
    }
}
