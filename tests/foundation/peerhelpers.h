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

// Passwords that Qt renders differently in each form of a URL (tests/support/peers.py).
const QString sharedPassword = QStringLiteral("p@ss:w%41rd/1\u00e9");
const QString httpsAuthUser = QStringLiteral("api");
const QString httpsAuthPassword = QStringLiteral("a b#c?d");

inline QUrl httpsAuthUrl(const QString& fixture, const QString& path, const QString& password)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port(fixture));
    url.setPath(path);
    url.setUserName(httpsAuthUser);
    url.setPassword(password, QUrl::DecodedMode);
    return url;
}

// Every form the password could take in a text: raw, each of QUrl's encodings of it, and the
// user information as each rendering of a URL holding it shows it. Any of them is a leak.
inline bool leaksPassword(const QString& text, const QString& password = ftpPassword)
{
    QUrl url(QStringLiteral("ftp://127.0.0.1/x"));
    url.setUserName(QStringLiteral("u"));
    url.setPassword(password, QUrl::DecodedMode);
    QStringList forms{password, url.password(QUrl::FullyEncoded), url.password(QUrl::PrettyDecoded),
                      QString::fromLatin1(QUrl::toPercentEncoding(password))};
    for (const QString& rendering :
         {url.toString(), url.toString(QUrl::FullyEncoded), QString::fromLatin1(url.toEncoded())})
        forms << rendering.section(QLatin1String("//u:"), 1)
                     .section(QLatin1String("@127.0.0.1"), 0, 0);
    // Distinctive pieces of the landed FTP password, should only a part of it show.
    if (password == ftpPassword)
        forms << QStringLiteral("ss%w") << QStringLiteral("ss%25w") << QStringLiteral("p%40ss");
    for (const QString& form : qAsConst(forms)) {
        if (!form.isEmpty() && text.contains(form, Qt::CaseInsensitive))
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
