#pragma once

#include "foundation/filetransfer.h"
#include "tests/support/testsupport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>

// Access to the servers that tests/support/peers.py started for this test.
namespace Peers {

const QString ftpPassword = QStringLiteral("p@ss%w:rd/x");

inline QString dir(const QString& fixture)
{
    return qEnvironmentVariable("VLO_PEERS") + QLatin1Char('/') + fixture;
}

inline int port(const QString& fixture)
{
    return TestSupport::readFile(dir(fixture) + QStringLiteral("/port")).trimmed().toInt();
}

// The password is set literally, as the supplier upload does.
inline QUrl ftpUrl(const QString& fixture, const QString& path,
                   const QString& password = ftpPassword,
                   const QString& user = QStringLiteral("edi"))
{
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port(fixture));
    url.setPath(path);
    if (!user.isEmpty())
        url.setUserName(user);
    if (!password.isEmpty())
        url.setPassword(password, QUrl::DecodedMode);
    return url;
}

// Every form the FTP password could take in a text; any of them is a leak.
inline bool leaksPassword(const QString& text)
{
    for (const QString& form : {ftpPassword, QStringLiteral("ss%w"), QStringLiteral("ss%25w"),
                                QStringLiteral("p%40ss")}) {
        if (text.contains(form, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Waits in a local loop, as callers do, until the transfer object is finished.
inline bool waitFinished(FileTransfer& transfer, int limitMs = 60000)
{
    QEventLoop loop;
    bool done = false;
    QObject::connect(&transfer, &FileTransfer::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done;
}

}
