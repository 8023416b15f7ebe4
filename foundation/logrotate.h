#pragma once

#include <QFile>
#include <QString>
#include <QTextStream>
#include <QtGlobal>

// Writes diagnostic lines into a small ring of size-limited files ("diag1.txt", "diag2.txt").
class LogRotate
{
public:
    LogRotate(quint64 maxSize, const QString& folder, const QString& baseName, int maxFiles);

    // The stream to write to, switching to the next file first when `bytes` more would not fit.
    QTextStream& stream(quint64 bytes);
    QString nextFile();
    QString fileName() const { return m_file.fileName(); }

    const quint64 maxSize;
    const int maxFiles;

private:
    QString _path(int index) const;

    QString m_baseName;
    QString m_folder;
    QFile m_file;
    QTextStream m_stream;
};

extern LogRotate* _log;

void myMessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& text);
