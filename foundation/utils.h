#pragma once

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

#include <QSettings>
#include <QString>
#include <QStringList>
#include <optional>

class appSettings;
class QFile;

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
    // A `datapath` setting is used only for an absolute path to a folder that does not exist,
    // is empty or holds this application's tree (its Orders folder).
    static bool usableDataFolder(const QString& path);
    // Removes the temporary files of saves that a crash cut short from the order folders.
    static void removeUnfinishedSaves();

    // The current local time. Tests fix it with setNow(); an invalid value restores the clock.
    static QDateTime now();
    static void setNow(const QDateTime& fixed);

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
    // The second product line ("Snugra") is priced, captured and shown by its own rules.
    static bool isSecondLine(const QString& product);
    // A panel layout with two panels meeting (LR or LCR) takes an astragal.
    static bool takesAstragal(const QString& panelConfig);
    // Order IDs that become file names: letters, digits, blank, "-" and "_" only.
    static bool isValidOrderID(const QString& id);

    // ---- JSON and text helpers (utils_json.cpp) ----
    // Writers leave out default values: text that is blank after trimming, false, 0, a value
    // that is not finite, an empty list or array, an invalid date-time. Decimals are written as
    // JSON text with two decimals.
    static void jsonSetValue(QJsonObject& obj, const char* key, const QString& value);
    static void jsonSetValue(QJsonObject& obj, const char* key, const char* value);
    static void jsonSetValue(QJsonObject& obj, const char* key, bool value);
    static void jsonSetValue(QJsonObject& obj, const char* key, int value);
    static void jsonSetValue(QJsonObject& obj, const char* key, double value);
    static void jsonSetValue(QJsonObject& obj, const char* key, float value);
    static void jsonSetValue(QJsonObject& obj, const char* key, const QStringList& value);
    static void jsonSetValue(QJsonObject& obj, const char* key, const QDateTime& value);
    static void jsonSetValue(QJsonObject& obj, const char* key, const QJsonArray& value);
    // Any other type (qint64, uint, QVariant...) would narrow or pick the bool overload.
    template <typename T>
    static void jsonSetValue(QJsonObject& obj, const char* key, const T& value) = delete;

    // A decimal written as JSON text or number; anything that is not a finite number reads 0.
    static double jsonGetDouble(const QJsonValue& v);
    static QString jsonGetDouble_s(const QJsonValue& v);
    // C locale, surrounding blanks allowed; "inf", "nan", hex and out-of-range text fail (0).
    static double textToDouble(const QString& text, bool* ok = nullptr);
    // Two decimals, point, no grouping; "0.00" and non-finite values give "".
    static QString doubleToString(double x);
    static QString joinParts(const QStringList& parts, const QString& separator);

    // The one JSON parse: Qt's binary JSON (validated) when the bytes carry its tag, else text.
    // A document nested deeper than maxJsonDepth is refused (null document, error
    // DeepNesting): reading it would overflow the stack, and its text form could not be read
    // back.
    static QJsonDocument parseJsonDocument(const QByteArray& data,
                                           QJsonParseError* error = nullptr);
    static constexpr int maxJsonDepth = 64;
    // Order files are a few hundred kilobytes; larger ones would exhaust memory when read.
    static constexpr qint64 maxOrderFileBytes = 32 * 1024 * 1024;
    static constexpr int maxOrderItems = 2000;
    // The document of an open order file, within the caps above; a null document when it is
    // refused or no JSON, and then `refusal` says why. A file over the size cap is not read.
    static QJsonDocument readOrderDocument(QFile& file, QString* refusal = nullptr);
    // The same for the bytes of an order file already read.
    static QJsonDocument readOrderBytes(const QByteArray& data, QString* refusal = nullptr);
    // One key of a JSON file: "" when it cannot be opened, invalid when it is no JSON, null
    // when the key is missing.
    static QVariant fileJsonValue(const QString& path, const QString& key);
    // fileJsonValue on an order file; a state outside 0-8 or an ID that is not a plain name
    // gives an invalid variant without touching any file.
    static QVariant orderJsonValue(const QString& orderID, int state, const QString& key);
    static bool fileJsonSetValue(const QString& path, const char* key, const QString& value);
    // As the writers store them: false and 0 take the key out of the file.
    static bool fileJsonSetValue(const QString& path, const char* key, bool value);
    static bool fileJsonSetValue(const QString& path, const char* key, int value);
    // A literal would otherwise pick the bool overload.
    static bool fileJsonSetValue(const QString& path, const char* key, const char* value)
    {
        return fileJsonSetValue(path, key, QString::fromUtf8(value));
    }
    static quint16 checksum(const QString& path);
    static QStringList getSortedProductTypes();
    static QString productToType(const QString& product);

    // ---- Expression evaluator (utils_eval.cpp) ----
    // A price field's arithmetic: + - * x / with parentheses and signs, left to right within a
    // level; blanks are dropped and text after the last number is ignored. On any failure
    // (no number, unclosed "(", a non-finite value, over 256 characters, over 64 levels) ok is
    // false and the result 0.
    static double evalStr(const QString& expr, bool& ok);

    // ---- Units, addresses and user names (utils_units.cpp) ----
    // Whole millimetres as inches to the nearest eighth ("32 3/8"); "" for 0, negative or
    // 10000 and more.
    static QString mm2Inches(int mm);
    static QString inches2mm(const QString& inches);
    // Splits a pasted customer block; text is changed in place, address replaced, emails and
    // phones appended to.
    static void tidyAddress(QString& text, QString& name, QString& address, QString& postcode,
                            QString& emails, QString& phones);
    // Staff short ID <-> full name through the native store; unknown ones come back unchanged.
    static QString uid2User(const QString& uid);
    static QString user2Uid(const QString& user);

    // ---- Cipher key and stored secrets (utils_cipher.cpp) ----
    // The application's cipher key from the deployment configuration ("cipherKey", decimal or
    // "0x" hexadecimal); no value, or one that is no unsigned 64-bit number, is no key.
    static std::optional<quint64> cipherKey();
    // Deciphers with the application key; false (and an empty plainText) when nothing came out.
    static bool readEncData(const QByteArray& cipherText, QByteArray& plainText);
};
