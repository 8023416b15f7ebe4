#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>

// Wraps a storage GET that runs without a wait; it reports by signal when the reply is done.
class QCloudResponse : public QObject
{
    Q_OBJECT
public:
    explicit QCloudResponse(QNetworkReply* reply);

    QByteArray getResponse() const;
    QByteArray getError() const;
    QNetworkReply::NetworkError error() const;

signals:
    void finished();
    void cloudError();

public slots:
    void requestFinished();

private:
    QNetworkReply* m_reply;
    QNetworkReply::NetworkError m_error = QNetworkReply::NoError;
    QByteArray m_response;
    QByteArray m_errorText;
};
