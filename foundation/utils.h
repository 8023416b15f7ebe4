#pragma once

#include <QDateTime>
#include <QDir>
#include <QSettings>
#include <QString>
#include <QStringList>

class appSettings;

// Static helpers and the application-wide state: folders, both settings stores, file moves.
class Utils
{
public:
    enum ScanType {
        ScanFiles = int(QDir::Files | QDir::NoDotAndDotDot),
    };

    // Folders and stores, filled by init().
    static QString appDataFolder;
    static QString syncFolder;
    static QString dataFolder;
    static QString productFolder;
    static QString cfgFolder;
    static QString ordersFolder;
    static QStringList orderState2Folder;
    static appSettings* settings;
    static appSettings* localSettings;
    static appSettings* iniSettings;
    static QString lastError;
    static QString appname;
    static int brand;
    static bool V3;
    static QStringList sortedProductTypes;

    static void init();

    // Folders and files.
    static void mkfolder(const QString& path);
    static bool clearDir(const QString& path);
    static QStringList scanDir(const QString& path, ScanType type);
    static QStringList scanDirForCSVs(const QString& path);
    static void orderList(QStringList& list, const QStringList& names);
    static bool setModified(const QString& path, const QDateTime* time = nullptr);
    static bool backupFile(const QString& source, const QString& name);
    static bool moveFile(const QString& source, const QString& destination, bool backup);
    static bool removeDir(const QString& path);

    // Settings.
    static void mergeSettings(QSettings& target, const QString& path, bool overwrite);

    // Names from files, settings or users that become one path component.
    static bool isPlainName(const QString& name);
    // Order IDs that become file names: letters, digits, blank, "-" and "_" only.
    static bool isValidOrderID(const QString& id);
};
