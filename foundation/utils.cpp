#include "foundation/utils.h"

#include "foundation/appsettings.h"

#include <QDebug>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/sendfile.h>
#endif

namespace fs = std::filesystem;

QString Utils::appDataFolder;
QString Utils::syncFolder;
QString Utils::dataFolder;
QString Utils::productFolder;
QString Utils::cfgFolder;
QString Utils::ordersFolder;
QStringList Utils::orderState2Folder;
appSettings* Utils::settings = nullptr;
appSettings* Utils::localSettings = nullptr;
appSettings* Utils::iniSettings = nullptr;
QString Utils::lastError;
QString Utils::appname;
int Utils::brand = 0;
bool Utils::V3 = false;
QStringList Utils::sortedProductTypes;

void Utils::init()
{
    delete settings;
    settings = new appSettings();
    localSettings = settings;

    appDataFolder = settings->value(QStringLiteral("datapath"), QString()).toString();
    // Start-up empties tmp/ of the data folder: a setting from outside must not name a folder
    // of someone else's.
    if (!appDataFolder.isEmpty() && !usableDataFolder(appDataFolder)) {
        qCritical() << "datapath is not a data folder of this application, not used:"
                    << appDataFolder;
        appDataFolder.clear();
    }
    if (appDataFolder.isEmpty())
        appDataFolder = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation).value(0);
    if (!QDir(appDataFolder).exists() && !QDir().mkpath(appDataFolder))
        qCritical() << "failed to create" << appDataFolder;

    mkfolder(appDataFolder + QStringLiteral("/logs"));

    syncFolder = appDataFolder + QStringLiteral("/st");
    QDir().mkdir(syncFolder);

    delete iniSettings;
    iniSettings = new appSettings(syncFolder + QStringLiteral("/vlo.ini"), QSettings::IniFormat);

    mkfolder(appDataFolder + QStringLiteral("/un"));

    // Written only when it changes: an unchanged store is not rewritten at every start.
    if (settings->QSettings::value(QStringLiteral("v3_b")).toString() != QLatin1String("true"))
        settings->setValue(QStringLiteral("v3_b"), true);
    V3 = true;

    dataFolder = appDataFolder + QStringLiteral("/V3VeskData");
    productFolder = dataFolder + QStringLiteral("/Products");
    if (!QDir(dataFolder).exists()) {
        mkfolder(dataFolder);
        settings->setValue(QStringLiteral("V3VeskData"), QString());
    }

    cfgFolder = appDataFolder + QStringLiteral("/VeskCfg");
    if (!QDir(cfgFolder).exists()) {
        mkfolder(cfgFolder);
        settings->setValue(QStringLiteral("VeskCfg"), QString());
    }

    ordersFolder = appDataFolder + QStringLiteral("/Orders/");
    orderState2Folder = QStringList{QString(),
                                    QStringLiteral("in/"),
                                    QString(),
                                    QStringLiteral("post/"),
                                    QStringLiteral("posted/"),
                                    QStringLiteral("xfer/"),
                                    QString(),
                                    QStringLiteral("b/"),
                                    QStringLiteral("posted/")};

    // Read raw: one stored entry comes back from INI as plain text, which still counts as a list.
    const QStringList aptypes =
        settings->QSettings::value(QStringLiteral("aptypes_sl")).toStringList();
    if (aptypes.isEmpty()) {
        settings->setValue(QStringLiteral("aptypes_sl"),
                           QStringList{QStringLiteral("Survey"), QStringLiteral("Fitting"),
                                       QStringLiteral("Repair"), QStringLiteral("See notes")});
    }

    const QString tmp = appDataFolder + QStringLiteral("/tmp");
    clearDir(tmp);
    if (!QDir(tmp).exists() && !QDir().mkpath(tmp))
        qDebug() << "Failed to mkdir: " << tmp;

    mkfolder(appDataFolder + QStringLiteral("/db"));

    mkfolder(ordersFolder + QStringLiteral("post"));
    for (const char* sub : {"posted", "in", "xfer", "b"})
        QDir().mkdir(ordersFolder + QLatin1String(sub));

    removeUnfinishedSaves();

    qDebug() << appDataFolder;
    settings->sync();
}

bool Utils::usableDataFolder(const QString& path)
{
    if (!QDir::isAbsolutePath(path))
        return false;
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    if (!info.isDir())
        return false;
    const QDir dir(path);
    return dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        || QFileInfo(dir.filePath(QStringLiteral("Orders"))).isDir();
}

// "<ID>.XXXXXX" with six ASCII letters or digits: the name QSaveFile gives its temporary file.
static bool isUnfinishedSaveName(const QString& name)
{
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    if (dot < 1 || name.size() - dot - 1 != 6)
        return false;
    const bool pattern = std::all_of(name.begin() + dot + 1, name.end(), [](QChar c) {
        return c.unicode() < 0x80 && c.isLetterOrNumber();
    });
    return pattern && Utils::isValidOrderID(name.left(dot));
}

static void removeUnfinishedSave(const QString& path)
{
    if (QFile::remove(path))
        qWarning() << "Removed an unfinished save:" << path;
    else
        qCritical() << "Failed to remove an unfinished save:" << path;
}

// Calls `found` with each file of `folder` as QDir::Files lists them (regular files or links to
// them, no hidden names) whose name, in the folder's own bytes, passes `wanted`. On Unix the
// names come straight from the folder and only an entry not plainly a regular file is looked at
// further: an iterator made a file info per entry, as much again as the rest.
static void forEachFile(const QString& folder,
                        const std::function<bool(const char* name, size_t length)>& wanted,
                        const std::function<void(const QString& name)>& found)
{
#ifdef Q_OS_UNIX
    const QByteArray base = QFile::encodeName(folder) + '/';
    DIR* dir = ::opendir(base.constData());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const size_t length = std::strlen(entry->d_name);
        if (entry->d_name[0] == '.' || !wanted(entry->d_name, length))
            continue;
        if (entry->d_type != DT_REG) {
            struct stat st;
            if (::stat((base + entry->d_name).constData(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
        }
        found(QFile::decodeName(entry->d_name));
    }
    ::closedir(dir);
#else
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext()) {
        it.next();
        const QByteArray name = QFile::encodeName(it.fileName());
        if (wanted(name.constData(), size_t(name.size())))
            found(it.fileName());
    }
#endif
}

// The files of `folder` whose names are unfinished saves. Runs before the first frame over every
// saved order, so only a name with the pattern's dot is decoded.
static void removeUnfinishedSavesIn(const QString& folder)
{
    forEachFile(
        folder,
        [](const char* name, size_t length) { return length >= 8 && name[length - 7] == '.'; },
        [&folder](const QString& name) {
            if (isUnfinishedSaveName(name))
                removeUnfinishedSave(folder + name);
        });
}

void Utils::removeUnfinishedSaves()
{
    // QSaveFile writes "<name>.XXXXXX" and renames it only when complete; left behind, it holds
    // a save that never finished, while the file it was to replace is whole.
    QStringList folders;
    for (const QString& sub : qAsConst(orderState2Folder)) {
        if (!folders.contains(sub))
            folders.append(sub);
    }
    for (const QString& sub : qAsConst(folders))
        removeUnfinishedSavesIn(ordersFolder + sub);
}

void Utils::mkfolder(const QString& path)
{
    if (!QDir(path).exists() && !QDir().mkpath(path))
        qCritical() << "failed to create" << path;
}

bool Utils::clearDir(const QString& path)
{
    QDir dir(path);
    if (!dir.exists())
        return true;
    int failures = 0;
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& fi : files) {
        if (!QFile::remove(fi.absoluteFilePath()))
            ++failures;
    }
    return failures == 0;
}

QStringList Utils::scanDir(const QString& path, ScanType type)
{
    return QDir(path).entryList(QDir::Filters(int(type)), QDir::Name | QDir::IgnoreCase);
}

QStringList Utils::scanDirForCSVs(const QString& path)
{
    // A plain suffix test (case-insensitive, as QDir's "*.csv" filter): the name filter and a
    // regular expression per name were a large share of loading a product's options.
    const QLatin1String csv(".csv");
    QStringList names;
    const auto add = [&](QString n) {
        if (!n.endsWith(csv, Qt::CaseInsensitive))
            return;
        // Only a lower-case extension is dropped: "Old.CSV" stays as it is.
        if (n.endsWith(csv))
            n.chop(csv.size());
        names.append(n);
    };
    forEachFile(
        path,
        [](const char* name, size_t length) {
            return length >= 4 && qstrnicmp(name + length - 4, ".csv", 4) == 0;
        },
        add);
    // Sorted by the names as shown: "Quillane" before "Quillane Outlet".
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

void Utils::orderList(QStringList& list, const QStringList& names)
{
    for (int i = names.size() - 1; i >= 0; --i) {
        const int at = list.indexOf(names.at(i));
        if (at >= 0)
            list.move(at, 0);
    }
}

namespace {
// Sets access and modification times to one instant (now when time is null).
bool setFileTimes(const QString& path, const QDateTime* time)
{
#ifdef Q_OS_UNIX
    struct timespec ts[2];
    if (time) {
        const qint64 ms = time->toMSecsSinceEpoch();
        ts[0].tv_sec = ms / 1000;
        ts[0].tv_nsec = (ms % 1000) * 1000000;
        if (ts[0].tv_nsec < 0) {
            ts[0].tv_sec -= 1;
            ts[0].tv_nsec += 1000000000;
        }
    } else {
        ts[0].tv_sec = 0;
        ts[0].tv_nsec = UTIME_NOW;
    }
    ts[1] = ts[0];
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), ts, 0) == 0;
#else
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite | QIODevice::Append))
        return false;
    const QDateTime when = time ? *time : QDateTime::currentDateTime();
    return f.setFileTime(when, QFileDevice::FileModificationTime)
        && f.setFileTime(when, QFileDevice::FileAccessTime);
#endif
}
}

bool Utils::setModified(const QString& path, const QDateTime* time)
{
    if (!QFileInfo::exists(path))
        return false;
    if (!time) {
        if (!setFileTimes(path, nullptr)) {
            qWarning() << "utime failed:" << path;
            return false;
        }
        return true;
    }
    if (!setFileTimes(path, time)) {
        // Never touch the content to fake a time: report the failure instead.
        qWarning() << "utime failed -" << path;
        return false;
    }
    return true;
}

#ifdef Q_OS_LINUX
namespace {
QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::generic_category().message(error).c_str());
}

// Copies `source` into a new file named `into` plus a random suffix, then renames it over
// `into`. Straight system calls: the temporary made by name and reopened for the copy took
// twice the calls of the copy itself. `temporaryMade` is false when the temporary could not be
// made.
bool copyOver(const QByteArray& source, const QByteArray& into, QString* error, bool* temporaryMade)
{
    *temporaryMade = true;
    const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        *error = errnoText(errno);
        return false;
    }
    struct stat st;
    const int statError = ::fstat(in, &st) != 0 ? errno : 0;
    if (statError || !S_ISREG(st.st_mode)) {
        *error = errnoText(statError ? statError : S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        ::close(in);
        return false;
    }
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray temporary;
    int out = -1;
    for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
        temporary = into + '.';
        for (int i = 0; i < 6; ++i)
            temporary += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
        out = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0 && errno != EEXIST)
            break;
    }
    if (out < 0) {
        *temporaryMade = false;
        *error = errnoText(errno);
        ::close(in);
        return false;
    }
    // The copy takes the source's permissions, as a copied file does.
    int failure = ::fchmod(out, st.st_mode & 07777) == 0 ? 0 : errno;
    off_t offset = 0;
    while (!failure) {
        const ssize_t n = ::sendfile(out, in, &offset, 1 << 30);
        if (n == 0)
            break;
        if (n < 0 && errno != EINTR)
            failure = errno;
    }
    ::close(in);
    if (::close(out) != 0 && !failure)
        failure = errno;
    if (!failure && ::rename(temporary.constData(), into.constData()) != 0)
        failure = errno;
    if (failure) {
        ::unlink(temporary.constData());
        *error = errnoText(failure);
        return false;
    }
    return true;
}
}
#endif

bool Utils::backupFile(const QString& source, const QString& name)
{
    lastError.clear();
    const QString base = QFileInfo(name.isEmpty() ? source : name).baseName();
    const QString backup = ordersFolder + QStringLiteral("b/") + base + QStringLiteral("-b");
    // Copied beside the old backup and renamed over it: a crash leaves the old one whole.
#ifdef Q_OS_LINUX
    QString error;
    bool temporaryMade = true;
    if (!copyOver(QFile::encodeName(source), QFile::encodeName(backup), &error, &temporaryMade)) {
        lastError = temporaryMade ? backup + error
                                  : QStringLiteral("Failed to create backup") + backup + error;
        return false;
    }
    return true;
#else
    // QFile::copy goes through a temporary file too, but costs several times a plain copy.
    QString temporary;
    {
        QTemporaryFile file(backup + QStringLiteral(".XXXXXX"));
        file.setAutoRemove(false);
        if (!file.open()) {
            lastError = QStringLiteral("Failed to create backup") + backup + file.errorString();
            return false;
        }
        temporary = file.fileName();
    }
    std::error_code ec;
    fs::copy_file(fs::path(QFile::encodeName(source).toStdString()),
                  fs::path(QFile::encodeName(temporary).toStdString()),
                  fs::copy_options::overwrite_existing, ec);
    if (!ec)
        fs::rename(fs::path(QFile::encodeName(temporary).toStdString()),
                   fs::path(QFile::encodeName(backup).toStdString()), ec);
    if (ec) {
        QFile::remove(temporary);
        lastError = backup + QString::fromLocal8Bit(ec.message().c_str());
        return false;
    }
    // The copy is new, so its time is now already: copy_file takes no times from the source.
    return true;
#endif
}

bool Utils::moveFile(const QString& source, const QString& destination, bool backup)
{
    lastError.clear();
    if (source == destination)
        return true;
    if (backup && !backupFile(source, destination))
        return false;
#ifdef Q_OS_UNIX
    // One rename(2) replaces a destination in place and loses nothing when it fails; where it
    // cannot (another file system, a folder in the way), the steps below still can or say why
    // not. Two links to one file rename as a success and leave the source: those take the
    // steps below as well.
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(destination);
    if (::rename(from.constData(), to.constData()) == 0 && ::access(from.constData(), F_OK) != 0) {
        if (!setFileTimes(destination, nullptr))
            qWarning() << "utime failed:" << destination;
        return true;
    }
#endif
    // The source is checked before the destination goes, so a failed move loses nothing.
    if (!QFileInfo::exists(source)) {
        lastError = QStringLiteral("Move: src does not exist") + source;
        return false;
    }
    QFile dst(destination);
    if (QFileInfo::exists(destination) && !dst.remove()) {
        lastError = QStringLiteral("Failed to remove") + destination + dst.errorString();
        return false;
    }
    QFile src(source);
    if (src.rename(destination)) {
        setModified(destination);
        return true;
    }
    lastError = QStringLiteral("Failed to rename") + source + QStringLiteral("to") + destination
        + src.errorString();
    if (!QFileInfo::exists(source) && QFileInfo::exists(destination)) {
        qCritical() << "FFF IT WORKED!!!";
        setModified(destination);
        return true;
    }
    return false;
}

bool Utils::removeDir(const QString& path)
{
    QDir dir(path);
    if (!dir.exists())
        return true;
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::DirsFirst);
    for (const QFileInfo& fi : entries) {
        // A link goes as a link: its target may lie outside the tree.
        if (fi.isDir() && !fi.isSymLink()) {
            if (!removeDir(fi.absoluteFilePath()))
                return false;
        } else if (!QFile::remove(fi.absoluteFilePath())) {
            return false;
        }
    }
    return QDir().rmdir(path);
}

void Utils::mergeSettings(QSettings& target, const QString& path, bool overwrite)
{
    if (!QFileInfo::exists(path)) {
        qCritical() << path << "does not exist";
        return;
    }
    QSettings source(path, QSettings::IniFormat);
    const QStringList keys = source.allKeys();
    for (const QString& key : keys) {
        if (key.startsWith(QLatin1Char('-'))) {
            const QString name = key.mid(1);
            // QSettings drops slashes from a key, and remove("") removes every key.
            if (QString(name).remove(QLatin1Char('/')).isEmpty())
                qWarning() << "mergeSettings: removal key names no key, ignored:" << key;
            else
                target.remove(name);
        } else if (overwrite || !target.contains(key)) {
            target.setValue(key, source.value(key));
        }
    }
    target.sync();
}

bool Utils::isSecondLine(const QString& product)
{
    return product.contains(QLatin1String("nugra"));
}

bool Utils::takesAstragal(const QString& panelConfig)
{
    return panelConfig.contains(QLatin1String("LR")) || panelConfig.contains(QLatin1String("LCR"));
}

bool Utils::isPlainName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20
            || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

bool Utils::isValidOrderID(const QString& id)
{
    // Blanks alone make no name, and nothing else may stand beside letters, digits, "-" and "_".
    if (id.trimmed().isEmpty())
        return false;
    for (const QChar c : id) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')
            || u == ' ' || u == '-' || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

namespace {
QDateTime fixedNow;
}

QDateTime Utils::now()
{
    return fixedNow.isValid() ? fixedNow : QDateTime::currentDateTime();
}

void Utils::setNow(const QDateTime& fixed)
{
    fixedNow = fixed;
}
