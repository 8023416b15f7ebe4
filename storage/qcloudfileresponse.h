#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QString>

// A storage reply bound to a local file name and a cloud folder; keeps the body when done.
class QCloudFileResponse : public QObject
{
    Q_OBJECT
public:
    QCloudFileResponse(QNetworkReply* reply, QString fileName, QString cloudDir);

    void setFileName(QString fileName);
    void setCloudDir(QString cloudDir);
    QByteArray getUnparsed() const;
    QNetworkReply::NetworkError error() const;

signals:
    void finished();
    void cloudError();

public slots:
    void replyFinished();

private:
    QNetworkReply* m_reply;
    QString m_fileName;
    QString m_cloudDir;
    QByteArray m_unparsed;
    QNetworkReply::NetworkError m_error = QNetworkReply::NoError;
    QString m_errorText;
};
