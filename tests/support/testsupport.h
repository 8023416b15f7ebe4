#pragma once

#include <QJsonDocument>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtGlobal>

namespace TestSupport {

// Path of a file under tests/fixtures.
QString fixture(const QString& relative);

// Copies a fixture file or folder to `target` (folders recursively).
bool copyFixture(const QString& relative, const QString& target);

// Writes `content` to `path`, making its folder first.
bool writeFile(const QString& path, const QByteArray& content);
QByteArray readFile(const QString& path);

// A file's JSON object (empty when the file is missing or not an object), and the writing of one.
QVariantMap readJson(const QString& path);
bool writeJson(const QString& path, const QVariantMap& json,
               QJsonDocument::JsonFormat format = QJsonDocument::Indented);

// Collects every message logged while it lives; `failOnWarning` makes any warning or worse
// a test failure at the point where it is logged.
class MessageCapture
{
public:
    explicit MessageCapture(bool failOnWarning = false);
    ~MessageCapture();
    QStringList messages() const;
    bool contains(const QString& text) const;
    void clear();
};

// Makes a folder unwritable while it lives, for root as well: as root, a read-only bind mount in
// a mount namespace of this process's own; otherwise the folder loses its write bits. `ready()`
// is false, with `why()`, where neither works; the test then skips with that text.
class UnwritableFolder
{
public:
    explicit UnwritableFolder(const QString& path);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    bool ready() const { return m_ready; }
    QString why() const { return m_why; }
    // True when even a file's owner can no longer change the file's times (read-only mount).
    bool locksTimes() const { return m_mounted; }

private:
    QString m_path;
    bool m_ready = false;
    bool m_mounted = false;
    QString m_why;
    int m_mode = 0;
};

// Points the application's folders at a fresh data folder inside the test's home and runs
// Utils::init(), as start-up does.
void initApplicationFolders();

}
