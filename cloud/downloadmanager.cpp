/*
 * Works through queued URLs one at a time: append schedules startNextDownload, which opens a save
 * file and issues the request, the reply's signals fill the file, and downloadFinished keeps or
 * removes it before calling startNextDownload again. An empty queue leads to _queueDrained, which
 * considers an installer only when as many downloads completed as were appended. m_saveFile and
 * m_currentReply are shared by these steps and describe a single transfer. Failures are reported
 * through errorMessage and do not stop the queue.
 */
#include "cloud/downloadmanager.h"

#include "cloud/cloudconfig.h"
#include "foundation/platformservices.h"
#include "foundation/utils.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFileInfo>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <cmath>

const QString DownloadManager::httpsOnlyText =
    QStringLiteral("Download failed: the update address must start with https");
const QString DownloadManager::redirectedText =
    QStringLiteral("Download failed: the download was redirected");
const QString DownloadManager::timedOutText = QStringLiteral("Download timed out");
const QString DownloadManager::downloadedToText = QStringLiteral("The update was downloaded to ");
const QString DownloadManager::notVerifiedText =
    QStringLiteral("The installer could not be verified and was not started: ");

DownloadManager::DownloadManager(QObject* parent)
    : QObject(parent), m_newsUrl(CloudConfig::read().newsUrl)
{
    connect(&m_idleTimer, &IdleTimer::timeout, this, &DownloadManager::timeout);
}

DownloadManager::~DownloadManager()
{
    // The running download goes with the manager; its partial file stays and is never started.
    if (m_currentReply)
        m_currentReply->disconnect(this);
    // Replies are children of the network manager, so a running one is destroyed here, after its
    // signals were cut off above. Without any request the pointer is still null and the delete
    // does nothing.
    delete m_networkManager;
}

// The digest is stored as given; its form is checked only in _digestMatches, so empty or malformed
// text is accepted here and fails the verification later.
bool DownloadManager::set_expectedSha256(const QString& digest)
{
    if (m_expectedSha256 == digest)
        return false;
    m_expectedSha256 = digest;
    emit expectedSha256Changed(m_expectedSha256);
    return true;
}

bool DownloadManager::assign_rate(const QString& rate)
{
    if (m_rate == rate)
        return false;
    m_rate = rate;
    emit rateChanged(m_rate);
    return true;
}

bool DownloadManager::assign_prog(double prog)
{
    if (m_prog == prog)
        return false;
    m_prog = prog;
    emit progChanged(m_prog);
    return true;
}

void DownloadManager::append(const QUrl& url)
{
    // The zero timer defers the start to the event loop. Appending A and then B in one go
    // schedules one start, because B finds the queue already filled.
    if (m_downloadQueue.isEmpty())
        QTimer::singleShot(0, this, &DownloadManager::startNextDownload);
    m_downloadQueue.append(url);
    ++m_appendedCount;
}

QString DownloadManager::saveFileName(const QUrl& url) const
{
    // Decoding happens before the split, so an encoded slash separates too: "a%2Fb.exe" yields
    // "b.exe".
    QString name = url.path(QUrl::FullyDecoded).section(QLatin1Char('/'), -1);
    // The name comes from a settings file: "%2e%2e" or "%00" must not become a path.
    if (!Utils::isPlainName(name))
        name = QStringLiteral("download");

    const QString folder =
        QStandardPaths::standardLocations(QStandardPaths::DownloadLocation).value(0);
    const QString prefix = folder.isEmpty() ? QString() : folder + QLatin1Char('/');
    QString path = prefix + name;
    if (!QFile::exists(path))
        return path;

    // The number goes before the last dot, which keeps the suffix that _queueDrained tests:
    // "setup.exe" becomes "setup(1).exe", then "setup(2).exe". A leading dot does not count as a
    // suffix, so ".profile" becomes ".profile.1".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    for (int n = 1;; ++n) {
        if (dot > 0)
            path =
                QStringLiteral("%1(%2)%3").arg(prefix + name.left(dot)).arg(n).arg(name.mid(dot));
        else
            path = QStringLiteral("%1.%2").arg(prefix + name).arg(n);
        if (!QFile::exists(path))
            return path;
    }
}

void DownloadManager::startNextDownload()
{
    if (m_downloadQueue.isEmpty()) {
        _queueDrained();
        return;
    }

    const QUrl url = m_downloadQueue.takeFirst();
    // The address arrives with a settings file anyone holding the storage credential can change.
    if (url.scheme() != QLatin1String("https")) {
        // A refused URL is skipped without raising m_completedCount, so the counts differ at the
        // end and no installer is started.
        emit errorMessage(httpsOnlyText);
        startNextDownload();
        return;
    }

    // The name outlives closing the file; _queueDrained reads it back as the path of the last
    // download.
    m_saveFile.setFileName(saveFileName(url));
    if (!m_saveFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        emit errorMessage(QStringLiteral("Failed to save file %1: %2")
                              .arg(m_saveFile.fileName(), m_saveFile.errorString()));
        qCritical() << "Problem opening save file" << m_saveFile.fileName() << " for download "
                    << url.toString() << m_saveFile.errorString();
        startNextDownload();
        return;
    }

    qInfo() << "saving" << m_saveFile.fileName();
    if (!m_networkManager)
        m_networkManager = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    // A redirect is reported, never followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    m_currentReply = m_networkManager->get(request);
    // A bounded buffer makes the network wait for the disk, so a large file is never held.
    m_currentReply->setReadBufferSize(8 * 1024 * 1024);
    connect(m_currentReply, &QNetworkReply::downloadProgress, this,
            &DownloadManager::downloadProgress);
    connect(m_currentReply, &QNetworkReply::finished, this, &DownloadManager::downloadFinished);
    connect(m_currentReply, &QNetworkReply::readyRead, this, &DownloadManager::downloadReadyRead);
    connect(m_currentReply, &QNetworkReply::errorOccurred, this, &DownloadManager::downloadError);
    qInfo() << "Downloading " << url.toString();
    // Started with the request, so a server that never answers runs into the timeout as well.
    m_idleTimer.start();
}

void DownloadManager::downloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    // Progress counts as activity even when the total size is unknown and m_prog keeps its value.
    // With 512 of 2048 bytes, m_prog becomes 0.25 and the rate "25%".
    m_idleTimer.touch();
    if (bytesTotal > 0)
        assign_prog(double(bytesReceived) / double(bytesTotal));
    // The small allowance keeps 29 of 100 bytes at 29% although 0.29 * 100 is just below 29.
    const int percent = int(std::floor(m_prog * 100 + 1e-9));
    assign_rate(QStringLiteral("%1%").arg(percent));
}

void DownloadManager::downloadReadyRead()
{
    // Emptying the bounded reply buffer makes room for the network to deliver more.
    if (m_currentReply)
        m_saveFile.write(m_currentReply->readAll());
}

// Only logs: finished follows an error, and downloadFinished then informs the user and removes the
// file.
void DownloadManager::downloadError(QNetworkReply::NetworkError error)
{
    qWarning() << "downloadError"
               << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
}

// Under the manual policy a redirect ends without a network error, so only the status code reveals
// it. A reply without a status gives 0 and is no redirect.
bool DownloadManager::isHttpRedirect() const
{
    if (!m_currentReply)
        return false;
    const int status = m_currentReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307
        || status == 308;
}

void DownloadManager::reportRedirect()
{
    if (!m_currentReply)
        return;
    const QUrl requestUrl = m_currentReply->request().url();
    const int status = m_currentReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    qDebug() << "Request: " << requestUrl.toDisplayString()
             << " was redirected with code: " << status;
    // The target may be relative, hence the resolving: "b.exe" requested from "/a/app.exe" becomes
    // "/a/b.exe".
    const QVariant target = m_currentReply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (target.isValid())
        qDebug() << "Redirected to: " << requestUrl.resolved(target.toUrl()).toDisplayString();
}

void DownloadManager::downloadFinished()
{
    QNetworkReply* reply = m_currentReply;
    if (!reply)
        return;
    // Closing flushes buffered bytes, so the digest is later computed from what is on disk.
    m_saveFile.close();
    m_idleTimer.stop();

    if (reply->error() != QNetworkReply::NoError) {
        qDebug() << "Failed: " << reply->errorString();
        emit errorMessage(QStringLiteral("Download failed: ") + reply->errorString());
        m_saveFile.remove();
    } else if (isHttpRedirect()) {
        reportRedirect();
        m_saveFile.remove();
        // The version line has just promised the application will close: say why it does not.
        emit errorMessage(redirectedText);
    } else {
        qInfo() << "download complete";
        ++m_completedCount;
    }

    // This runs inside the reply's own signal, so deletion waits for the event loop. The member is
    // cleared before the next start, which would otherwise have its new reply overwritten.
    reply->deleteLater();
    m_currentReply = nullptr;
    startNextDownload();
}

void DownloadManager::timeout()
{
    qWarning() << "timeout";
    // Aborting ends the reply with an error, which leaves file removal and the next URL to
    // downloadFinished.
    if (m_currentReply)
        m_currentReply->abort();
    emit errorMessage(timedOutText);
}

void DownloadManager::installStarted()
{
    emit shutdown();
}

bool DownloadManager::_digestMatches(const QString& path) const
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    // Anything but 64 hex digits fails, so a missing digest never lets an installer start.
    if (!hex.match(m_expectedSha256).hasMatch())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Hashing from the device avoids loading the whole installer into memory; a read failure
    // counts as a mismatch.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return false;
    // toHex yields lower case, so an announced digest in capitals is lowered before comparing.
    return QString::fromLatin1(hash.result().toHex()) == m_expectedSha256.toLower();
}

void DownloadManager::_queueDrained()
{
    // With two URLs appended and one failed, 1 differs from 2 and the run ends with finished
    // alone.
    if (m_completedCount != m_appendedCount) {
        emit finished();
        return;
    }
    qInfo() << "Downloaded successfully, start Installer";
    PlatformServices* services = PlatformServices::instance();
    const QString path = m_saveFile.fileName();
    const QString folder = QFileInfo(path).absolutePath();
    const QStringList suffixes = services->installerSuffixes();

    // Downloaded code is never run unchecked; where there is nothing to run, say where it is.
    if (suffixes.isEmpty()) {
        services->revealFolder(folder);
        emit errorMessage(downloadedToText + path);
        emit finished();
        return;
    }
    bool installer = false;
    for (const QString& suffix : suffixes)
        installer = installer || path.endsWith(suffix);
    if (!installer) {
        emit finished();
        return;
    }
    if (!_digestMatches(path)) {
        services->revealFolder(folder);
        emit errorMessage(notVerifiedText + path);
        emit finished();
        return;
    }
    // After a successful start, shutdown follows after m_shutdownDelay milliseconds, 5000 by
    // default, and finished is not emitted.
    if (services->startInstaller(path))
        QTimer::singleShot(m_shutdownDelay, this, &DownloadManager::installStarted);
    else
        emit finished();
}
