/*
 * Drives the real cloud object against local peers and lets a test inspect the requests, mails and
 * log lines that result. prepare() comes first, since it creates the order that use() passes on;
 * use() then gives each test a new cloud object, which this class keeps owning. put(), get() and
 * remove() go through that same object and reset the peer afterwards, so requests() leaves out a
 * test's own staging. The log, the message handler and cloudComms_p are process-wide, so two
 * instances must not be in use at once.
 */
#pragma once

#include "cloud/cloudcomms.h"
#include "foundation/logrotate.h"
#include "foundation/simplecrypt.h"
#include "order/veskorder.h"
#include "tests/cloud/storagetest.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

// The real cloud services object against an object-storage peer and the mail stand-in, with
// the diagnostic log written to the data folder as the application writes it.
class AccountPeer
{
public:
    // An empty mailFixture means a run without mail: prepare() skips the mail check and use() adds
    // no mail settings.
    AccountPeer(const QString& s3Fixture, const QString& mailFixture)
        : peer(s3Fixture), m_mail(mailFixture)
    {}

    S3Peer peer;

    // Returns an empty string on success, otherwise the reason the peers cannot be used. Call it
    // once, as a second call would replace the order an existing cloud object was built with.
    QString prepare()
    {
        m_order = std::make_unique<VeskOrder>();
        const QString missing = peer.prepare();
        if (!missing.isEmpty())
            return missing;
        if (!m_mail.isEmpty() && !CloudTest::trustPeer(m_mail))
            return QStringLiteral("the mail stand-in is not running");
        return QString();
    }

    // Fresh stores, log and cloud object; the account bucket is left as the last test left it.
    CloudComms* use()
    {
        peer.reset();
        Utils::settings->clear();
        Utils::iniSettings->clear();
        QMap<QString, QString> values = CloudTest::storageDeployment(peer);
        if (!m_mail.isEmpty()) {
            values.insert(QStringLiteral("mail/apiHost"),
                          QStringLiteral("localhost:%1").arg(CloudTest::peerPort(m_mail)));
            values.insert(QStringLiteral("mail/noReplySender"),
                          QStringLiteral("no-reply@mail.test"));
            values.insert(QStringLiteral("mail/noticeSender"), QStringLiteral("notice@mail.test"));
        }
        m_deployment.use(values);
        // Destroys the old object before its successor is built; assignment alone would let the
        // two overlap.
        m_cloud.reset();
        m_cloud = CloudTest::storageCloud(m_order.get());
        // The stores were cleared above, but this key is removed again so that the test starts
        // without it whatever storageCloud() did.
        Utils::settings->remove(QStringLiteral("regem_s"));
        cloudComms_p = m_cloud.get();
        // Started last, so that messages from the set-up stay out of diag().
        startLog();
        return m_cloud.get();
    }

    // Logging stops and the global is cleared while the cloud object is still alive; the members
    // are destroyed only after this body.
    ~AccountPeer()
    {
        stopLog();
        cloudComms_p = nullptr;
    }

    bool put(const QString& key, const QByteArray& content, const QString& bucket = "bk")
    {
        const bool ok = m_cloud->copyDataToBucket(content, key, bucket);
        peer.reset();
        return ok;
    }

    QByteArray get(const QString& key)
    {
        QNetworkReply* reply = m_cloud->connection()->getReply("bk", key.toUtf8(), nullptr);
        // The marker tells a failed or absent reply from an object that exists but is empty. Any
        // network error gives it, not just a missing key.
        const QByteArray data = reply && reply->error() == QNetworkReply::NoError
            ? reply->readAll()
            : QByteArray("<missing>");
        peer.reset();
        return data;
    }

    void remove(const QString& key)
    {
        m_cloud->connection()->remove(key, QStringLiteral("bk"));
        peer.reset();
    }

    // The record in the reversible form that older writers used: the password's cipher text.
    static QByteArray reversible(const QByteArray& password)
    {
        SimpleCrypt crypt(CloudTest::cipherKey);
        crypt.setIntegrity(SimpleCrypt::Sha1Check);
        // The cipher text is raw bytes, so Base64 turns it into plain text characters.
        return crypt.encryptToByteArray(password).toBase64();
    }

    // "METHOD /path" of every request since the last reset.
    QStringList requests() const
    {
        QStringList lines;
        for (const QJsonValue& entry : peer.log())
            lines.append(entry.toObject().value(QStringLiteral("method")).toString()
                         + QLatin1Char(' ') + StorageTest::loggedPath(entry));
        return lines;
    }

    // The messages the stand-in accepted, oldest first, as field name -> value.
    QList<QMap<QString, QString>> mails() const
    {
        QList<QMap<QString, QString>> out;
        const QString spool = CloudTest::peerDir(m_mail) + QStringLiteral("/spool");
        QStringList names = QDir(spool).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [](const QString& n) { return n.endsWith(".tmp"); }),
                    names.end());
        // Compares the folder names as numbers: by text "10" would come before "2". A name that is
        // not a number counts as 0 and sorts to the front.
        std::sort(names.begin(), names.end(),
                  [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        for (const QString& n : names) {
            const QJsonArray fields =
                QJsonDocument::fromJson(TestSupport::readFile(spool + '/' + n + "/message.json"))
                    .object()
                    .value(QStringLiteral("fields"))
                    .toArray();
            // A repeated field name keeps only its last value. A message.json that cannot be
            // parsed still adds an empty map, so the list has one entry per folder.
            QMap<QString, QString> m;
            for (const QJsonValue& f : fields)
                m.insert(f.toArray().at(0).toString(), f.toArray().at(1).toString());
            out.append(m);
        }
        return out;
    }

    bool mailMode(const QString& mode) const { return CloudTest::setMailMode(m_mail, mode); }

    // Both diagnostic files as one text.
    QByteArray diag() const
    {
        const QString logs = Utils::appDataFolder + QStringLiteral("/logs/");
        return TestSupport::readFile(logs + "diag1.txt")
            + TestSupport::readFile(logs + "diag2.txt");
    }

private:
    // Stopping first matters on a repeated call: otherwise m_previous would be overwritten with
    // myMessageOutput itself and the earlier handler lost. It also closes the old log before its
    // folder is deleted.
    void startLog()
    {
        stopLog();
        const QString logs = Utils::appDataFolder + QStringLiteral("/logs");
        QDir(logs).removeRecursively();
        QDir().mkpath(logs);
        // The log exists before the handler is installed, so no message can reach the handler
        // ahead of it.
        _log = new LogRotate(1024 * 1024, logs, QStringLiteral("diag"), 2);
        m_previous = qInstallMessageHandler(myMessageOutput);
        m_logging = true;
    }
    void stopLog()
    {
        // Without a started log, m_previous is still null, and installing that would replace the
        // current handler with Qt's default one.
        if (!m_logging)
            return;
        // The handler is put back before the log is deleted, so no later message is sent to a
        // deleted object.
        qInstallMessageHandler(m_previous);
        delete _log;
        _log = nullptr;
        m_logging = false;
    }

    QString m_mail;
    // Declared before m_cloud and so destroyed after it, because the cloud object is built with a
    // pointer to this order.
    std::unique_ptr<VeskOrder> m_order;
    CloudTest::Deployment m_deployment;
    std::unique_ptr<CloudComms> m_cloud;
    QtMessageHandler m_previous = nullptr;
    bool m_logging = false;
};
