/*
 * Copies a finished reply's error and body into members, then emits finished or cloudError, so the
 * getters keep working after the reply is gone.
 */
#include "storage/qcloudresponse.h"

QCloudResponse::QCloudResponse(QNetworkReply* reply) : m_reply(reply)
{
    connect(reply, &QNetworkReply::finished, this, &QCloudResponse::requestFinished);
}

void QCloudResponse::requestFinished()
{
    m_error = m_reply->error();
    m_response = m_reply->readAll();
    if (m_error != QNetworkReply::NoError)
        m_errorText = m_reply->errorString().toUtf8();
    // Deferred, because this slot runs from the reply's own signal and still needs errorString
    // above.
    m_reply->deleteLater();
    if (m_error == QNetworkReply::NoError)
        emit finished();
    else
        emit cloudError();
}

QByteArray QCloudResponse::getResponse() const
{
    return m_response;
}

QByteArray QCloudResponse::getError() const
{
    return m_errorText;
}

QNetworkReply::NetworkError QCloudResponse::error() const
{
    return m_error;
}
