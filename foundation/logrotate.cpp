#include "foundation/logrotate.h"

#include "foundation/appsettings.h"
#include "foundation/utils.h"

#include <QDateTime>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QUrl>

#include <algorithm>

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
    // The old file goes before a new one is made: a file truncated in place is written to disk
    // as soon as it is closed (ext4 does so for files replaced by truncation), a disk write at
    // every switch that no line of the log asks for.
    QFile::remove(m_file.fileName());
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
    static const QLatin1String separator("://");
    const auto isSchemeChar = [](QChar c) {
        return (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == QLatin1Char('+')
            || c == QLatin1Char('.') || c == QLatin1Char('-');
    };
    QString masked = text;
    int from = 0;
    for (;;) {
        const int found = int(masked.indexOf(separator, from));
        if (found < 0)
            break;
        from = found + 1;
        if (found == 0 || !isSchemeChar(masked.at(found - 1)))
            continue;
        const int start = found + 3;
        int end = start;
        while (end < masked.size() && masked.at(end) != QLatin1Char('/')
               && masked.at(end) != QLatin1Char('?') && masked.at(end) != QLatin1Char('#'))
            ++end;
        const int at = int(masked.lastIndexOf(QLatin1Char('@'), end - 1));
        if (at < start)
            continue;
        const int colon = int(masked.indexOf(QLatin1Char(':'), start));
        if (colon < 0 || colon > at)
            continue;
        masked.replace(colon + 1, at - colon - 1, QStringLiteral("xxx"));
        from = colon + 1 + 3 + 1; // past "xxx@"
    }
    return masked;
}

QString maskUrlPassword(const QString& text, const QUrl& url)
{
    const QString raw = url.password(QUrl::FullyDecoded);
    if (raw.isEmpty())
        return text;
    QUrl shown = url;
    shown.setPassword(QStringLiteral("xxx"));
    QString result = text;
    const auto replace = [&result](const QString& form, const QString& by,
                                   Qt::CaseSensitivity cs = Qt::CaseSensitive) {
        // An empty pattern would insert the mask at every position.
        if (!form.isEmpty())
            result.replace(form, by, cs);
    };
    replace(url.toString(), shown.toString());
    replace(url.toString(QUrl::FullyEncoded), shown.toString(QUrl::FullyEncoded));
    replace(QString::fromLatin1(url.toEncoded()), QString::fromLatin1(shown.toEncoded()));
    // Qt's URL and FTP error texts carry the password percent-encoded, in either hex case.
    QStringList encoded{url.password(QUrl::FullyEncoded), url.password(QUrl::PrettyDecoded),
                        QString::fromLatin1(QUrl::toPercentEncoding(raw))};
    encoded.removeDuplicates();
    encoded.removeAll(raw);
    std::sort(encoded.begin(), encoded.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& form : qAsConst(encoded))
        replace(form, QStringLiteral("xxx"), Qt::CaseInsensitive);
    replace(raw, QStringLiteral("xxx"));
    return result;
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
