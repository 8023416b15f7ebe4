#pragma once

#include "cloud/actionqueue.h"
#include "cloud/cloudconfig.h"

#include <QByteArray>
#include <QDateTime>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QAmazonConnection;
class VeskOrder;

// The cloud services: account, packages, posting, transfers, mail. Without a deployment that
// configures them every network operation says so; nothing pretends to have been sent.
class CloudComms : public QObject
{
    Q_OBJECT
public:
    enum AsyncAction {
        ActionPostOrders = 2,
        ActionCheckForData = 3,
        ActionRegisterUser = 4,
        ActionCheckConnections = 5,
        ActionGetTransfers = 6,
    };
    Q_ENUM(AsyncAction)

    explicit CloudComms(VeskOrder* order);
    ~CloudComms() override;

    static QString notConnectedText();
    static QString notConfiguredText();

    // The deployment values, read at construction.
    const CloudConfig& config() const { return m_config; }
    // The credential record was deciphered; the storage and mail operations can run.
    bool configured() const { return m_configured; }

    void updateSettings();
    void readUids();
    void checkConnections(bool force);

    void queueAction(AsyncAction action);
    void loop();
    void clearQueue();

    // Posts one message to the mail web API; arguments may be null (absent). False with the
    // reason as the last message, also emitted through asyncResult.
    bool sendMultiPart(QString* to, QString* replyTo, QString* from, QString* subject,
                       QString* body, QStringList* attachments, QString* cc);

    // The storage connection; null when the credentials could not be read.
    QAmazonConnection* connection() const { return m_s3.get(); }

    // Object storage. Keys are built and checked by makeKey/_checkKey: a key that is refused
    // sends nothing (null reply, 302 or false) and leaves the reason as the last message.
    // Integer results: 0 done, 304 not modified, 1 local file failure, else the network error.
    bool makeKey(const QString& prefix, const QString& key, QString& fullKey);
    bool checkReply(QNetworkReply* reply, bool bodyRequired);
    // A null prefix means the account prefix.
    QNetworkReply* getCloudFile(QAmazonConnection* s3, const QByteArray& key,
                                const QByteArray& ifModifiedSince,
                                const QString& prefix = QString());
    int getCloudData(QAmazonConnection* s3, QByteArray& data, const QByteArray& key,
                     const QString& prefix = QString());
    int getCloudDataIfModified(QAmazonConnection* s3, QByteArray& data, const QByteArray& key,
                               QVariant* condition);
    int copyFileFromCloud(QAmazonConnection* s3, const QString& path, const QString& key,
                          QVariant* condition);
    bool copyLocalToCloud(QAmazonConnection* s3, const QString& path, const QString& key,
                          QString* tag);
    void setS3ChangeIndication(QString folder);
    bool copyDataToBucket(const QByteArray& data, const QString& key, const QString& bucket);
    // The access codes in the codes bucket, each object named by its code.
    enum class ObjectState { Found, Missing, Failed };
    const QString& codesBucket() const { return m_config.codesBucket; }
    // A HEAD; `modified` receives the Last-Modified time (invalid when the reply has none).
    ObjectState codeState(const QString& code, QDateTime* modified);
    ObjectState codeData(const QString& code, QByteArray* data);
    bool removeCode(const QString& code);

    // Waits in a local event loop until the reply has finished. False when the loop ended
    // first (the window closed, logout): the caller treats that as a failure.
    static bool waitForReply(QNetworkReply* reply);

    // Shorter bounds for the storage, mail and connectivity waits (tests only).
    void setNetworkBounds(int storageMs, int mailMs, int checkMs);

    // Data packages and the shared configuration. A package is fetched from "<prefix>/<name>.zip"
    // and unpacked into the folder <name>: 1 new, 0 unchanged, -1 failed (the last message).
    int checkForNewZip(const QString& prefix, const QString& name);
    bool unzip(const QString& name, const QString& zipPath);
    // Caps of one package; lowered by tests only.
    void setUnzipLimits(qint64 maxBytes, int maxEntries);

    Q_INVOKABLE void checkFor_cfgUpdates(bool force = false);
    Q_INVOKABLE void downloadUniversalSettings();
    Q_INVOKABLE bool notificationCheck();
    Q_INVOKABLE void asyncCheckForData();
    Q_INVOKABLE void asyncCheckConnections(bool force);
    Q_INVOKABLE void asyncPostOrders();
    Q_INVOKABLE void stopPosting();
    Q_INVOKABLE void asyncGetTransfers();
    Q_INVOKABLE bool checkInternet();
    Q_INVOKABLE bool sendLogs();
    Q_INVOKABLE QString lastMessage() const { return m_lastMessage; }
    Q_INVOKABLE void unregister(bool exitApp);

    // The account: password, sign-up, login, code login (cloudcomms_account.cpp).
    Q_INVOKABLE QString checkPwd(const QString& email, const QString& passwd);
    QString checkAccount(const QString& email);
    bool _setPwd(const QString& email, const QString& passwd);
    Q_INVOKABLE QString forgotPassword(const QString& email);
    Q_INVOKABLE QString resetPassword(const QString& current, const QString& newPassword,
                                      bool forceLogin);
    void uploadSettings();
    // Eight characters from the digits and A to Y, from the system's secure source.
    static QString drawTemporaryPassword();
    Q_INVOKABLE QString registerAtVLO(const QString& email, const QString& customerNum,
                                      const QString& passwd, bool loginCurrent,
                                      bool veskUser = false);
    Q_INVOKABLE QString confirmedBusiness(const QString& email, const QString& customerNum,
                                          const QString& passwd);
    Q_INVOKABLE QString registerStaff(const QString& code);
    Q_INVOKABLE void asyncRegisterUser();
    // Customer e-mail checks through the configured services (nothing calls them yet).
    Q_INVOKABLE int checkEmailAddress(const QString& email);
    int mgCheckEmailAddress(const QString& email);

signals:
    void asyncResult(QString text);
    void orderPosted();

protected slots:
    void mgError(QNetworkReply::NetworkError error);

protected:
    // The queue's actions; their own issues fill them in, tests replace them.
    virtual int mgPost();
    virtual int checkForNewZip(const QString& package);
    virtual bool registerUser();
    virtual void getTransfers();

    // ---- Transfers between users and the staff check ----
public:
    // One file of "xfer/" to its receiver's cloud folder: -1 stops the run, 0 nothing left,
    // else the number of files the folder held.
    int transferOrder();

protected:
    // Once a day (`postcheck`): this user is still on the staff list; reports when not.
    bool _dailyStaffCheck();

    // ---- The posting chain ----
public:
    // The supplier upload of the order file at `path`, for the order in the one order object.
    bool uploadTo3rdParty(const QString& path);
    // The tracking copy <r>/jbs/<orderID>.vesk of a sent order.
    bool saveOrderInS3(const QString& orderID, const QString& path);
    // A posting run is live from its start until a step ends it.
    bool postingLive() const { return m_postingLive; }

protected:
    bool m_postingLive = false;
    bool m_stepRunning = false;
    // The last upload name made: two orders in the same millisecond still get two names.
    qint64 m_lastUploadMs = 0;
    // The step was interrupted: the one order object now holds the user's order, not ours.
    bool m_keepOrderObject = false;
    // The order the running step loaded, empty before it loaded one.
    QString m_sendingName;
    // The sending state reached, written straight into the file when the object moved on.
    struct SendingRecord
    {
        QString supplierUpload;
        bool uploaded = false;
        int mailed = 0;
        QString supplierRcpt;
        QDateTime sentDate;
    } m_recording;

private:
    int _sendOneOrder();
    int _postStep();
    // Records fields of order `name` (lying at `path`) before the next step: on the one order
    // object when it still holds the order, else straight into the file (then false with
    // `interrupted` set). False with the last message set when the record could not be saved.
    bool _recordSendingState(const QString& name, const QString& path, bool& interrupted);
    bool _holdsOrder(const QString& name) const;
    QString _makeUploadName(const QString& accountID);
    int _interrupted(const QString& name);
    // Exports and uploads the order to the supplier's server under `uploadName`.
    QString _runExporter(const QString& path, const QString& accountID, const QString& uploadName);

protected:
    // True when the online services can be used; otherwise the last message says why.
    bool _ready();
    // _ready(), and the store's endpoint and the bucket are configured.
    bool _storageReady(QAmazonConnection* s3, const QString& bucket);
    // Every "/" component a plain name; a trailing "/" (a folder) is allowed.
    bool _checkKey(const QString& key, bool accountPrefixed);
    int _failureCode(QNetworkReply* reply) const;

    void _deriveCurrentVersion();

    ActionQueue m_queue;
    QString m_lastMessage;
    bool m_stop = false;

private slots:
    void _postNextOrder();

private:
    // The account (cloudcomms_account.cpp).
    QString _accountRecord(const QString& email, QByteArray* record);
    QString _register(const QString& email, const QString& customerNum, const QString& passwd,
                      bool loginCurrent, bool viaCode);
    bool _fetchSuppAcntData(const QString& number);
    QString _registerStaff(const QString& code);
    bool _putAccountObject(const QString& key, const QByteArray& data);

    bool _runAction(int code);
    void _checkForData();
    void _readCredentials();

    VeskOrder* m_order;
    CloudConfig m_config;
    QByteArray m_credentials;
    QByteArray m_keyId;
    QByteArray m_secret;
    QByteArray m_mailKey;
    QString m_mailchkKey;
    QString m_accountPrefix;
    QString m_constructionText;
    bool m_configured = false;
    std::unique_ptr<QAmazonConnection> m_s3;
    int m_storageTimeout = 30000;
    int m_mailTimeout = 30000;
    int m_checkTimeout = 10000;
    qint64 m_unzipMaxBytes = 512LL * 1024 * 1024;
    int m_unzipMaxEntries = 20000;
};

// The answers of the two e-mail check services, mapped to a check result and a text.
int mapEmailCheckReply(const QByteArray& reply, QString* message);
int mapMailValidationReply(const QByteArray& reply, const QString& address, QString* message);
QString getMailCheckMessage(int code);

// A display name for a "from" field, made of the given account name.
QString makeValidUser(const QString& name);

// The MD5 digest of a file's content as lower-case hex; empty when it cannot be read.
QByteArray getmd5(const QString& path);

extern CloudComms* cloudComms_p;
