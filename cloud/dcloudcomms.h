#pragma once

#include <QByteArray>
#include <QFlags>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

class QAmazonConnection;

// Keeps the shared settings folder in step with its cloud copy.
class DCloudComms : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString syncResult READ syncResult NOTIFY syncResultChanged)
public:
    enum SyncOption {
        SyncUpload = 1,
        SyncRemoveLocal = 4,
        SyncKeepEmpty = 8,
    };
    Q_DECLARE_FLAGS(SyncOptions, SyncOption)

    explicit DCloudComms(QObject* parent = nullptr);
    ~DCloudComms() override;

    QString syncResult() const { return m_syncResult; }
    Q_INVOKABLE void syncSettings();
    Q_INVOKABLE void sync(int selection);

    // Downloads plus local removals, 0 when nothing needed doing, -1 on failure.
    int syncS3(const QString& folder, SyncOptions options, const QString* prefix = nullptr);
    bool getChangeIndication(QString folder);
    void syncedFolder(QString folder);
    void queueChangeIndication(QString folder);

    // Transfers of this object's bucket; failures leave the sync error text.
    // A non-negative expectedSize refuses a body of any other length.
    int copyFileFromCloud(QAmazonConnection* s3, const QString& path, const QString& key,
                          QVariant* condition, qint64 expectedSize = -1);
    bool copyLocalToCloud(QAmazonConnection* s3, const QString& path, const QString& key,
                          bool publicRead);
    int getCloudDataIfModified(QAmazonConnection* s3, QByteArray& data, const QByteArray& key,
                               QVariant* condition);
    void setS3ChangeIndication(QString folder);
    bool checkReply(QNetworkReply* reply, bool bodyRequired);
    void checkNetworkError(QNetworkReply::NetworkError error);

    QString syncError() const { return m_syncError; }
    // Null when the credential could not be read.
    QAmazonConnection* connection() const { return m_s3.get(); }
    // Shorter request bounds (tests only).
    void setTransferTimeout(int milliseconds);

signals:
    void syncResultChanged(QString syncResult);

private:
    bool assign_syncResult(const QString& syncResult);
    bool _ready();
    bool _keyAllowed(const QString& key);
    QString _lastSyncText() const;

    QString m_syncResult;
    QString m_syncError;
    QString m_notReadyText;
    QByteArray m_keyId;
    QByteArray m_secret;
    QByteArray m_mailKey;
    QString m_accountPrefix;
    QString m_bucket;
    std::unique_ptr<QAmazonConnection> m_s3;
    bool m_settingsDownloaded = false;
    // Set by any failed request of the running sync; such a sync leaves the folder unmarked.
    bool m_requestFailed = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DCloudComms::SyncOptions)
