/*
 * Helpers for tests that work on real files, watch the log or need a folder that refuses writes.
 * The file functions report failure through their return value, a bool or an empty result, and the
 * JSON pair is built on the plain read and write. Message captures share one list and one
 * installed handler, counted by nesting depth. The unwritable folder picks its method by effective
 * user and undoes it on destruction.
 */
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QMutex>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QStringList g_messages;
bool g_failOnWarning = false;
QtMessageHandler g_previous = nullptr;
int g_depth = 0;

void captureHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    g_messages.append(msg);
    // Debug and info messages are only recorded; the other types also fail the test when the flag
    // is set.
    if (g_failOnWarning && type != QtDebugMsg && type != QtInfoMsg) {
        // Report where the warning happened, not only that it did.
        if (g_previous)
            g_previous(type, ctx, msg);
        // The context can lack a file name, so an empty one stands in for null. qFail records the
        // failure but does not leave the code that logged.
        QTest::qFail(qPrintable(QStringLiteral("unexpected warning: ") + msg),
                     ctx.file ? ctx.file : "", ctx.line);
    }
}
}

namespace TestSupport {

QString fixture(const QString& relative)
{
    // A non-empty VLO_FIXTURES overrides the path compiled in.
    const QString base = qEnvironmentVariable("VLO_FIXTURES");
    return (base.isEmpty() ? QStringLiteral(VLO_TEST_FIXTURES) : base) + QLatin1Char('/')
        + relative;
}

bool copyFixture(const QString& relative, const QString& target)
{
    const QString source = fixture(relative);
    QFileInfo fi(source);
    if (!fi.exists())
        return false;
    if (fi.isFile()) {
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy refuses to overwrite, so an old target has to go first.
        QFile::remove(target);
        return QFile::copy(source, target);
    }
    QDirIterator it(source, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The cut keeps the leading slash: with source /f/a and target /t, /f/a/b/c.txt becomes
        // /t/b/c.txt.
        const QString dest = target + file.mid(source.size());
        QDir().mkpath(QFileInfo(dest).absolutePath());
        QFile::remove(dest);
        if (!QFile::copy(file, dest))
            return false;
    }
    return true;
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write, or -1 on error, counts as failure too.
    return f.write(content) == content.size();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QVariantMap readJson(const QString& path)
{
    // An unreadable file gives empty bytes, which parse to a null document; like invalid JSON or a
    // top-level array, that yields an empty map.
    return QJsonDocument::fromJson(readFile(path)).object().toVariantMap();
}

bool writeJson(const QString& path, const QVariantMap& json, QJsonDocument::JsonFormat format)
{
    return writeFile(path, QJsonDocument(QJsonObject::fromVariantMap(json)).toJson(format));
}

MessageCapture::MessageCapture(bool failOnWarning)
{
    // Only the outermost capture clears the list, sets the flag and installs the handler; a nested
    // one joins it and its own flag has no effect.
    if (g_depth++ == 0) {
        g_messages.clear();
        g_failOnWarning = failOnWarning;
        g_previous = qInstallMessageHandler(captureHandler);
    }
}

MessageCapture::~MessageCapture()
{
    // The previous handler returns only when the last capture ends.
    if (--g_depth == 0)
        qInstallMessageHandler(g_previous);
}

QStringList MessageCapture::messages() const
{
    return g_messages;
}

bool MessageCapture::contains(const QString& text) const
{
    for (const QString& m : g_messages) {
        if (m.contains(text))
            return true;
    }
    return false;
}

void MessageCapture::clear()
{
    g_messages.clear();
}

}

#include "foundation/utils.h"

void TestSupport::initApplicationFolders()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vesk"));
    QCoreApplication::setApplicationName(QStringLiteral("Vlo"));
    Utils::brand = 1;
    Utils::appname = QStringLiteral("Varlo Shutters");
    Utils::init();
}

namespace TestSupport {

namespace {
// A mount namespace of the process's own, so its mounts reach no other process; made once.
QString ownMountNamespace()
{
    // The static runs the lambda once, so later calls get the first outcome, failure included; an
    // empty string means success.
    static const QString error = [] {
        if (unshare(CLONE_NEWNS) != 0)
            return QStringLiteral("no mount namespace of its own: ")
                + QString::fromLocal8Bit(std::strerror(errno));
        // A new namespace's mounts can still propagate to the old one, so they are made private
        // before anything is mounted.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QStringLiteral("mounts cannot be made private: ")
                + QString::fromLocal8Bit(std::strerror(errno));
        return QString();
    }();
    return error;
}
}

UnwritableFolder::UnwritableFolder(const QString& path) : m_path(path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        m_why = QStringLiteral("no folder ") + path;
        return;
    }
    // Root normally bypasses permission bits, so chmod serves only other users. The old mode is
    // kept for the destructor: 0755 becomes 0555 meanwhile.
    if (geteuid() != 0) {
        m_mode = int(st.st_mode & 07777);
        m_ready = chmod(native.constData(), mode_t(m_mode) & ~mode_t(0222)) == 0;
        if (!m_ready)
            m_why = QStringLiteral("cannot take the write bits: ")
                + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_why = ownMountNamespace();
    if (!m_why.isEmpty())
        return;
    // The first bind call does not apply a read-only flag, hence the second call that remounts.
    if (mount(native.constData(), native.constData(), nullptr, MS_BIND, nullptr) != 0
        || mount(nullptr, native.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr)
            != 0) {
        m_why = QStringLiteral("no read-only bind mount: ")
            + QString::fromLocal8Bit(std::strerror(errno));
        // Detaches the bind if only the remount failed; the error text is built first, as this
        // call may change errno.
        umount2(native.constData(), MNT_DETACH);
        return;
    }
    m_mounted = true;
    m_ready = true;
}

// Mounted is tested first because a mounted folder is also ready; if setup failed, neither branch
// runs.
UnwritableFolder::~UnwritableFolder()
{
    const QByteArray native = QFile::encodeName(m_path);
    if (m_mounted)
        umount2(native.constData(), MNT_DETACH);
    else if (m_ready)
        chmod(native.constData(), mode_t(m_mode));
}

}
