/*
 * Works through a queue of network transfers, one reply at a time. The first queued record
 * schedules a start from the event loop; each reply's end then starts the next record, and
 * finished() goes out once the queue is empty. Progress signals feed an idle timer, whose expiry
 * aborts the reply and so takes the same path as any other failure.
 */
#include "foundation/filetransfer.h"

#include "foundation/logrotate.h"

#include <QAuthenticator>
#include <QDebug>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

namespace {
const QString timedOutText = QStringLiteral("Transfer Timed Out");
const QString masked = QStringLiteral("xxx");
}

FileTransfer::FileTransfer(QObject* parent) : QObject(parent)
{
    connect(&m_timer, &IdleTimer::timeout, this, &FileTransfer::timeout);
}

FileTransfer::~FileTransfer()
{
    // A reply torn down with the manager must not call back into a half-destroyed object.
    m_timer.stop();
    if (m_reply)
        m_reply->disconnect(this);
    // Deleted here rather than as a child object, because children go only after the members, and
    // a running upload still reads from m_file.
    delete m_manager;
}

void FileTransfer::appendTransfer(const QUrl& url, xferAction action, const QString& localPath)
{
    // Only an idle object schedules a start; a record queued meanwhile waits its turn.
    if (!m_busy) {
        m_busy = true;
        // Deferred, so the caller can enter its wait loop before finished() can be emitted, even
        // when the upload's file fails to open.
        QTimer::singleShot(0, this, &FileTransfer::startNextTransfer);
    }
    m_queue.append(TransferRecord{url, localPath, action});
}

void FileTransfer::_releaseReply()
{
    if (!m_reply)
        return;
    m_reply->disconnect(this);
    // Not deleted directly: this can run inside the reply's own finished() signal, by way of
    // transferFinished().
    m_reply->deleteLater();
    m_reply = nullptr;
}

void FileTransfer::startNextTransfer()
{
    if (m_queue.isEmpty()) {
        m_busy = false;
        emit finished();
        return;
    }
    const TransferRecord record = m_queue.takeFirst();
    _releaseReply();
    m_url = record.url;
    m_timedOut = false;

    if (record.action == xferGet) {
        qInfo() << "Start transfer" << record.action << record.url.fileName();
    } else {
        m_file.setFileName(record.localPath);
        if (!m_file.open(QIODevice::ReadOnly)) {
            m_error = m_file.errorString();
            qCritical().noquote() << m_error;
            m_busy = false;
            emit finished();
            return;
        }
        qInfo() << "Start transfer" << record.action << record.localPath;
    }

    if (!m_manager) {
        // One manager per object: the FTP connection cache ignores the password, so a shared
        // manager would let a later wrong password ride on an earlier login.
        m_manager = new QNetworkAccessManager(this);
        connect(m_manager, &QNetworkAccessManager::authenticationRequired, this,
                &FileTransfer::authenticationRequired);
    }

    QNetworkRequest request(record.url);
    switch (record.action) {
    case xferPut:
        m_reply = m_manager->put(request, &m_file);
        break;
    case xferPost:
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        m_reply = m_manager->post(request, &m_file);
        break;
    case xferGet:
        m_reply = m_manager->get(request);
        break;
    }

    connect(m_reply, &QNetworkReply::downloadProgress, this, &FileTransfer::downloadProgress);
    connect(m_reply, &QNetworkReply::uploadProgress, this, &FileTransfer::uploadProgress);
    connect(m_reply, &QIODevice::readyRead, this, &FileTransfer::transferReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &FileTransfer::transferFinished);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &FileTransfer::transferError);

    QUrl shown = record.url;
    // Only this copy for the log is masked; the request above already took the real password.
    if (!shown.password().isEmpty())
        shown.setPassword(masked);
    qInfo().noquote() << "transferring" << shown.toString();
    m_timer.start();
}

void FileTransfer::downloadProgress(qint64, qint64)
{
    transferReadyRead();
}

void FileTransfer::uploadProgress(qint64, qint64)
{
    transferReadyRead();
}

void FileTransfer::transferReadyRead()
{
    // touch() starts a stopped timer, so progress reported after the reply has ended must not
    // reach it.
    if (m_reply && m_reply->isRunning())
        m_timer.touch();
}

void FileTransfer::transferFinished()
{
    m_timer.stop();
    // m_file is shared by all uploads and must be closed before the next one sets its name and
    // opens it. After a download it isn't open and this does nothing.
    m_file.close();
    if (m_reply->error() != QNetworkReply::NoError) {
        const QString text = _masked(m_reply->errorString());
        // Set before abort() returns, so whoever wakes on finished() reads the final text.
        m_error = m_timedOut ? timedOutText : text;
        qWarning().noquote() << QStringLiteral("File transfer Failed: ") + text;
    } else {
        qInfo() << "file transfer complete";
    }
    // The reply stays readable for the caller until the next transfer starts.
    startNextTransfer();
}

void FileTransfer::transferError(QNetworkReply::NetworkError code)
{
    qWarning() << "File transfer Error"
               << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code);
}

void FileTransfer::timeout()
{
    // The idle timer re-arms itself before it signals, so with nothing running it has to be
    // stopped here or it would fire again every interval.
    if (!m_reply || !m_reply->isRunning()) {
        m_timer.stop();
        return;
    }
    qWarning() << "file timeout";
    // Set before abort(), which emits finished() while it runs: transferFinished() reads the flag
    // to report the timeout instead of the reply's own cancellation text.
    m_timedOut = true;
    m_reply->abort();
    m_error = timedOutText;
}

void FileTransfer::authenticationRequired(QNetworkReply*, QAuthenticator*)
{
    qWarning() << "file authenticationRequired";
}

QString FileTransfer::_masked(const QString& text) const
{
    return maskUrlPassword(text, m_url);
}
