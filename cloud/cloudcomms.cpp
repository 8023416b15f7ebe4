/*
 * Sets up the cloud services from the deployment values and runs their background actions. The
 * constructor ties the queue to the connectivity check, the offline report and _runAction(), then
 * deciphers the credentials that the storage connection is made from. A request goes through
 * queueAction() into the queue, which calls back into _runAction(). Network waits spin a nested
 * event loop, so more requests can arrive during an action. Results are left in m_lastMessage,
 * which the next action clears, and background outcomes are also emitted through asyncResult.
 */
#include "cloud/cloudcomms.h"

#include "admin/ediconfig.h"
#include "foundation/appsettings.h"
#include "foundation/deploymentconfig.h"
#include "foundation/simplecrypt.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "storage/qamazonconnection.h"

#include <QCoreApplication>
#include <QDate>
#include <QDebug>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSettings>
#include <QUrl>

// The constructor does not set this pointer; it stays null until other code assigns it.
CloudComms* cloudComms_p = nullptr;

namespace {
const QString kNotConnected = QStringLiteral("Not connected to the online services.");
const QString kNotConfigured =
    QStringLiteral("The online services are not configured on this device.");
const QString kDecryptFailure = QStringLiteral("Security file decrypt failure: ");
const QString kNoInternet = QStringLiteral("You are not connected to the Internet");
const QString kNoAccount = QStringLiteral("Your Vesk account has not been set");
const QString kNoUserID = QStringLiteral("User ID is empty");
const QString kNewData = QStringLiteral("Successfully downloaded new data");
const QString kNewSettings = QStringLiteral("Successfully downloaded new settings");
}

CloudComms::CloudComms(VeskOrder* order) : QObject(nullptr), m_order(order)
{
    // Queued, so the next order starts from the event loop after the emitting step has returned,
    // not nested inside it.
    connect(this, &CloudComms::orderPosted, this, &CloudComms::_postNextOrder,
            Qt::QueuedConnection);
    m_queue.setCheck([this] { return checkInternet(); });
    m_queue.setOffline([this] {
        m_lastMessage = kNoInternet;
        emit asyncResult(m_lastMessage);
    });
    m_queue.setRunner([this](int code) { return _runAction(code); });

    m_config = CloudConfig::read();
    m_accountPrefix = Utils::settings->value(QStringLiteral("regem_s"), QString()).toString();
    _readCredentials();
}

CloudComms::~CloudComms() = default;

// The deciphered text is split at commas into key id, secret and mail key. The first two must not
// be empty but the third may be: "a,b," is accepted, "a,b" is not. Each early return leaves
// m_configured false and m_s3 null, with the reason in m_constructionText.
void CloudComms::_readCredentials()
{
    m_credentials = DeploymentConfig::value(QStringLiteral("credentials")).trimmed().toLatin1();
    const std::optional<quint64> key = Utils::cipherKey();
    m_lastMessage = kNotConfigured;
    if (m_credentials.isEmpty() || !key) {
        m_constructionText = m_lastMessage;
        return;
    }
    SimpleCrypt crypt(*key);
    // fromHex skips what is not hex, so a garbled record fails to decipher, never crashes.
    QByteArray plain = crypt.decryptToByteArray(QByteArray::fromHex(m_credentials));
    if (plain.isEmpty()) {
        m_lastMessage = kDecryptFailure + QString::number(int(crypt.errorState()));
        qDebug().noquote() << m_lastMessage;
        m_constructionText = m_lastMessage;
        return;
    }
    const QList<QByteArray> fields = plain.split(',');
    // The fields hold their own data, so the joined plain text can be overwritten here.
    plain.fill('\0');
    if (fields.size() < 3 || fields.at(0).isEmpty() || fields.at(1).isEmpty()) {
        m_constructionText = m_lastMessage;
        return;
    }
    m_keyId = fields.at(0);
    m_secret = fields.at(1);
    m_mailKey = fields.at(2);
    m_lastMessage.clear();
    m_configured = true;

    const QByteArray stored =
        Utils::settings->value(QStringLiteral("mailchkKey"), QString()).toByteArray();
    // A key in the settings that deciphers wins over the one from the deployment configuration.
    if (!stored.isEmpty()) {
        const QByteArray checkKey = crypt.decryptToByteArray(stored);
        if (!checkKey.isEmpty())
            m_mailchkKey = QString::fromLatin1(checkKey);
    }
    if (m_mailchkKey.isEmpty())
        m_mailchkKey = m_config.emailCheckKey;

    m_s3 = std::make_unique<QAmazonConnection>("Vesk", m_keyId, m_secret);
    m_s3->setTransferTimeout(m_storageTimeout);
}

QString CloudComms::notConnectedText()
{
    return kNotConnected;
}

QString CloudComms::notConfiguredText()
{
    return kNotConfigured;
}

bool CloudComms::_ready()
{
    if (m_configured)
        return true;
    // Later actions overwrite the last message, so the reason found at construction is put back.
    m_lastMessage = m_constructionText;
    return false;
}

void CloudComms::setNetworkBounds(int storageMs, int mailMs, int checkMs)
{
    m_storageTimeout = storageMs;
    if (m_s3)
        m_s3->setTransferTimeout(storageMs);
    m_mailTimeout = mailMs;
    m_checkTimeout = checkMs;
}

bool CloudComms::waitForReply(QNetworkReply* reply)
{
    if (!reply)
        return false;
    // A finished reply does not emit finished() again, so waiting for it would never end.
    if (reply->isFinished())
        return true;
    QEventLoop wait;
    connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    wait.exec();
    return reply->isFinished();
}

// Entries of values.cfg overwrite settings with the same key. A text that is exactly "yes" or "no"
// in any case becomes a boolean, so "YES" is stored as true while "yes please" stays text.
void CloudComms::updateSettings()
{
    const QString values = Utils::cfgFolder + QStringLiteral("/values.cfg");
    if (QFileInfo::exists(values)) {
        QSettings cfg(values, QSettings::IniFormat);
        const QStringList keys = cfg.allKeys();
        for (const QString& key : keys) {
            const QVariant v = cfg.value(key);
            const QString text = v.toString();
            if (text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
                Utils::settings->setValue(key, true);
            else if (text.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
                Utils::settings->setValue(key, false);
            else
                Utils::settings->setValue(key, v);
        }
    }
    Utils::sortedProductTypes.clear();

    const EdiConfig edi;
    if (edi.exists()) {
        Utils::settings->setValue(QStringLiteral("ediEnabled"), edi.enabled());
        Utils::settings->setValue(QStringLiteral("ediRemote"),
                                  edi.text(QStringLiteral("ediRemote")));
    } else {
        // Removed so that values from an earlier EDI configuration do not outlive it.
        Utils::settings->remove(QStringLiteral("ediEnabled"));
        Utils::settings->remove(QStringLiteral("ediRemote"));
    }
}

void CloudComms::readUids() {}

void CloudComms::checkConnections(bool force)
{
    Q_UNUSED(force)
}

// When a loop is already running further up the stack, the inner loop() returns at once and the
// running one takes the code later.
void CloudComms::queueAction(AsyncAction action)
{
    m_queue.enqueue(int(action));
    loop();
}

void CloudComms::loop()
{
    m_queue.loop();
}

void CloudComms::clearQueue()
{
    m_queue.clear();
}

bool CloudComms::_runAction(int code)
{
    // An offline notice set just before the action is wiped here too, but it has already been
    // emitted.
    m_lastMessage.clear();
    switch (code) {
    case ActionPostOrders:
        _postStep();
        break;
    case ActionCheckForData:
        _checkForData();
        break;
    case ActionRegisterUser: {
        const bool ok = registerUser();
        emit asyncResult(m_lastMessage);
        // The only action that can return false, which makes the queue leave its loop and keep the
        // later codes.
        return ok;
    }
    case ActionGetTransfers:
        getTransfers();
        break;
    default: // ActionCheckConnections and unknown codes do nothing.
        break;
    }
    return true;
}

void CloudComms::_checkForData()
{
    const int r = checkForNewZip(QStringLiteral("V3VeskData"));
    if (r > 0) {
        m_lastMessage = kNewData;
        if (!Utils::settings->value(QStringLiteral("v3_b"), false).toBool()) {
            Utils::init();
            Utils::removeDir(Utils::appDataFolder + QStringLiteral("/VeskData"));
        }
    }
    // The second package is tried only when the first one failed; an unchanged first package (0)
    // ends the product part.
    if (r == -1 && checkForNewZip(QStringLiteral("VeskData")) > 0)
        m_lastMessage = kNewData;
    QString report = QStringLiteral("Products: ") + m_lastMessage;
    // The message text decides whether to go on: kNewData passes through its "Succ" prefix, while
    // other texts count as a failure and skip the settings and the model refresh. Rewording
    // kNewData would therefore stop this step after a download. With both packages new, the report
    // reads "Products: Successfully downloaded new data.", then "Settings: Successfully downloaded
    // new settings" on a second line.
    if (m_lastMessage.isEmpty() || m_lastMessage.startsWith(QLatin1String("No new"))
        || m_lastMessage.startsWith(QLatin1String("Succ"))) {
        if (checkForNewZip(QStringLiteral("VeskCfg")) > 0)
            m_lastMessage = kNewSettings;
        updateSettings();
        if (m_order)
            m_order->populateModels();
        report += QStringLiteral(".\nSettings: ") + m_lastMessage;
    }
    emit asyncResult(report);
}

// A missing account or user ID queues nothing and emits no signal; the caller finds the reason
// only through lastMessage().
void CloudComms::asyncCheckForData()
{
    if (Utils::settings->value(QStringLiteral("regem_s"), QString()).toString().isEmpty()) {
        m_lastMessage = kNoAccount;
        return;
    }
    if (Utils::settings->value(QStringLiteral("userID_s"), QString()).toString().isEmpty()) {
        m_lastMessage = kNoUserID;
        return;
    }
    queueAction(ActionCheckForData);
}

void CloudComms::asyncCheckConnections(bool force)
{
    // The sense is inverted, as the callers expect: true does nothing.
    if (force)
        return;
    const QDate checked = Utils::settings->value(QStringLiteral("connchk"), QVariant()).toDate();
    // At most one check is queued once today's date is stored; a missing or unreadable date is
    // invalid and does not hold it back.
    if (checked.isValid() && checked == Utils::now().date())
        return;
    queueAction(ActionCheckConnections);
}

void CloudComms::asyncGetTransfers()
{
    queueAction(ActionGetTransfers);
}

bool CloudComms::checkInternet()
{
    if (m_config.connectivityUrl.isEmpty()) {
        qInfo() << "checkInternet not configured";
        return false;
    }
    // The reply belongs to this local manager and is destroyed with it, so it must not be used
    // after the return.
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(m_config.connectivityUrl)};
    // The timeout aborts a stalled request, which finishes the reply and so ends the wait below.
    request.setTransferTimeout(m_checkTimeout);
    QNetworkReply* reply = manager.get(request);
    const bool finished = waitForReply(reply);
    // Only a page that arrived whole counts; a 404 page has bytes too.
    const bool ok =
        finished && reply->error() == QNetworkReply::NoError && reply->bytesAvailable() > 0;
    if (!ok) {
        qInfo().noquote() << "checkInternet"
                          << (finished ? reply->errorString() : QStringLiteral("no answer"));
    }
    return ok;
}

void CloudComms::unregister(bool exitApp)
{
    // Both stores are synced before the exit is requested. exit() only tells the event loop to end
    // and then returns, hence the explicit return.
    if (exitApp) {
        qInfo() << "Unregister account " << m_accountPrefix;
        Utils::settings->clear();
        Utils::settings->sync();
        Utils::iniSettings->clear();
        Utils::iniSettings->sync();
        QCoreApplication::exit(0);
        return;
    }
    // Here the application keeps running, so the prefix held in memory has to be dropped along
    // with the stored settings.
    m_accountPrefix.clear();
    Utils::settings->clear();
    Utils::iniSettings->clear();
}
