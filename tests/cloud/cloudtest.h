#pragma once

#include "foundation/deploymentconfig.h"
#include "foundation/simplecrypt.h"
#include "tests/support/testsupport.h"

#include <QEventLoop>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

// Deployment files, the enciphered credential record and the local peers of the cloud tests.
namespace CloudTest {

const quint64 cipherKey = 0x0123456789ABCDEFULL;
const QString cipherKeyText = QStringLiteral("0x0123456789ABCDEF");
const QByteArray record = "S3RVER,S3RVER,api:test-key";
const QByteArray mailCredential = "api:test-key";
const QString mailDomain = QStringLiteral("mail.test");

// The record as the deployment holds it: the cipher's bytes as lower-case hex.
inline QByteArray encipher(const QByteArray& plain, quint64 key = cipherKey)
{
    SimpleCrypt crypt(key);
    crypt.setIntegrity(SimpleCrypt::Sha1Check);
    return crypt.encryptToByteArray(plain).toHex();
}

inline QString peerDir(const QString& fixture)
{
    return qEnvironmentVariable("VLO_PEERS") + QLatin1Char('/') + fixture;
}

inline int peerPort(const QString& fixture)
{
    return TestSupport::readFile(peerDir(fixture) + QStringLiteral("/port")).trimmed().toInt();
}

inline QStringList peerLog(const QString& fixture, const QString& name = "requests.log")
{
    const QString text = QString::fromUtf8(TestSupport::readFile(peerDir(fixture) + '/' + name));
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A port that nothing listens on.
inline int closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// Adds the test CA of a peer to the process's default TLS configuration.
inline bool trustPeer(const QString& fixture)
{
    const auto ca = QSslCertificate::fromPath(peerDir(fixture) + QStringLiteral("/ca.pem"));
    if (ca.isEmpty())
        return false;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificates(ca);
    QSslConfiguration::setDefaultConfiguration(config);
    return true;
}

// Writes each variant to a new file: QSettings may keep an equally sized file of the same second.
class Deployment
{
public:
    // Values by their deployment key; an empty map leaves no file at all.
    void use(const QMap<QString, QString>& values)
    {
        if (values.isEmpty()) {
            qputenv("VLO_DEPLOYMENT", m_dir.filePath(QStringLiteral("absent.ini")).toLocal8Bit());
        } else {
            const QString path = m_dir.filePath(QStringLiteral("deployment%1.ini").arg(++m_files));
            {
                QSettings ini(path, QSettings::IniFormat);
                for (auto it = values.begin(); it != values.end(); ++it)
                    ini.setValue(it.key(), it.value());
            }
            qputenv("VLO_DEPLOYMENT", path.toLocal8Bit());
        }
        DeploymentConfig::reset();
    }

    // Credentials, cipher key and the mail values of the stand-in under `mailFixture`.
    static QMap<QString, QString> standard(const QString& mailFixture = QString(),
                                           const QByteArray& plainRecord = record)
    {
        QMap<QString, QString> v{
            {QStringLiteral("cipherKey"), cipherKeyText},
            {QStringLiteral("credentials"), QString::fromLatin1(encipher(plainRecord))},
            {QStringLiteral("mail/domain"), mailDomain},
            {QStringLiteral("mail/supportAddress"), QStringLiteral("support@vesk.test")},
            {QStringLiteral("mail/supportSender"), QStringLiteral("logs@mail.test")},
        };
        if (!mailFixture.isEmpty())
            v.insert(QStringLiteral("mail/apiHost"),
                     QStringLiteral("localhost:%1").arg(peerPort(mailFixture)));
        return v;
    }

private:
    QTemporaryDir m_dir;
    int m_files = 0;
};

// Sets the stand-in's answer to the next `count` posts.
inline bool setMailMode(const QString& fixture, const QString& mode, int count = 1)
{
    QNetworkAccessManager manager;
    QUrl url(QStringLiteral("https://localhost:%1/control").arg(peerPort(fixture)));
    url.setQuery(QStringLiteral("mode=%1&n=%2").arg(mode).arg(count));
    QNetworkReply* reply = manager.get(QNetworkRequest(url));
    QEventLoop wait;
    QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    QTimer::singleShot(10000, &wait, &QEventLoop::quit);
    wait.exec();
    return reply->isFinished() && reply->error() == QNetworkReply::NoError;
}

}
