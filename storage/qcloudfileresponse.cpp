/*
 * Stores a reply's body and error once it finishes, then emits finished or cloudError; the getters
 * hold the outcome only from that point on.
 */
#include "storage/qcloudfileresponse.h"

QCloudFileResponse::QCloudFileResponse(QNetworkReply* reply, QString fileName, QString cloudDir)
    : m_reply(reply), m_fileName(fileName), m_cloudDir(cloudDir)
{
    connect(reply, &QNetworkReply::finished, this, &QCloudFileResponse::replyFinished);
}

void QCloudFileResponse::setFileName(QString fileName)
{
    m_fileName = fileName;
}

void QCloudFileResponse::setCloudDir(QString cloudDir)
{
    m_cloudDir = cloudDir;
}

void QCloudFileResponse::replyFinished()
{
    // Read ahead of the error check, so the body of a failed reply is kept too.
    m_unparsed = m_reply->readAll();
    if (m_reply->error() != QNetworkReply::NoError) {
        m_error = m_reply->error();
        m_errorText = m_reply->errorString();
        emit cloudError();
        return;
    }
    m_error = QNetworkReply::NoError;
    emit finished();
}

QByteArray QCloudFileResponse::getUnparsed() const
{
    return m_unparsed;
}

QNetworkReply::NetworkError QCloudFileResponse::error() const
{
    // Also NoError while the reply is still running.
    return m_error;
}
