#pragma once

#include <QHash>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

class QNetworkReply;

// The storage connection's interface: signed requests sent and waited for.
class QCloudConnection : public QObject
{
    Q_OBJECT
public:
    // The text table that describes one request before it is signed.
    typedef QHash<QString, QString> Request;

    QCloudConnection();

signals:
    void finished();
    void cloudError();

public slots:
    virtual QNetworkReply* sendGet(const QNetworkRequest& request) = 0;
    virtual QNetworkReply* sendPut(const QNetworkRequest& request, const QByteArray& body) = 0;
    virtual QNetworkReply* sendHead(const QNetworkRequest& request) = 0;
    virtual QNetworkRequest encode(const QCloudConnection::Request& request) = 0;
};
