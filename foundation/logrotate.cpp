#include "foundation/logrotate.h"

#include "foundation/appsettings.h"
#include "foundation/utils.h"

#include <QDateTime>
#include <QDebug>

LogRotate* _log = nullptr;

LogRotate::LogRotate(quint64 maxSize, const QString& folder, const QString& baseName, int maxFiles)
    : maxSize(maxSize), maxFiles(maxFiles), m_baseName(baseName), m_folder(folder)
{
    const int index = Utils::settings ? Utils::settings->value(m_baseName, 1).toInt() : 1;
    m_file.setFileName(_path(index));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        qDebug() << "LogRotate::stream" << m_file.errorString();
    m_stream.setDevice(&m_file);
    m_stream.setCodec("UTF-8");
}

QString LogRotate::_path(int index) const
{
    return m_folder + QLatin1Char('/') + m_baseName + QString::number(index) + QStringLiteral(".txt");
}

QTextStream& LogRotate::stream(quint64 bytes)
{
    m_stream.flush();
    if (quint64(m_file.size()) + bytes <= maxSize)
        return m_stream;
    m_file.close();
    m_file.setFileName(nextFile());
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        qDebug() << "LogRotate::stream" << m_file.errorString();
    m_stream.setDevice(&m_file);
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

void myMessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    Q_UNUSED(context)
    if (text.startsWith(QLatin1String("QMetaProperty::read")))
        return;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM hh:mm:ss.zzz"));
    QString line;
    switch (type) {
    case QtDebugMsg:
        line = QStringLiteral(" Debug: %1").arg(text);
        break;
    case QtWarningMsg:
        line = QStringLiteral(" Warning: %1").arg(text);
        break;
    case QtCriticalMsg:
        line = QStringLiteral(" Critical: %1").arg(text);
        break;
    case QtFatalMsg:
        line = QStringLiteral(" Fatal: %1").arg(text);
        break;
    case QtInfoMsg:
        line = QStringLiteral(" Info: %1").arg(text);
        break;
    }
    if (!_log)
        return;
    QTextStream& out = _log->stream(0);
    out << stamp << line << '\n';
    out.flush();
}
