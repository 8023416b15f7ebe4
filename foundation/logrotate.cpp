#include "foundation/logrotate.h"

#include "foundation/appsettings.h"
#include "foundation/utils.h"

#include <QDateTime>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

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
    return m_folder + QLatin1Char('/') + m_baseName + QString::number(index) + QStringLiteral(".txt");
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
    if (quint64(m_file.size()) + bytes <= maxSize)
        return m_stream;
    m_file.close();
    m_file.setFileName(nextFile());
    _open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    return m_stream;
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
    // The log is mailed to support: no URL password may reach it, whoever logged the URL.
    const QString safe = maskUrlPasswords(text);
    QString line;
    switch (type) {
    case QtDebugMsg:
        line = QStringLiteral(" Debug: %1").arg(safe);
        break;
    case QtWarningMsg:
        line = QStringLiteral(" Warning: %1").arg(safe);
        break;
    case QtCriticalMsg:
        line = QStringLiteral(" Critical: %1").arg(safe);
        break;
    case QtFatalMsg:
        line = QStringLiteral(" Fatal: %1").arg(safe);
        break;
    case QtInfoMsg:
        line = QStringLiteral(" Info: %1").arg(safe);
        break;
    }
    QMutexLocker lock(&g_logMutex);
    if (!_log)
        return;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM hh:mm:ss.zzz"));
    QTextStream& out = _log->stream(0);
    // Writing to a closed file makes Qt complain on stderr for every line.
    if (!_log->isOpen())
        return;
    out << stamp << line << '\n';
    // A fatal message aborts right after the handler returns, so every line is flushed here.
    out.flush();
}
