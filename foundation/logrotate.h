#pragma once

#include <QFile>
#include <QString>
#include <QTextStream>
#include <QtGlobal>

// Writes diagnostic lines into a small ring of size-limited files ("diag1.txt", "diag2.txt").
// The current file index lives in the native store under the base name, so a restart continues
// in the same file.
class LogRotate
{
public:
    LogRotate(quint64 maxSize, const QString& folder, const QString& baseName, int maxFiles);

    // The stream to write to, switching to the next file first when `bytes` more would not fit.
    QTextStream& stream(quint64 bytes);
    QString nextFile();
    // Appends one line, given as its head and body, and flushes it; call stream() first.
    void write(const QByteArray& head, const QByteArray& body);
    QString fileName() const { return m_file.fileName(); }
    // False after a failed open: nothing should be written until the next switch.
    bool isOpen() const { return m_file.isOpen(); }

    const quint64 maxSize;
    const int maxFiles;

private:
    QString _path(int index) const;
    void _open(QIODevice::OpenMode mode);

    QString m_baseName;
    QString m_folder;
    QFile m_file;
    QTextStream m_stream;
};

extern LogRotate* _log;

// Writes one line per message to `_log`. Safe to call from any thread.
void myMessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& text);

class QUrl;

// Replaces the password of every "scheme://user:password@" in `text` with "xxx". The user
// information runs to the last "@" before the first "/", "?" or "#" after "//", blanks included;
// the password is what follows its first ":".
QString maskUrlPasswords(const QString& text);

// Masks the password of `url` in `text`: every rendering of the URL (toString(), FullyEncoded,
// toEncoded()) becomes that of the URL with the password "xxx", then every other occurrence of
// the password, raw or percent-encoded in any hex case. An empty password masks nothing.
QString maskUrlPassword(const QString& text, const QUrl& url);
