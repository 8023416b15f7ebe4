#pragma once

#include "foundation/idletimer.h"

#include <QFile>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// Downloads the application's installer into the user's download folder, one URL after the
// other. Once the queue drains, an installer is started only where the platform has an
// installer format and the file's SHA-256 equals the announced digest; otherwise the user is
// told where the file is.
class DownloadManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString rate READ rate NOTIFY rateChanged)
    Q_PROPERTY(double prog READ prog NOTIFY progChanged)
    Q_PROPERTY(QString expectedSha256 READ expectedSha256 WRITE set_expectedSha256 NOTIFY
                   expectedSha256Changed)
    Q_PROPERTY(QString newsUrl READ newsUrl CONSTANT)
public:
    explicit DownloadManager(QObject* parent = nullptr);
    ~DownloadManager() override;

    QString rate() const { return m_rate; }
    double prog() const { return m_prog; }
    QString expectedSha256() const { return m_expectedSha256; }
    bool set_expectedSha256(const QString& digest);
    // The deployment's news page, the notice's default page; empty when not configured.
    QString newsUrl() const { return m_newsUrl; }

    Q_INVOKABLE void append(const QUrl& url);

    // The local path a download of `url` is saved to: a fresh name in the download folder.
    QString saveFileName(const QUrl& url) const;
    void reportRedirect();
    bool isHttpRedirect() const;

    // Shorter waits for tests.
    void setIdleInterval(int ms) { m_idleTimer.setInterval(ms); }
    void setShutdownDelay(int ms) { m_shutdownDelay = ms; }

    static const QString httpsOnlyText;
    static const QString redirectedText;
    static const QString timedOutText;
    static const QString downloadedToText;
    static const QString notVerifiedText;

signals:
    void rateChanged(QString rate);
    void progChanged(double prog);
    void expectedSha256Changed(QString expectedSha256);
    void finished();
    void errorMessage(QString error);
    void shutdown();

private slots:
    void startNextDownload();
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void downloadFinished();
    void downloadReadyRead();
    void downloadError(QNetworkReply::NetworkError error);
    void timeout();
    void installStarted();

private:
    bool assign_rate(const QString& rate);
    bool assign_prog(double prog);
    void _queueDrained();
    bool _digestMatches(const QString& path) const;

    QString m_rate;
    double m_prog = 0;
    QString m_expectedSha256;
    QString m_newsUrl;
    QFile m_saveFile;
    QNetworkAccessManager* m_networkManager = nullptr;
    QList<QUrl> m_downloadQueue;
    QNetworkReply* m_currentReply = nullptr;
    IdleTimer m_idleTimer{20000};
    int m_shutdownDelay = 5000;
    int m_completedCount = 0;
    int m_appendedCount = 0;
};
