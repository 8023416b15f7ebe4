#pragma once

#include "cloud/actionqueue.h"
#include "cloud/cloudconfig.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QStringList>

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

    // Waits in a local event loop until the reply has finished. False when the loop ended
    // first (the window closed, logout): the caller treats that as a failure.
    static bool waitForReply(QNetworkReply* reply);

    // Shorter bounds for the storage, mail and connectivity waits (tests only).
    void setNetworkBounds(int storageMs, int mailMs, int checkMs);

    Q_INVOKABLE void checkFor_cfgUpdates(bool force = false);
    Q_INVOKABLE void asyncCheckForData();
    Q_INVOKABLE void asyncCheckConnections(bool force);
    Q_INVOKABLE void asyncPostOrders();
    Q_INVOKABLE void stopPosting();
    Q_INVOKABLE void asyncGetTransfers();
    Q_INVOKABLE bool checkInternet();
    Q_INVOKABLE bool sendLogs();
    Q_INVOKABLE QString lastMessage() const { return m_lastMessage; }
    Q_INVOKABLE void unregister(bool exitApp);
    Q_INVOKABLE QString resetPassword(const QString& current, const QString& newPassword,
                                      bool forceLogin);
    Q_INVOKABLE QString forgotPassword(const QString& email);

signals:
    void asyncResult(QString text);
    void orderPosted();

protected slots:
    void mgError(QNetworkReply::NetworkError error);

protected:
    // The queue's actions; their own issues fill them in, tests replace them.
    virtual bool mgPost();
    virtual int checkForNewZip(const QString& package);
    virtual bool registerUser();
    virtual void getTransfers();

    // True when the online services can be used; otherwise the last message says why.
    bool _ready();

    ActionQueue m_queue;
    QString m_lastMessage;
    bool m_stop = false;

private slots:
    void _postNextOrder();

private:
    bool _runAction(int code);
    void _checkForData();
    void _readCredentials();
    void _placeholder(bool emitIt);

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
    int m_storageTimeout = 30000;
    int m_mailTimeout = 30000;
    int m_checkTimeout = 10000;
};

// A display name for a "from" field, made of the given account name.
QString makeValidUser(const QString& name);

extern CloudComms* cloudComms_p;
