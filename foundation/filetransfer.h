#pragma once

#include "foundation/idletimer.h"

#include <QFile>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>

class QAuthenticator;
class QNetworkAccessManager;

enum xferAction { xferPut = 0, xferPost = 1, xferGet = 2 };

struct TransferRecord
{
    QUrl url;
    QString localPath; // empty for downloads
    xferAction action = xferGet;
};

// Runs queued uploads and downloads one after another and aborts one that makes no progress
// for 15 s. Callers queue, wait in a local loop for finished(), then read error() and, for a
// download, reply() before returning to the event loop.
class FileTransfer : public QObject
{
    Q_OBJECT
public:
    explicit FileTransfer(QObject* parent = nullptr);
    ~FileTransfer() override;

    void appendTransfer(const QUrl& url, xferAction action, const QString& localPath = QString());

    // Empty until a transfer fails; a later success does not clear it.
    QString error() const { return m_error; }
    // The reply of the current or last transfer; it stays readable until the next transfer
    // starts or this object is destroyed.
    QNetworkReply* reply() const { return m_reply; }

    static constexpr int inactivityTimeout = 15000;

signals:
    void finished();
    void errorMessage(QString error);

private slots:
    void startNextTransfer();
    void downloadProgress(qint64 received, qint64 total);
    void uploadProgress(qint64 sent, qint64 total);
    void transferReadyRead();
    void transferFinished();
    void transferError(QNetworkReply::NetworkError code);
    void timeout();
    void authenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator);

private:
    QString _masked(const QString& text) const;
    void _releaseReply();

    QString m_error;
    QFile m_file;
    QList<TransferRecord> m_queue;
    QNetworkAccessManager* m_manager = nullptr;
    IdleTimer m_timer{inactivityTimeout};
    QNetworkReply* m_reply = nullptr;
    QUrl m_url; // of the transfer in progress, for masking its password
    bool m_busy = false; // a start is scheduled or a reply is in flight
    bool m_timedOut = false;
};
