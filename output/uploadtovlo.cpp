/*
 * Turns a stored order's JSON into an XML file for the supplier, with one Order element and an
 * Item child for each item that is not excluded, and then uploads it. send() exports first and
 * uploads only if the export returned an empty text. The export works in one pass, straight from
 * the parsed JSON into the stream writer, and leaves the parsed order and the file path in members
 * that the later steps read. For each item, chosen options are looked up in a map built for that
 * item, while measurements come from its data object.
 */
#include "output/uploadtovlo.h"

#include "admin/businessmanager.h"
#include "foundation/appsettings.h"
#include "foundation/appversion.h"
#include "foundation/utils.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSysInfo>
#include <QXmlStreamWriter>
#include <algorithm>

namespace {

const QString kOrderFileError = QStringLiteral("Error in order file ");
const QString kInvalidOrderID = QStringLiteral("Invalid order ID in order file ");
const QString kOpenFailed = QStringLiteral("Failed to open the file fot transfer.");
const QString kMissingData = QStringLiteral("Missing data in order");
const QString kMissingAccount = QStringLiteral("Missing account information");
const QString kMissingLocation = QStringLiteral("Missing delivery location for account ");
const QString kWriteFailed = QStringLiteral("Faled to write the XML transfer file");
const QString kInvalidRemotePath = QStringLiteral("UploadTo3rdParty: Invalid remote path");

// The static is built on first use, so a provider can be set at any point during start-up.
// Returning a reference lets the setter replace it in place.
UploadToVLO::OsNameProvider& osNameProvider()
{
    static UploadToVLO::OsNameProvider provider;
    return provider;
}

// Qt's writer drops what XML 1.0 cannot carry (C0 controls but tab, LF and CR; U+FFFE, U+FFFF)
// and then flags an error, which would block the order for a stray pasted character.
bool removeUnwritable(QString& value)
{
    const auto unwritable = [](QChar c) {
        const ushort u = c.unicode();
        return (u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) || u == 0xFFFE || u == 0xFFFF;
    };
    // A value with nothing to remove leaves here without being copied, and false tells the caller
    // that there is nothing to report.
    if (std::none_of(value.cbegin(), value.cend(), unwritable))
        return false;
    QString kept;
    kept.reserve(value.size());
    // qAsConst keeps the loop from detaching the shared string.
    for (const QChar c : qAsConst(value)) {
        if (!unwritable(c))
            kept.append(c);
    }
    value = kept;
    return true;
}

// Takes value by copy because it may be edited here. The attribute lands on the element whose
// start tag is still open, so an element's attributes must be written before its first child. The
// warning names the attribute, not its content.
void writeAttr(QXmlStreamWriter& writer, const QString& name, QString value)
{
    if (removeUnwritable(value))
        qWarning().noquote() << "veskToVLOXml: removed characters XML cannot carry from" << name;
    writer.writeAttribute(name, value);
}

// Catalogue codes that become attribute names; the file uses no namespaces.
bool isAttributeName(const QString& name)
{
    // "BP90" passes; a leading digit, a blank or a "+" does not.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9._-]*$"));
    return re.match(name).hasMatch();
}

QString dataText(const QVariantMap& data, const QString& key)
{
    return data.value(key).toString();
}

// Reads the JSON value itself, so only a real true counts. The text "true" or the number 1 gives
// false here, although a QVariant would convert either to true.
bool dataFlag(const QJsonObject& data, const QString& key)
{
    return data.value(key).toBool(false);
}

}

UploadToVLO::UploadToVLO(QObject* parent) : UploadTo3rdParty(parent) {}

UploadToVLO::~UploadToVLO() = default;

// The provider is shared by the whole process, so a new one applies to every later export,
// whichever exporter runs it. An empty provider brings back Qt's own product name.
void UploadToVLO::setOsNameProvider(OsNameProvider provider)
{
    osNameProvider() = std::move(provider);
}

QString UploadToVLO::send(const QString& orderFile, SupplierItem* supplierRecord,
                          const QString& accountID)
{
    // The empty name makes the longer overload build one from the account ID and the time.
    return send(orderFile, supplierRecord, accountID, QString());
}

QString UploadToVLO::send(const QString& orderFile, SupplierItem* supplierRecord,
                          const QString& accountID, const QString& givenName)
{
    supplier = supplierRecord;
    // Must run before uploadData, which sends the file that the export has named in xmlFile.
    const QString result = veskToVLOXml(orderFile);
    if (!result.isEmpty())
        return result;
    // Account "A7" at 5000 ms since the epoch gives "A7_5000", and with the default folder the
    // remote path becomes "/Orders/Shutter_A7_5000.xml".
    const QString uploadName = !givenName.isEmpty()
        ? givenName
        : QStringLiteral("%1_%2").arg(accountID,
                                      QString::number(QDateTime::currentMSecsSinceEpoch()));
    const QString folder =
        Utils::settings->value(QStringLiteral("ftpFolder"), QStringLiteral("Orders")).toString();
    // Both come from outside; a separator or ".." would put the file elsewhere on the server.
    for (const QString& part : {folder, uploadName}) {
        if (!Utils::isPlainName(part)) {
            qCritical() << "UploadTo3rdParty: invalid remote path part" << part;
            return kInvalidRemotePath;
        }
    }
    const QString text = uploadData(QStringLiteral("/%1/Shutter_%2.xml").arg(folder, uploadName));
    // The name is stored only after a success, so a failed attempt leaves the last recorded upload
    // name in place.
    if (text.isEmpty()) {
        Utils::settings->setValue(QStringLiteral("vloUpload"), uploadName);
        Utils::settings->sync();
    }
    return text;
}

// Returns an empty text on success, else the failure text. Loading, the ID check and opening the
// file come first; then the order's attributes are written, and last the items, because the first
// Item closes the start tag of Order.
QString UploadToVLO::veskToVLOXml(const QString& orderFile)
{
    if (!JsonDocFromFile(orderFile, orderJson)) {
        qDebug() << "orderToXml The input file is not valid json";
        return kOrderFileError + orderFile;
    }
    const QString manOrderID = jsonValue(orderJson, QStringLiteral("manOrderID"));
    const QString orderID = jsonValue(orderJson, QStringLiteral("orderID"));
    // The ID comes from the file's content and becomes a file name.
    if (!orderID.isEmpty() && !Utils::isValidOrderID(orderID)) {
        qCritical() << "veskToVLOXml: invalid order ID" << orderID << "in" << orderFile;
        return kInvalidOrderID + orderFile;
    }

    // The name depends on the order ID alone, so exporting the same order again replaces its
    // earlier file. An order without an ID passes the check above and is written to "Shutter.xml".
    xmlFile = QStringLiteral("%1/tmp/Shutter%2.xml").arg(Utils::appDataFolder, orderID);
    // Every return before commit() discards the temporary file and keeps an earlier export.
    QSaveFile file(xmlFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qDebug() << xmlFile << file.errorString();
        return kOpenFailed;
    }
    QXmlStreamWriter writer(&file);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("Order"));

    const QJsonValue propsValue = orderJson.value(QLatin1String("props"));
    // An absent key reads as undefined and an explicit null as null; either one stops the export.
    // A value of another type becomes an empty object below, and the export goes on with defaults.
    if (propsValue.isUndefined() || propsValue.isNull()) {
        qCritical() << "veskToVLOXml: missing properties";
        return kMissingData;
    }
    const QVariantMap props = propsValue.toObject().toVariantMap();

    const QString accountName = props.value(QStringLiteral("AccountName")).toString();
    QString accountCode;
    if (!accountName.isEmpty()) {
        writeAttr(writer, QStringLiteral("AccountName"), accountName);
    } else {
        appSettings* store = Utils::iniSettings;
        store->beginGroup(QStringLiteral("buslist"));
        const QStringList keys = store->childKeys();
        // The group is closed before the lookups below, because those spell out the whole key,
        // group included.
        store->endGroup();
        if (keys.isEmpty()) {
            qCritical() << "veskToVLOXml: missing businessIDs";
            return kMissingAccount;
        }
        // An order that names no account takes the first one listed. Its key serves both as the
        // account code and for finding the name.
        accountCode = keys.first();
        // The company name, as an order's own AccountName holds it; buslist holds delivery
        // names, which read as "" when there are several.
        QString fallbackName = store->value(QStringLiteral("busNames/") + accountCode).toString();
        if (fallbackName.isEmpty())
            fallbackName = store->value(QStringLiteral("buslist/") + accountCode).toString();
        writeAttr(writer, QStringLiteral("AccountName"), fallbackName);
    }
    // Already set if the fallback account was used. Otherwise the order carries a name, and the
    // code is looked up from it.
    if (accountCode.isEmpty())
        accountCode = BusinessManager::accountIDforName(accountName);
    writeAttr(writer, QStringLiteral("AccountCode"), accountCode);
    writeAttr(writer, QStringLiteral("CustOrderRef"), manOrderID);
    writeAttr(writer, QStringLiteral("CustOrderID"), orderID);

    // Tries the order's date, then "apmnt", then the current time. An absent key gives an empty
    // text, which parses to an invalid date and so leads on to the next source.
    QDateTime orderDate =
        QDateTime::fromString(jsonValue(orderJson, QStringLiteral("date")), Qt::ISODateWithMs);
    if (!orderDate.isValid())
        orderDate =
            QDateTime::fromString(jsonValue(orderJson, QStringLiteral("apmnt")), Qt::ISODateWithMs);
    if (!orderDate.isValid())
        orderDate = Utils::now();
    // The C locale keeps the result the same on every machine. The day is padded and the month is
    // not, so the fifth of March starts with "05/3/".
    writeAttr(writer, QStringLiteral("OrderDate"),
              QLocale::c().toString(orderDate, QStringLiteral("dd/M/yyyy")));

    writeStream(writer, QStringLiteral("Notes"), jsonValue(orderJson, QStringLiteral("jobNotes")));
    const OsNameProvider& os = osNameProvider();
    writeStream(writer, QStringLiteral("Os"), os ? os() : QSysInfo::prettyProductName());
    writeAttr(writer, QStringLiteral("VeskVLOVersion"), AppVersion::text());

    // There are three outcomes. Anything but exactly "Deliver", an absent key included, is a
    // collection; a one-off address is written out in full; otherwise a location of the account is
    // given by name and ID.
    if (props.value(QStringLiteral("list1sel_s")).toString() != QLatin1String("Deliver")) {
        writeAttr(writer, QStringLiteral("DeliveryLocationName"), QStringLiteral("Collect"));
    } else if (props.value(QStringLiteral("da_used")).toBool()) {
        writeAttr(writer, QStringLiteral("ISPRIMARY"), QStringLiteral("false"));
        dropAddressToXml(writer, props);
    } else {
        QString name = BusinessManager::getOriginalLocationName(
            accountCode, props.value(QStringLiteral("delAddr")).toString());
        // The lookup needs the location name found just before, not the address text as the order
        // stores it.
        const QString locationID = BusinessManager::locationIDForLocationName(accountCode, name);
        // An account without locations answers with a failure text, never a location ID.
        if (locationID == QLatin1String(BusinessManager::accountCodeMissingText)) {
            qCritical() << "veskToVLOXml: missing delivery location";
            // When no code was found, the account name is the only thing left to tell the reader
            // which account is meant.
            return kMissingLocation + (accountCode.isEmpty() ? accountName : accountCode);
        }
        writeAttr(writer, QStringLiteral("DeliveryLocationName"), name);
        writeAttr(writer, QStringLiteral("DeliveryLocationID"), locationID);
    }

    const QJsonValue itemsValue = orderJson.value(QLatin1String("items"));
    // Without an items array the export still succeeds, with an Order element that has attributes
    // but no children.
    if (itemsValue.isArray()) {
        const QJsonArray items = itemsValue.toArray();
        // Numbers follow the position in the order, and an excluded item uses up its number: with
        // the second of three excluded, the file holds items 1 and 3. The room counters move only
        // for items that are written.
        for (int n = 1; n <= items.size(); ++n) {
            const QJsonObject item = items.at(n - 1).toObject();
            if (item.value(QLatin1String("excl")).toBool(false))
                continue;
            itemToXml(writer, item, n);
        }
    }

    writer.writeEndElement();
    writer.writeEndDocument();
    // The writer remembers an error from any earlier write, so this one test before the commit
    // stands for the whole document.
    if (writer.hasError()) {
        qCritical() << "veskToVLOXml: XML write error";
        return kWriteFailed;
    }
    // Only the commit puts the new content under xmlFile, where the upload looks for it.
    if (!file.commit()) {
        qCritical() << "commit failed" << file.errorString();
        return kWriteFailed;
    }
    return QString();
}

void UploadToVLO::dropAddressToXml(QXmlStreamWriter& writer, const QVariantMap& props)
{
    struct Row
    {
        const char* attribute;
        const char* property;
        const char* absent; // written also when empty, with this value when absent
    };
    static const Row rows[] = {
        {"DeliveryName", "da_name", nullptr},
        {"City", "da_city", nullptr},
        {"StreetNumber", "da_streetnum", nullptr},
        {"Street", "da_street", nullptr},
        {"BuildingCompliment", "da_buildcomp", nullptr},
        {"State", "da_state", "England"},
        {"PostCode", "da_postcode", nullptr},
        {"MobilePhone", "da_phone", nullptr},
        {"CountryRegionId", "da_country", "GBR"},
    };
    for (const Row& row : rows) {
        const QString property = QLatin1String(row.property);
        const QString attribute = QLatin1String(row.attribute);
        if (row.absent) {
            // An absent key and an empty value differ here: without da_state the file says
            // "England", while an empty da_state writes an empty State. Rows without a default are
            // left out in both cases.
            const QString value = props.contains(property) ? props.value(property).toString()
                                                           : QLatin1String(row.absent);
            writeAttr(writer, attribute, value);
        } else {
            writeStream(writer, props, property, attribute);
        }
    }
}

// Indexes the item's options by group. In each entry, position 0 is the code, 1 the description
// and 2 the quantity, which is there only if the option has "mult". optMapValue relies on these
// positions and on the entry's length.
UploadToVLO::OptionMap UploadToVLO::_optionMap(const QJsonObject& item)
{
    OptionMap map;
    const QJsonArray options = item.value(QLatin1String("options")).toArray();
    for (const QJsonValue& v : options) {
        // Without this test a stray value would turn into an empty object and be stored under an
        // empty group name.
        if (!v.isObject())
            continue;
        const QJsonObject group = v.toObject();
        QStringList entry{jsonValue(group, QStringLiteral("code")),
                          jsonValue(group, QStringLiteral("description"))};
        // A "mult" that is present but no whole number is stored as "0". Only an absent one leads
        // to the quantity "1" in optMapValue.
        if (group.contains(QLatin1String("mult")))
            entry.append(jsonIntValue(group, QStringLiteral("mult")));
        map.insert(jsonValue(group, QStringLiteral("group")), entry);
    }
    return map;
}

// Gives the group's code, or its description if the code is empty, without one leading "+": "+WHT"
// gives "WHT", and an empty code with "White" gives "White". For a group the item lacks, the
// result is empty and *quantity is not touched, so a caller's fresh string stays empty.
QString UploadToVLO::optMapValue(const OptionMap& map, const QString& group, QString* quantity)
{
    const auto it = map.constFind(group);
    if (it == map.constEnd())
        return QString();
    const QStringList& entry = it.value();
    QString value;
    if (entry.size() > 1) {
        value = entry.at(0).isEmpty() ? entry.at(1) : entry.at(0);
        if (value.startsWith(QLatin1Char('+')))
            value.remove(0, 1);
    }
    if (quantity)
        *quantity = entry.size() < 3 ? QStringLiteral("1") : entry.at(2);
    return value;
}

// The key comes before the attribute here, while the overload below starts with the attribute.
// Both are strings, so the compiler will not notice if they are swapped.
void UploadToVLO::writeStream(QXmlStreamWriter& writer, const QVariantMap& map, const QString& key,
                              const QString& attribute)
{
    writeStream(writer, attribute, map.value(key).toString());
}

// Leaves the attribute out when the value is empty, whereas writeAttr writes it empty. Choosing
// between the two decides whether the supplier's file lacks the attribute or shows it blank.
void UploadToVLO::writeStream(QXmlStreamWriter& writer, const QString& attribute,
                              const QString& value)
{
    if (!value.isEmpty())
        writeAttr(writer, attribute, value);
}

// Writes one Item element. The attributes common to both product lines come first, then one of two
// separate sets, chosen by the product. The result is true on every path, and the export does not
// look at it.
bool UploadToVLO::itemToXml(QXmlStreamWriter& writer, const QJsonObject& item, int itemNumber)
{
    const bool secondLine = Utils::isSecondLine(jsonValue(item, QStringLiteral("product")));

    writer.writeStartElement(QStringLiteral("Item"));
    const QString room = jsonValue(item, QStringLiteral("room"));
    int roomNumber = 1;
    if (!room.isEmpty()) {
        // A room not seen before counts as 0, so two items in "Lounge" become "Lounge #1" and
        // "Lounge #2". The counts live in a member because they must carry over from item to item.
        // An item without a room is not counted and gets " #1".
        roomNumber = roomCounts.value(room) + 1;
        roomCounts.insert(room, roomNumber);
    }
    writeAttr(writer, QStringLiteral("ShutterWindowLocation"),
              room + QStringLiteral(" #%1").arg(roomNumber));
    writeStream(writer, QStringLiteral("ShutterInstruction"),
                jsonValue(item, QStringLiteral("notes")));
    writeAttr(writer, QStringLiteral("ItemNumber"), QString::number(itemNumber));
    if (item.contains(QLatin1String("mult")))
        writeAttr(writer, QStringLiteral("Quantity"), jsonIntValue(item, QStringLiteral("mult")));
    // Kept in variables because the scribe strips further down use them again as lengths. An
    // absent size gives an empty attribute; one that is no whole number gives "0".
    const QString width = jsonIntValue(item, QStringLiteral("width"));
    const QString drop = jsonIntValue(item, QStringLiteral("drop"));
    writeAttr(writer, QStringLiteral("Width"), width);
    writeAttr(writer, QStringLiteral("Drop"), drop);

    const QJsonObject dataObject = item.value(QLatin1String("data")).toObject();
    // The same data is kept in two forms: the variant map turns a number such as 450 into the text
    // "450", while the JSON object keeps flags strict for dataFlag.
    const QVariantMap data = dataObject.toVariantMap();
    const OptionMap options = _optionMap(item);
    const auto option = [&options](const char* group, QString* quantity = nullptr) {
        return optMapValue(options, QLatin1String(group), quantity);
    };

    if (!secondLine) {
        // Read from the order, not the item, so the items of this branch share one value
        // throughout the file.
        const bool stilesOnly = orderJson.value(QLatin1String("props"))
                                    .toObject()
                                    .value(QLatin1String("stilesOnly"))
                                    .toBool(false);
        writeAttr(writer, QStringLiteral("VarloShutterOption"),
                  stilesOnly ? QStringLiteral("VarloShuttersStilesOnly")
                             : QStringLiteral("VarloShutterComplete"));
        // The letter counts and searches below look for capitals, so "ltr" has to become "LTR"
        // before its T is found.
        const QString panelConfig = dataText(data, QStringLiteral("PanelConfig")).toUpper();
        writeStream(writer, QStringLiteral("PanelConfiguration"), panelConfig);
        writeAttr(writer, QStringLiteral("ShutterType"), QStringLiteral("Varlo"));
        writeAttr(writer, QStringLiteral("ShutterColour"), option("Colour"));
        writeAttr(writer, QStringLiteral("LouvreSize"), option("Louvre Size"));
        const QString style = option("Shutter Style");
        writeAttr(writer, QStringLiteral("ShutterStyle"), style);
        // The style tests build on each other: "RAILX2" also contains "RAIL", so such a style can
        // get both positions, while one with plain "RAIL" gets only the first.
        if (style.contains(QLatin1String("RAIL")))
            writeStream(writer, data, QStringLiteral("DividerRail1"),
                        QStringLiteral("DivRailPosFirst"));
        if (style.contains(QLatin1String("RAILX2")))
            writeStream(writer, data, QStringLiteral("DividerRail2"),
                        QStringLiteral("DivRailPosSecond"));
        // Separate from the rail tests, so one style can carry both a rail and a transom.
        // "TRANSOM" may stand anywhere in the code, but "TIERONTIER" must be the whole code.
        if (style.contains(QLatin1String("TRANSOM")))
            writeStream(writer, data, QStringLiteral("TransomHeight"),
                        QStringLiteral("TransomHeight"));
        else if (style == QLatin1String("TIERONTIER"))
            writeStream(writer, data, QStringLiteral("SplitHeight"), QStringLiteral("SplitHeight"));

        // The stored code as it is, no "+" removed and no description: an item without the
        // group writes it empty.
        const QString frameStyle = options.value(QStringLiteral("Frame Style")).value(0);
        // This stored text also decides below whether a buildout is written and whether the bay
        // post attributes apply.
        writeAttr(writer, QStringLiteral("FrameStyle"), frameStyle);
        writeAttr(writer, QStringLiteral("FrameApplication"), option("Frame Application"));

        static const char* const tPosts[] = {"TPostPositionFirst", "TPostPositionSecond",
                                             "TPostPositionThird", "TPostPosition4",
                                             "TPostPosition5"};
        // One position for each T, capped at five because tPosts has five names and a higher index
        // would run past it. "LTRTL" has two, so TPost1 and TPost2 go to TPostPositionFirst and
        // TPostPositionSecond.
        const int tCount = std::min<int>(panelConfig.count(QLatin1Char('T')), 5);
        for (int i = 0; i < tCount; ++i)
            writeStream(writer, data, QStringLiteral("TPost%1").arg(i + 1),
                        QLatin1String(tPosts[i]));
        // Counted the same way for C, but here the attribute name is built from the number: "LCR"
        // reads CPanel1 and writes CPanelWidth1.
        const int cCount = std::min<int>(panelConfig.count(QLatin1Char('C')), 5);
        for (int i = 0; i < cCount; ++i)
            writeStream(writer, data, QStringLiteral("CPanel%1").arg(i + 1),
                        QStringLiteral("CPanelWidth%1").arg(i + 1));

        writeAttr(writer, QStringLiteral("TiltBar"), option("Tilt Bar"));
        writeStream(writer, data, QStringLiteral("TiltBarSplit1"), QStringLiteral("TiltBarSplit1"));
        writeStream(writer, data, QStringLiteral("TiltBarSplit2"), QStringLiteral("TiltBarSplit2"));
        writeAttr(writer, QStringLiteral("RailSize"), option("Rail Size"));
        // Applies where an L is followed by an R, directly or across a single C. "LTR" does not
        // match, so it gets no Astragal.
        if (panelConfig.contains(QLatin1String("LR")) || panelConfig.contains(QLatin1String("LCR")))
            writeAttr(writer, QStringLiteral("Astragal"), option("Astragal"));

        // An item without a frame style also passes this test, so its Buildout is written.
        if (!frameStyle.contains(QLatin1String("classic"), Qt::CaseInsensitive)) {
            const QString buildout = option("Build Out");
            writeAttr(writer, QStringLiteral("Buildout"), buildout);
            if (buildout == QLatin1String("Custom")) {
                static const QRegularExpression sides(QStringLiteral("[LRTB]:"));
                // "L:10 R:20 T:5 B:6" splits into "", "10 ", "20 ", "5 " and "6". The first part
                // is what stands before the first marker, so the sides start at index 1 and four
                // sides need five parts. With fewer, no side is written.
                const QStringList parts =
                    dataText(data, QStringLiteral("CustomBuildout")).split(sides);
                // By position, not by the letter in front of each part.
                if (parts.size() >= 5) {
                    writeStream(writer, QStringLiteral("BuildoutLeft"), parts.at(1).simplified());
                    writeStream(writer, QStringLiteral("BuildoutRight"), parts.at(2).simplified());
                    writeStream(writer, QStringLiteral("BuildoutTop"), parts.at(3).simplified());
                    writeStream(writer, QStringLiteral("BuildoutBottom"), parts.at(4).simplified());
                }
            }
        }

        writeAttr(writer, QStringLiteral("ClosingSystem"), option("Catch"));
        // An absent flag counts as false, so PreAssembled is the default.
        writeAttr(writer, QStringLiteral("DeliveryType"),
                  dataFlag(dataObject, QStringLiteral("Flatpack"))
                      ? QStringLiteral("FlatPack")
                      : QStringLiteral("PreAssembled"));

        struct Strip
        {
            const char* flag;
            const char* attribute;
            // True for the left and right strips, whose length is the item's drop; top and bottom
            // strips take the width.
            bool byDrop;
        };
        static const Strip rigid[] = {{"RigidScribeL", "RigidScribeStripLeft", true},
                                      {"RigidScribeR", "RigidScribeStripRight", true},
                                      {"RigidScribeT", "RigidScribeStripTop", false},
                                      {"RigidScribeB", "RigidScribeStripBottom", false}};
        static const Strip flexible[] = {{"ScribeL", "ScribeStripLeft", true},
                                         {"ScribeR", "ScribeStripRight", true},
                                         {"ScribeT", "ScribeStripTop", false},
                                         {"ScribeB", "ScribeStripBottom", false}};
        // Taking the table by reference to an array of four keeps its size for the loop, and a
        // table of another length would not compile. With a drop of 1200, a set ScribeL writes
        // ScribeStripLeft as "1200".
        const auto writeStrips = [&](const Strip(&strips)[4]) {
            for (const Strip& s : strips) {
                if (dataFlag(dataObject, QLatin1String(s.flag)))
                    writeAttr(writer, QLatin1String(s.attribute), s.byDrop ? drop : width);
            }
        };
        // The rigid strips go with every frame style in this branch, the flexible ones only with a
        // "multi" frame.
        writeStrips(rigid);

        if (frameStyle.contains(QLatin1String("multi"), Qt::CaseInsensitive)) {
            for (const char* group : {"Bay Posts 90deg", "Bay Posts 135deg", "FlexiBayJoint"}) {
                QString quantity;
                // The code itself becomes the attribute name and the quantity its value: "+BP90"
                // with a "mult" of 2 writes BP90 as "2". The dropped "+" matters, since it could
                // not stand in a name.
                const QString code = option(group, &quantity);
                if (code.isEmpty())
                    continue;
                // An unusable name would break the XML, so this post is left out with a warning
                // and the rest of the order still goes through.
                if (!isAttributeName(code)) {
                    qWarning().noquote()
                        << QStringLiteral("itemToXml: item %1 \"%2\": not an attribute name: %3")
                               .arg(QString::number(itemNumber), QLatin1String(group), code);
                    continue;
                }
                writeAttr(writer, code, quantity);
            }
            // Whatever code was chosen, the file records only that there are rear covers.
            if (!option("RearCovers").isEmpty())
                writeAttr(writer, QStringLiteral("RearCoverStrip"), QStringLiteral("True"));
            writeStrips(flexible);
        }
    } else {
        writeAttr(writer, QStringLiteral("VarloShutterOption"),
                  QStringLiteral("VarloShutterSnugra"));
        // In this branch the configuration is a chosen option rather than a data text, and its
        // case is kept.
        writeStream(writer, QStringLiteral("PanelConfiguration"), option("Panel Configuration"));
        writeAttr(writer, QStringLiteral("WindowDepth"), option("Glass Depth"));
        const QString handleType = option("Handle Type");
        // An empty type, or one beginning with "no" in any case, such as "None", ends the item
        // without handle attributes. A type that begins with neither "Window" nor "Door" still
        // gets its position, but nothing more.
        if (!handleType.isEmpty()
            && !handleType.startsWith(QLatin1String("no"), Qt::CaseInsensitive)) {
            writeAttr(writer, QStringLiteral("HandlePosition"), option("Handle Location"));
            if (handleType.startsWith(QLatin1String("Window"))) {
                QString quantity;
                // The quantity belongs to the colour option, not to the handle type, so this
                // lookup must come before the next line uses it. If the item has no such colour,
                // both attributes are written empty.
                writeAttr(writer, QStringLiteral("HandleColourWindow"),
                          option("Handle Colour", &quantity));
                writeAttr(writer, QStringLiteral("HandleQuantityWindow"), quantity);
                const QString rebate = dataText(data, QStringLiteral("Handle_Rebate_Position"));
                // "Centre" is reported through an attribute of its own; other texts, an empty one
                // included, go to HandleRebatePosition.
                if (rebate == QLatin1String("Centre"))
                    writeAttr(writer, QStringLiteral("WindowHandleCentred"),
                              QStringLiteral("true"));
                else
                    writeAttr(writer, QStringLiteral("HandleRebatePosition"), rebate);
                QString packerQuantity;
                const QString packer = option("Handle Packer", &packerQuantity);
                // Follows the same "no" rule as the handle type, and the quantity is written only
                // together with a packer.
                if (!packer.isEmpty()
                    && !packer.startsWith(QLatin1String("no"), Qt::CaseInsensitive)) {
                    writeAttr(writer, QStringLiteral("HandlePacker"), packer);
                    writeAttr(writer, QStringLiteral("HandlePackerQuantity"), packerQuantity);
                }
            } else if (handleType.startsWith(QLatin1String("Door"))) {
                QString quantity;
                // Doors have a colour group of their own, and the quantity is taken from that one.
                writeAttr(writer, QStringLiteral("HandleColourDoor"),
                          option("Door Handle Colour", &quantity));
                writeAttr(writer, QStringLiteral("HandleQuantityDoor"), quantity);
                // Written even when empty, unlike the optional measurements of the other branch.
                writeAttr(writer, QStringLiteral("HRailPosition"),
                          dataText(data, QStringLiteral("HRailPosition")));
            }
        }
    }

    // Closes Item, so the writer is back inside Order and the next item becomes its sibling.
    writer.writeEndElement();
    return true;
}
