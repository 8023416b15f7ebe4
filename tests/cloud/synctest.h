#pragma once

#include "cloud/dcloudcomms.h"
#include "tests/cloud/packagetest.h"

#include <QCryptographicHash>

// One device of the shared settings folder; the harness plays the other one.
namespace SyncTest {

const QString account = QStringLiteral("shop@example.com");

inline QString local(const QString& name)
{
    return Utils::appDataFolder + QStringLiteral("/st/") + name;
}

inline QString cloudKey(const QString& name)
{
    return account + QStringLiteral("/st/") + name;
}

// Empties the local folder, the cloud folder's objects and the folder's settings.
inline void clean(const QString& fixture)
{
    for (const QString& name : PackageTest::names(Utils::appDataFolder + QStringLiteral("/st")))
        QFile::remove(local(name));
    QDir cloud(CloudTest::peerDir(fixture) + QStringLiteral("/store/bk/") + account);
    if (cloud.exists())
        cloud.removeRecursively();
    Utils::settings->setValue(QStringLiteral("st"), 0);
    Utils::settings->remove(QStringLiteral("inimd5"));
}

// A key as the store's log shows it.
inline QString loggedKey(const QString& key)
{
    return QLatin1Char('/') + QString::fromLatin1(QAmazonConnection::encodeKey(key));
}

inline bool writeLocal(const QString& name, const QByteArray& data, const QDateTime& time)
{
    return TestSupport::writeFile(local(name), data) && Utils::setModified(local(name), &time);
}

inline QDateTime wholeSeconds(const QDateTime& t)
{
    return QDateTime::fromSecsSinceEpoch(t.toSecsSinceEpoch());
}

}
