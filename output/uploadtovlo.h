#pragma once

#include "output/uploadto3rdparty.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class QXmlStreamWriter;

// The supplier's exporter: writes the XML order file of one order file.
class UploadToVLO : public UploadTo3rdParty
{
public:
    // Group name -> code, description and, when stored, the multiple.
    using OptionMap = QHash<QString, QStringList>;
    using OsNameProvider = std::function<QString()>;

    explicit UploadToVLO(QObject* parent = nullptr);
    ~UploadToVLO() override;

    QString send(const QString& orderFile, SupplierItem* supplierRecord,
                 const QString& accountID) override;
    // As above, under `uploadName` ("<account>_<ms>") when it is not empty, so a retry
    // overwrites the supplier's file of an earlier attempt instead of adding a second one.
    QString send(const QString& orderFile, SupplierItem* supplierRecord, const QString& accountID,
                 const QString& uploadName);

    // Writes "tmp/Shutter<orderID>.xml" in the data folder; "" on success, else the failure
    // text. A failed export leaves an earlier file of that name as it was.
    QString veskToVLOXml(const QString& orderFile);
    void dropAddressToXml(QXmlStreamWriter& writer, const QVariantMap& props);
    bool itemToXml(QXmlStreamWriter& writer, const QJsonObject& item, int itemNumber);

    // The group's code, or its description when the code is empty, less one leading "+".
    // A present group also sets `quantity` to its multiple ("1" when none is stored).
    static QString optMapValue(const OptionMap& map, const QString& group,
                               QString* quantity = nullptr);
    static void writeStream(QXmlStreamWriter& writer, const QVariantMap& map, const QString& key,
                            const QString& attribute);
    static void writeStream(QXmlStreamWriter& writer, const QString& attribute,
                            const QString& value);

    // The operating system's name written as `Os`: QSysInfo's, unless a test fixes it.
    // An empty provider restores the default.
    static void setOsNameProvider(OsNameProvider provider);

private:
    static OptionMap _optionMap(const QJsonObject& item);
};
