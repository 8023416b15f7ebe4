#pragma once

#include "foundation/appsettings.h"
#include "foundation/deploymentconfig.h"
#include "foundation/logrotate.h"
#include "foundation/simplecrypt.h"
#include "foundation/utils.h"
#include "tests/foundation/peerhelpers.h"
#include "tests/support/supplierfiles.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

// A controller device whose edi.cfg points at the supplier peer, with the real log running and
// every message also kept raw, so a test can look for the password before the log masks it.
namespace FetchHarness {

const quint64 testKey = 0x0123456789ABCDEFULL;

enum Edi { EdiGood, EdiWrongPassword, EdiNotBase64, EdiMissing };

inline QStringList& rawMessages()
{
    static QStringList messages;
    return messages;
}

inline void keepAndLog(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    rawMessages().append(text);
    myMessageOutput(type, context, text);
}

inline QString logsFolder()
{
    return Utils::appDataFolder + QStringLiteral("/logs");
}

inline QString logText()
{
    return QString::fromUtf8(TestSupport::readFile(logsFolder() + QStringLiteral("/diag1.txt"))
                             + TestSupport::readFile(logsFolder() + QStringLiteral("/diag2.txt")));
}

inline qint64 logSize()
{
    return QFile(logsFolder() + QStringLiteral("/diag1.txt")).size()
        + QFile(logsFolder() + QStringLiteral("/diag2.txt")).size();
}

// Folders, the cipher key and the log; call once from initTestCase.
inline void start(QTemporaryDir& dir)
{
    TestSupport::initApplicationFolders();
    const QString deployment = dir.filePath(QStringLiteral("deployment.ini"));
    TestSupport::writeFile(deployment,
                           "[General]\ncipherKey=" + QByteArray::number(testKey) + "\n");
    qputenv("VLO_DEPLOYMENT", deployment.toLocal8Bit());
    DeploymentConfig::reset();
    _log = new LogRotate(102400, logsFolder(), QStringLiteral("diag"), 2);
    qInstallMessageHandler(keepAndLog);
}

inline void stop()
{
    qInstallMessageHandler(nullptr);
    delete _log;
    _log = nullptr;
}

inline QByteArray encipheredPassword(const QString& password)
{
    SimpleCrypt crypt(testKey);
    crypt.setIntegrity(SimpleCrypt::Sha1Check);
    return crypt.encryptToByteArray(password.toUtf8()).toBase64();
}

// Empty stores of a controller device, and edi.cfg for the peer of `fixture`.
inline void prepare(const QString& fixture, Edi edi = EdiGood)
{
    Utils::settings->clear();
    Utils::iniSettings->clear();
    Utils::settings->setValue(QStringLiteral("controller"), true);
    Utils::settings->setValue(QStringLiteral("ftpPort_i"), Peers::port(fixture));
    const QString path = Utils::cfgFolder + QStringLiteral("/edi.cfg");
    QFile::remove(path);
    if (edi == EdiMissing)
        return;
    QByteArray pass = encipheredPassword(Peers::ftpPassword);
    if (edi == EdiWrongPassword)
        pass = encipheredPassword(QStringLiteral("p@ss%w:rd/y"));
    else if (edi == EdiNotBase64)
        pass = "!!not*base64!!";
    // Each content differs in size from the last, so the INI cache cannot serve a stale one.
    static int written = 0;
    TestSupport::writeFile(path,
                           "; " + QByteArray(++written, '-')
                               + "\nediRemote=Varlo Shutters\nediAddress=127.0.0.1\n"
                                 "ediScheme=ftp\nediUserName=edi\nediUserPass="
                               + pass + "\n");
}

inline QString root(const QString& fixture)
{
    return Peers::dir(fixture) + QStringLiteral("/root");
}

inline bool writeAddresses(const QString& fixture, const QString& number, const QStringList& rows,
                           SupplierFiles::Encoding encoding = SupplierFiles::Utf16LeBom)
{
    QStringList lines{SupplierFiles::addressHeader()};
    lines += rows;
    return SupplierFiles::write(root(fixture) + QStringLiteral("/Addresses/%1.txt").arg(number),
                                lines, encoding);
}

inline QStringList logLines(const QString& fixture, const QString& name)
{
    return QString::fromUtf8(TestSupport::readFile(Peers::dir(fixture) + QLatin1Char('/') + name))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// How often the peer was sent `command` for `path`: Qt asks a file's SIZE first and sends RETR
// only for a file that is there.
inline int commands(const QString& fixture, const QString& command, const QString& path)
{
    return logLines(fixture, QStringLiteral("commands.log"))
        .filter(QRegularExpression(QRegularExpression::anchoredPattern(
            command + QLatin1Char(' ') + QRegularExpression::escape(path))))
        .size();
}

using Store = QMap<QString, QVariant>;

inline Store snapshot(appSettings* store)
{
    Store all;
    const QStringList keys = store->allKeys();
    for (const QString& key : keys)
        all.insert(key, store->QSettings::value(key));
    return all;
}

// No rendering of the password in the log files or in any message or text seen, and no logged
// download longer than its head.
inline QString leakIn(const QStringList& texts)
{
    const QStringList all = QStringList{logText()} + rawMessages() + texts;
    for (const QString& text : all) {
        if (Peers::leaksPassword(text))
            return QStringLiteral("password in: ") + text.left(200);
    }
    for (const QString& message : rawMessages()) {
        for (const char* marker : {"characters:", "bytes:"}) {
            const int at = message.indexOf(QLatin1String(marker));
            if ((message.startsWith(QLatin1String("Address data of"))
                 || message.startsWith(QLatin1String("Stock data")))
                && at >= 0 && message.size() - at - int(qstrlen(marker)) > 512 + 4)
                return QStringLiteral("whole download logged: ") + message.left(80);
        }
    }
    return QString();
}

}
