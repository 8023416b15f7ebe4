#include "foundation/logrotate.h"

#include "foundation/appsettings.h"
#include "foundation/utils.h"

#include <QDateTime>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <cstdio>
#include <cstring>
#include <limits>

LogRotate* _log = nullptr;

namespace {
// Qt logs from its own network and web-engine threads too; one writer at a time keeps
// lines whole and the rotation consistent.
QMutex g_logMutex;
}

LogRotate::LogRotate(quint64 maxSize, const QString& folder, const QString& baseName, int maxFiles)
    : maxSize(maxSize), maxFiles(maxFiles), m_baseName(baseName), m_folder(folder)
{
    const int index = Utils::settings ? Utils::settings->value(m_baseName, 1).toInt() : 1;
    m_file.setFileName(_path(index));
    _open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

QString LogRotate::_path(int index) const
{
    return m_folder + QLatin1Char('/') + m_baseName + QString::number(index)
        + QStringLiteral(".txt");
}

void LogRotate::_open(QIODevice::OpenMode mode)
{
    if (!m_file.open(mode))
        qDebug() << "LogRotate::stream" << m_file.errorString();
    m_stream.setDevice(&m_file);
    // setDevice() resets the codec to the locale's.
    m_stream.setCodec("UTF-8");
}

QTextStream& LogRotate::stream(quint64 bytes)
{
    m_stream.flush();
    // Only this object appends to the open file, so its position is its size. Asking the file
    // system for every line would cost more than the write, and makes the write dearer too.
    const quint64 size = quint64(m_file.isOpen() ? m_file.pos() : m_file.size());
    if (size + bytes <= maxSize)
        return m_stream;
    m_file.close();
    m_file.setFileName(nextFile());
    _open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    return m_stream;
}

void LogRotate::write(const QByteArray& head, const QByteArray& body)
{
    // Two writes spare copying a long message once more.
    m_file.write(head);
    m_file.write(body);
    m_file.flush();
}

QString LogRotate::nextFile()
{
    int index = 1;
    if (Utils::settings)
        index = Utils::settings->value(m_baseName, 1).toInt();
    if (index < 1)
        index = 1;
    const int next = (index % maxFiles) + 1;
    if (Utils::settings)
        Utils::settings->setValue(m_baseName, next);
    return _path(next);
}

namespace {
// "dd/MM hh:mm:ss.zzz" in local time. The local part changes once a second, and converting to
// local time costs more than writing the line (the C library re-reads the zone file), so it is
// converted once per second of UTC. Called under the log mutex.
QByteArray _stamp()
{
    static qint64 cachedSecond = std::numeric_limits<qint64>::min();
    static char prefix[16];
    static int prefixSize = 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 second = now >= 0 ? now / 1000 : (now - 999) / 1000;
    if (second != cachedSecond) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(second * 1000, Qt::LocalTime);
        const QDate date = local.date();
        const QTime time = local.time();
        prefixSize = std::snprintf(prefix, sizeof prefix, "%02d/%02d %02d:%02d:%02d", date.day(),
                                   date.month(), time.hour(), time.minute(), time.second());
        cachedSecond = second;
    }
    char text[24];
    const int n =
        std::snprintf(text, sizeof text, "%.*s.%03d", prefixSize, prefix, int(now - second * 1000));
    return QByteArray(text, n);
}

// Whether "://" occurs; memchr keeps this cheap for long messages.
bool _hasSchemeSeparator(const QByteArray& text)
{
    const char* p = text.constData();
    const char* const end = p + text.size();
    while ((p = static_cast<const char*>(std::memchr(p, ':', size_t(end - p))))) {
        if (end - p >= 3 && p[1] == '/' && p[2] == '/')
            return true;
        ++p;
    }
    return false;
}
}

QString maskUrlPasswords(const QString& text)
{
    if (!text.contains(QLatin1String("://")))
        return text;
    // The authority ends at "/", "?", "#" or a blank; its user information at the last "@".
    static const QRegularExpression userInfo(
        QStringLiteral("([A-Za-z][A-Za-z0-9+.\\-]*://[^/?#\\s@:]*:)[^/?#\\s]*@"));
    QString masked = text;
    masked.replace(userInfo, QStringLiteral("\\1xxx@"));
    return masked;
}

void myMessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    Q_UNUSED(context)
    if (text.startsWith(QLatin1String("QMetaProperty::read")))
        return;
    QLatin1String level;
    switch (type) {
    case QtDebugMsg:
        level = QLatin1String(" Debug: ");
        break;
    case QtWarningMsg:
        level = QLatin1String(" Warning: ");
        break;
    case QtCriticalMsg:
        level = QLatin1String(" Critical: ");
        break;
    case QtFatalMsg:
        level = QLatin1String(" Fatal: ");
        break;
    case QtInfoMsg:
        level = QLatin1String(" Info: ");
        break;
    }
    // The log is mailed to support: no URL password may reach it, whoever logged the URL.
    QByteArray body;
    if (level.size()) {
        body = text.toUtf8();
        if (_hasSchemeSeparator(body))
            body = maskUrlPasswords(text).toUtf8();
    }
    body += '\n';

    QMutexLocker lock(&g_logMutex);
    if (!_log)
        return;
    QByteArray head = _stamp();
    head.append(level.data(), level.size());
    _log->stream(0);
    // Writing to a closed file makes Qt complain on stderr for every line.
    if (!_log->isOpen())
        return;
    // Flushed at once: a fatal message aborts right after the handler returns.
    _log->write(head, body);
}
