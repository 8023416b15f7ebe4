/*
 * Fetches zipped data packages and the shared settings file from cloud storage, sending along the
 * date of the copy already held so that unchanged data is not transferred again. A new package is
 * saved as a zip, unpacked into a ".part" folder beside its target and swapped in by renaming; its
 * date is stored only after that. checkFor_cfgUpdates runs a whole round, with two shared packages
 * first, then settings, delivery addresses and lead time. Failures travel through m_lastMessage,
 * which that round also reads to decide whether to go on.
 */
#include "cloud/cloudcomms.h"

#include "admin/businessmanager.h"
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "storage/qamazonconnection.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QSettings>

namespace {
const QString kSharedPrefix = QStringLiteral("0_cfg");
const QString kNoNewData = QStringLiteral("No new data is available");
const QString kSaveFailed = QStringLiteral("Failed to save new data");
const QString kTooFewBytes = QStringLiteral("Invalid data from cloud (too few bytes)");
const QString kInvalidData =
    QStringLiteral("Invalid data from the cloud. Try uploading again from Vesk Setup.");
const QString kInvalidName = QStringLiteral("Invalid name for cloud storage.");
const QString kCreateFailed = QStringLiteral("Failed to create local data: ");
const QString kOpenFailed = QStringLiteral("Failed to open local data folder");
const QString kWriteFailed = QStringLiteral("Failed to write to local data folder");

const qint64 kChunk = 64 * 1024;

// Every "/" component a plain name and no drive letter; one trailing "/" marks a folder entry.
bool safeEntryName(QString name, bool* folder)
{
    *folder = name.endsWith(QLatin1Char('/'));
    if (*folder)
        name.chop(1);
    // Empty parts are kept by split, so a leading or doubled "/" reaches the name check as an
    // empty name instead of vanishing.
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (!Utils::isPlainName(part))
            return false;
        // Refuses "C:/x" and "a/d:b", where a component begins like a drive; "ab:c" passes this
        // test.
        if (part.size() >= 2 && part.at(1) == QLatin1Char(':') && part.at(0).isLetter())
            return false;
    }
    return true;
}

// Brings back a folder that an interrupted swap left aside, and clears what else it left.
void recoverInterruptedSwap(const QString& target)
{
    // unzip renames the target to ".old" and then ".part" to the target. Stopped between the two,
    // only ".old" exists and is renamed back. Stopped after the second, both exist, the target is
    // the new one and ".old" is deleted.
    const QString aside = target + QStringLiteral(".old");
    if (QFileInfo(aside).isDir()) {
        if (!QFileInfo::exists(target))
            QDir().rename(aside, target);
        else if (!Utils::removeDir(aside))
            qWarning().noquote() << "Failed to removeDir" << aside;
    }
    // Files left from an earlier attempt would otherwise be mixed into the next package unpacked
    // here.
    const QString partial = target + QStringLiteral(".part");
    if (QFileInfo::exists(partial) && !Utils::removeDir(partial))
        qWarning().noquote() << "Failed to removeDir" << partial;
}
}

void CloudComms::setUnzipLimits(qint64 maxBytes, int maxEntries)
{
    // Both limits apply to a package as a whole, not to a single entry, and unzip reads them while
    // it works.
    m_unzipMaxBytes = maxBytes;
    m_unzipMaxEntries = maxEntries;
}

// The queue's data action: the account's own packages.
int CloudComms::checkForNewZip(const QString& package)
{
    return checkForNewZip(m_accountPrefix, package);
}

// Returns 1 when a new package is in place, 0 when the cloud copy is unchanged and -1 on failure.
// The text in m_lastMessage accompanies the 0 as well as the -1, so callers must not take a text
// alone for an error.
int CloudComms::checkForNewZip(const QString& prefix, const QString& name)
{
    // The name serves as settings key, folder name and zip name, so it is checked before a path is
    // built from it.
    if (!Utils::isPlainName(name)) {
        m_lastMessage = kInvalidName;
        return -1;
    }
    const QString folder = Utils::appDataFolder + QLatin1Char('/') + name;
    const QString zipPath = folder + QStringLiteral(".zip");
    // Without its folder a package is fetched whatever the stored date says.
    QByteArray condition;
    if (QFileInfo(folder).isDir())
        condition = Utils::settings->value(name, QString()).toString().toUtf8();

    QNetworkReply* reply =
        getCloudFile(m_s3.get(), (name + QStringLiteral(".zip")).toUtf8(), condition, prefix);
    if (!reply)
        return -1;
    if (reply->error() != QNetworkReply::NoError) {
        qInfo().noquote() << "NetworkError error()"
                          << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(
                                 reply->error())
                          << name;
    }
    // Decided before checkReply, so an unchanged package ends here with 0 and the code that writes
    // the zip is not reached.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 304) {
        qInfo().noquote() << name << "not modified";
        m_lastMessage = kNoNewData;
        return 0;
    }
    if (!checkReply(reply, true))
        return -1;
    // Kept exactly as the server wrote it, because the stored text is sent back as the condition
    // at the next check.
    const QByteArray lastModified = reply->rawHeader("Last-Modified");
    const QByteArray body = reply->readAll();

    QFile file(zipPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCritical().noquote() << "failed to open for writing" << zipPath << file.errorString();
        m_lastMessage = kSaveFailed;
        return -1;
    }
    // write may only fill QFile's buffer; a full disk can show first at the flush, so both results
    // count.
    const qint64 written = file.write(body);
    const bool flushed = file.flush();
    file.close();
    if (written != body.size() || !flushed) {
        qCritical().noquote() << "failed to write" << zipPath << file.errorString();
        file.remove();
        m_lastMessage = kSaveFailed;
        return -1;
    }
    if (written < 10) {
        qWarning().noquote() << "File < 10 bytes after writing" << zipPath << written;
        file.remove();
        m_lastMessage = kTooFewBytes;
        return -1;
    }
    if (!unzip(name, zipPath))
        return -1;
    // Only now: a package that failed is fetched again at the next check.
    Utils::settings->setValue(name, QString::fromLatin1(lastModified));
    return 1;
}

// Returns true only when the new folder stands at its target. If an entry fails, the partial
// folder is dropped and the target is left as it was. Once the archive could be opened, it is
// deleted whether or not unpacking succeeds. The name must already have passed the plain-name
// check in checkForNewZip, as it goes straight into a path.
bool CloudComms::unzip(const QString& name, const QString& zipPath)
{
    const QString target = Utils::appDataFolder + QLatin1Char('/') + name;
    qInfo().noquote() << "unzip: " << target << zipPath;

    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdUnzip)) {
        m_lastMessage = kInvalidData;
        qCritical().noquote() << "QuaZip.open error: " << zip.getZipError();
        return false;
    }

    // Unpacked beside the target and swapped in whole, so the old catalogue stays until then.
    recoverInterruptedSwap(target);
    const QString partial = target + QStringLiteral(".part");
    bool ok = true;
    // Records the failure but does not leave the loop, so each use inside one is followed by a
    // break. In the inner read loop that break ends only the reading; the outer loop then stops
    // because ok is false.
    auto fail = [&](const QString& message) {
        m_lastMessage = message;
        ok = false;
    };
    if (!QDir().mkpath(partial)) {
        qCritical().noquote() << "Failed to mkpath: " << partial;
        fail(kCreateFailed + partial);
    }

    qint64 total = 0;
    int entries = 0;
    QByteArray buffer;
    for (bool more = ok && zip.goToFirstFile(); ok && more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        const QString entry = zip.getCurrentFileInfo(&info) ? info.name : zip.getCurrentFileName();
        // Folder entries count too. With a limit of 3, the third entry is still unpacked and the
        // fourth fails the package.
        if (++entries > m_unzipMaxEntries) {
            qWarning().noquote() << "Too many entries in package" << name << "at" << entry;
            fail(kInvalidData);
            break;
        }
        bool folderEntry = false;
        // Comes before any path is built from the entry. One refused entry fails the whole package
        // instead of being skipped, so a partly unpacked catalogue is not swapped in.
        if (!safeEntryName(entry, &folderEntry) || info.isSymbolicLink()) {
            qWarning().noquote() << "Refused package entry" << entry;
            fail(kInvalidData);
            break;
        }
        // Folders are created only for the files inside them, so an empty folder in the archive
        // does not appear in the target.
        if (folderEntry)
            continue;

        QuaZipFile in(&zip);
        if (!in.open(QIODevice::ReadOnly)) {
            qWarning().noquote() << "Failed to open compressed file" << entry;
            fail(kInvalidData);
            break;
        }
        // Only logged: a tiny or empty file is still unpacked.
        if (info.uncompressedSize < 4)
            qWarning().noquote() << "Invalid file" << entry << "size= " << info.uncompressedSize;

        // For "img/a/b.png" the last slash is at 5 and "img/a" is created below the partial
        // folder. An entry without a slash gives -1 and goes directly into it.
        const int slash = entry.lastIndexOf(QLatin1Char('/'));
        if (slash > 0) {
            const QString dir = partial + QLatin1Char('/') + entry.left(slash);
            if (!QDir().mkpath(dir)) {
                qCritical().noquote() << "Failed to mkpath: " << dir;
                fail(kCreateFailed + dir);
                break;
            }
        }
        const QString path = partial + QLatin1Char('/') + entry;
        qInfo().noquote() << "Write " << path;
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            qCritical().noquote() << "Failed to open: " << path << out.errorString();
            fail(kOpenFailed + path);
            break;
        }
        // Streamed and counted as written: the sizes an entry states can lie.
        buffer.resize(int(kChunk));
        for (;;) {
            const qint64 n = in.read(buffer.data(), kChunk);
            if (n < 0) {
                qWarning().noquote() << "Failed to read compressed file" << entry;
                fail(kInvalidData);
                break;
            }
            if (n == 0)
                break;
            // Sums over all entries and is tested before the write, so no more than the limit
            // reaches the disk.
            total += n;
            if (total > m_unzipMaxBytes) {
                qWarning().noquote() << "Package too large" << name << "at" << entry;
                fail(kInvalidData);
                break;
            }
            if (out.write(buffer.constData(), n) != n) {
                qCritical().noquote() << "Failed to write to: " << path << out.errorString();
                fail(kWriteFailed + path);
                break;
            }
        }
        // Buffered data may fail only here, and close returns no result that could tell.
        if (ok && !out.flush()) {
            qCritical().noquote() << "Failed to write to: " << path << out.errorString();
            fail(kWriteFailed + path);
        }
        out.close();
        in.close();
        // A bad checksum or a cut-short stream shows only at the end of the entry.
        if (ok && in.getZipError() != UNZ_OK) {
            qWarning().noquote() << "Failed to read compressed file" << entry << in.getZipError();
            fail(kInvalidData);
        }
    }
    // goToNextFile returns false at the end of the archive and on an error alike. Only the error
    // code tells them apart, so a damaged archive is not taken for a complete one.
    if (ok && zip.getZipError() != UNZ_OK) {
        qWarning().noquote() << "Failed to read package" << name << zip.getZipError();
        fail(kInvalidData);
    }
    // Closed before the removal, since Windows does not delete a file that is still open.
    zip.close();
    QFile::remove(zipPath);

    if (!ok) {
        if (!Utils::removeDir(partial))
            qWarning().noquote() << "Failed to removeDir" << partial;
        return false;
    }

    // For a target "data" the steps are "data" to "data.old", then "data.part" to "data". QDir's
    // rename does not replace something that exists, which is why recoverInterruptedSwap had to
    // clear ".old" earlier.
    const QString aside = target + QStringLiteral(".old");
    const bool hadTarget = QFileInfo::exists(target);
    if (hadTarget && !QDir().rename(target, aside)) {
        qCritical().noquote() << "Failed to move aside" << target;
        Utils::removeDir(partial);
        m_lastMessage = kCreateFailed + target;
        return false;
    }
    if (!QDir().rename(partial, target)) {
        qCritical().noquote() << "Failed to move in" << partial;
        // Undoes the first rename, so a failed swap leaves the previous folder in use.
        if (hadTarget)
            QDir().rename(aside, target);
        Utils::removeDir(partial);
        m_lastMessage = kCreateFailed + target;
        return false;
    }
    // The new folder is already in place, so a leftover ".old" is only logged; the next unzip
    // tries again to remove it.
    if (hadTarget && !Utils::removeDir(aside))
        qWarning().noquote() << "Failed to removeDir" << aside;
    return true;
}

void CloudComms::checkFor_cfgUpdates(bool force)
{
    // The stamp is written only near the end of a completed round, so a round that stopped early
    // can be repeated at once. With a stamp of 1000, calls up to 1029 return and one at 1030 runs.
    const qint64 now = Utils::now().toSecsSinceEpoch();
    // Forced or not: a login right after a periodic check needs no second round.
    if (now < Utils::settings->value(QStringLiteral("cfg_chk"), 0).toLongLong() + 30)
        return;

    const int r = checkForNewZip(kSharedPrefix, QStringLiteral("V3VeskData"));
    // Both 0 and 1 let the round go on. The settings are refreshed only when the second package
    // was really replaced.
    if (r != -1) {
        const int s = checkForNewZip(kSharedPrefix, QStringLiteral("VeskCfg"));
        if (s == 1)
            updateSettings();
    }
    // An unchanged package leaves its "no new data" text behind although nothing failed. It is
    // cleared here, so the next test stops the round only for other texts.
    if (m_lastMessage.contains(QLatin1String("no new data"), Qt::CaseInsensitive))
        m_lastMessage.clear();
    if (!m_lastMessage.isEmpty())
        return;

    downloadUniversalSettings();

    // Only controller devices administer the delivery addresses.
    if (Utils::settings->value(QStringLiteral("controller"), false).toBool()) {
        const qint64 today = Utils::now().date().toJulianDay();
        // The difference is in whole days: fetched on day 100, the addresses are due again on day
        // 102. Forcing skips this interval, but neither the 30 seconds above nor the controller
        // test.
        if (force
            || today - Utils::settings->value(QStringLiteral("addrChk"), 0).toLongLong() >= 2) {
            BusinessManager addresses;
            addresses.fetchAllAccountAddresses();
            if (addresses.error().isEmpty()) {
                // Stored only after success, so a failed fetch is tried again in the next round.
                Utils::settings->setValue(QStringLiteral("addrChk"), today);
                qInfo() << "updated delivery addresseses";
            } else {
                qDebug() << "fetchAccountAddresses" << addresses.error();
            }
        }
    }
    Utils::settings->setValue(QStringLiteral("cfg_chk"), now);

    BusinessManager leadTime;
    leadTime.fetchLeadTime();
}

// Packs the version text into one comparable number: "2.14.3" gives 2 * 10000 + 14 * 100 + 3 =
// 21403. Fewer than three parts give 0 and further parts are ignored. The numbers sort like the
// versions as long as the second and third part stay below 100.
void CloudComms::_deriveCurrentVersion()
{
    const QStringList parts = Utils::settings->value(QStringLiteral("currvers"), QString())
                                  .toString()
                                  .split(QLatin1Char('.'));
    int version = 0;
    if (parts.size() >= 3)
        version = parts.at(0).toInt() * 10000 + parts.at(1).toInt() * 100 + parts.at(2).toInt();
    Utils::settings->setValue(QStringLiteral("currver"), version);
}

void CloudComms::downloadUniversalSettings()
{
    const QString folder = Utils::appDataFolder + QStringLiteral("/un");
    if (!QDir().mkpath(folder))
        qCritical() << "Failed to create required folders.";
    // Goes in as the date of the copy held and, after a result of 0, is stored back as the date of
    // the new one. Without a valid date an empty value is passed.
    QVariant condition = Utils::settings->value(QStringLiteral("un.ini"), QVariant()).toDateTime();
    if (!condition.toDateTime().isValid())
        condition = QVariant();
    const int result = copyFileFromCloud(m_s3.get(), folder + QStringLiteral("/un.ini"),
                                         kSharedPrefix + QStringLiteral("/un.ini"), &condition);
    if (result == 0) {
        qInfo() << "new un.ini";
        Utils::settings->setValue(QStringLiteral("un.ini"), condition);
        // Merged before the version is derived, because the merged file may bring a new
        // "currvers".
        Utils::mergeSettings(*Utils::settings, folder + QStringLiteral("/un.ini"), true);
        _deriveCurrentVersion();
    } else if (result != 304) {
        qWarning().noquote() << "Failed to download un.ini" << m_lastMessage;
    }
}

// Unlike downloadUniversalSettings, this keeps its copy directly in the data folder and merges it
// even when the cloud reports it unchanged. True means the check itself worked, not that something
// new arrived; only a failed download gives false.
bool CloudComms::notificationCheck()
{
    const QString path = Utils::appDataFolder + QStringLiteral("/un.ini");
    QVariant condition = Utils::settings->value(QStringLiteral("un.ini"), QVariant()).toDateTime();
    if (!condition.toDateTime().isValid())
        condition = QVariant();
    const int result =
        copyFileFromCloud(m_s3.get(), path, kSharedPrefix + QStringLiteral("/un.ini"), &condition);
    if (result != 0 && result != 304)
        return false;
    if (result == 0)
        Utils::settings->setValue(QStringLiteral("un.ini"), condition);
    if (QFileInfo::exists(path))
        Utils::mergeSettings(*Utils::settings, path, true);
    _deriveCurrentVersion();
    return true;
}
