#pragma once

#include "storage/qcloudconnection.h"
#include "storage/s3info.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class QCloudResponse;
class QNetworkAccessManager;

// Object storage over signed query-string requests, buckets addressed as host names over HTTPS.
// Every request waits in a local event loop and is bounded by a transfer timeout; the replies
// handed back are finished and already scheduled for deferred deletion.
class QAmazonConnection : public QCloudConnection
{
    Q_OBJECT
public:
    QAmazonConnection(QByteArray accountTag, QByteArray accessKeyId, QByteArray secretKey);
    ~QAmazonConnection() override;

    QNetworkReply* sendGet(const QNetworkRequest& request) override;
    QNetworkReply* sendPut(const QNetworkRequest& request, const QByteArray& body) override;
    QNetworkReply* sendHead(const QNetworkRequest& request) override;
    QNetworkRequest encode(const QCloudConnection::Request& request) override;

    QNetworkReply* getReply(QByteArray bucket, QByteArray filename, QVariant* condition);
    QNetworkReply* getReplyIfModified(const QByteArray& bucket, const QByteArray& filename,
                                      const QByteArray& ifModifiedSince);
    QDateTime getModified(const QByteArray& bucket, const QByteArray& filename);
    QNetworkReply* putDataToFile(const QString& filename, const QString& bucket,
                                 const QByteArray& data, bool publicRead);
    bool putCopy(QString src, QString dst, QString bucket);
    bool remove(const QString& filename, const QString& bucket);

    QStringList getCloudDirContents(QString bucket, QString prefix);
    void getCloudDirContentsLastModified(const QString& bucket, const QString& prefix,
                                         QMap<QString, S3Info>& result);
    // Each returns whether the page named a next token; `error`, when given, receives why a
    // page was refused (not a listing, or XML that could not be read).
    bool parseCloudDirContentListing1(QByteArray* page, QList<QString>* keys, QString& token,
                                      QString* error = nullptr);
    bool parseCloudDirContentListing2(QByteArray* page, QMap<QString, S3Info>& result,
                                      QString& token, QString* error = nullptr);

    // Not used by the application.
    QNetworkReply* getReply(QByteArray bucket, QByteArray filename);
    QNetworkReply* cloudObjectExists(const QByteArray& bucket, const QByteArray& filename);
    QCloudResponse* asyncGetRsponse(QString& bucket, QString& filename);
    static void replaceUnallowed(QByteArray* bytes);

    // The error text without the request URL, which carries the signature.
    static QString filterError(QString text);
    // A key as it goes into the URL and the signature: each "/"-separated segment
    // percent-encoded from UTF-8, unreserved characters kept.
    static QByteArray encodeKey(const QString& key);

    // The bound of every request, in milliseconds (tests shorten it).
    void setTransferTimeout(int milliseconds);
    int transferTimeout() const;

    QString lastError;
    int errorCode = 0;
    QNetworkAccessManager* networkManager = nullptr;
    QByteArray host;
    QByteArray accountTag;
    QByteArray accessKeyId;
    QByteArray secretKey;

private:
    enum class Listing { Keys, Details };
    QByteArray _expiry() const;
    QByteArray _signature(const QByteArray& toSign) const;
    QUrl _url(const QString& bucket, const QByteArray& path) const;
    QNetworkReply* _wait(QNetworkReply* reply);
    QString _failureText(QNetworkReply* reply) const;
    void _list(const QString& bucket, const QString& prefix, Listing kind, QStringList* keys,
               QMap<QString, S3Info>* details);

    int m_transferTimeout = 30000;
};
