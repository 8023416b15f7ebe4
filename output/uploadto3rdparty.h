#pragma once

#include "foundation/filetransfer.h"

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>

class SupplierItem;

// What every supplier exporter needs: the local file to upload, the order being exported, a
// per-room item counter and the supplier's EDI record. One exporter serves one order.
class UploadTo3rdParty : public QObject
{
    Q_OBJECT
public:
    explicit UploadTo3rdParty(QObject* parent = nullptr);
    ~UploadTo3rdParty() override;

    // Exports and uploads one order; empty text on success, else the failure text.
    virtual QString send(const QString& orderFile, SupplierItem* supplierRecord,
                         const QString& accountID) = 0;

    // Uploads `xmlFile` to `remotePath` on the supplier's server, by FTP PUT for "ftp" and
    // HTTPS POST for "https"; empty text on success, else the failure text with the password
    // masked. Waits in a local event loop until the transfer has finished.
    QString uploadData(const QString& remotePath);
    // The transfer kind of an EDI scheme; false for anything but exactly "ftp" or "https".
    static bool transferKind(const QString& scheme, xferAction* action);

    // Reads a JSON file (Qt binary JSON or JSON text) and stores its top-level object.
    static bool JsonDocFromFile(const QString& path, QJsonObject& object);
    // A key's text; `defaultValue` only when the key is absent, "" for a value that is no text.
    static QString jsonValue(const QJsonObject& object, const QString& key,
                             const QString& defaultValue = QString());
    // `defaultValue` when the key is absent, else the integral JSON number as decimal text, and
    // "0" for anything else.
    static QString jsonIntValue(const QJsonObject& object, const QString& key,
                                const QString& defaultValue = QString());
    static bool loadFromFile(const QString& path);

    QString xmlFile;
    QJsonObject orderJson;
    QMap<QString, int> roomCounts;
    SupplierItem* supplier = nullptr; // not owned
};
