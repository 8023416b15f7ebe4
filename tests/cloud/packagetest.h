#pragma once

#include "tests/cloud/storagetest.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

// The harness side of the package and folder tests: it plays the other device, putting objects
// and moving their times straight in the store.
namespace PackageTest {

inline QString zipFixture(const QString& name)
{
    return qEnvironmentVariable("VLO_PACKAGES") + QLatin1Char('/') + name;
}

inline bool putObject(CloudComms& cloud, const QString& key, const QByteArray& data)
{
    QNetworkReply* reply =
        cloud.connection()->putDataToFile(key, QStringLiteral("bk"), data, false);
    return reply && reply->error() == QNetworkReply::NoError;
}

inline bool putFixture(CloudComms& cloud, const QString& key, const QString& fixture)
{
    const QByteArray data = TestSupport::readFile(zipFixture(fixture));
    return !data.isEmpty() && putObject(cloud, key, data);
}

inline QString storePath(const QString& fixture, const QString& key)
{
    return CloudTest::peerDir(fixture) + QStringLiteral("/store/bk/") + key
        + QStringLiteral("._S3rver_object");
}

// Last-Modified comes from the data file's time, in whole seconds.
inline bool setObjectTime(const QString& fixture, const QString& key, const QDateTime& time)
{
    const QDateTime whole = QDateTime::fromSecsSinceEpoch(time.toSecsSinceEpoch());
    return Utils::setModified(storePath(fixture, key), &whole);
}

inline QDateTime objectTime(const QString& fixture, const QString& key)
{
    return QFileInfo(storePath(fixture, key)).lastModified();
}

inline bool objectExists(const QString& fixture, const QString& key)
{
    return QFileInfo::exists(storePath(fixture, key));
}

// The raw Last-Modified text the store answers for a key.
inline QByteArray lastModifiedText(CloudComms& cloud, const QString& key)
{
    QNetworkReply* reply = cloud.connection()->cloudObjectExists("bk", key.toUtf8());
    return reply ? reply->rawHeader("Last-Modified") : QByteArray();
}

// Relative path → content of every file under a folder.
inline QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), TestSupport::readFile(path));
    }
    return files;
}

inline QStringList names(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The logged requests of one method, as "path" or "path|If-Modified-Since".
inline QStringList requests(const S3Peer& peer, const QString& method)
{
    QStringList out;
    for (const QJsonValue& entry : peer.log()) {
        const QJsonObject o = entry.toObject();
        if (o.value(QStringLiteral("method")).toString() == method)
            out << StorageTest::loggedPath(entry);
    }
    return out;
}

inline QJsonObject lastRequest(const S3Peer& peer, const QString& method)
{
    const QJsonArray log = peer.log();
    for (int i = log.size() - 1; i >= 0; --i) {
        if (log.at(i).toObject().value(QStringLiteral("method")).toString() == method)
            return log.at(i).toObject();
    }
    return QJsonObject();
}

}
