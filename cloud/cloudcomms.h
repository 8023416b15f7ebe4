#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class VeskOrder;

// The cloud services: account, packages, posting, transfers, mail. Without a connection to the
// online services every network operation says so; nothing pretends to have been sent.
class CloudComms : public QObject
{
    Q_OBJECT
public:
    explicit CloudComms(VeskOrder* order);
    ~CloudComms() override;

    static QString notConnectedText();

    void updateSettings();
    void readUids();

    Q_INVOKABLE void checkFor_cfgUpdates(bool force = false);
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

private slots:
    void _postNextOrder();

private:
    VeskOrder* m_order;
    QByteArray m_credentials;
    QString m_mailchkKey;
    QString m_accountPrefix;
    QString m_lastMessage;
    bool m_stop = false;
};

extern CloudComms* cloudComms_p;
