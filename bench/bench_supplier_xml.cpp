// Times the supplier XML export against reading the same order and writing as many attributes
// through a bare XML writer, its growth with the items, and the cost of a large location group.
// Smoke run by default (a hundredth of the sizes, no target check); VLO_BENCH_FULL=1 runs the
// full sizes and fails when over target. The broken run exports into a folder it cannot write.
#include "bench/benchsupport.h"
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "output/uploadtovlo.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cstdio>
#include <memory>

namespace {

// The export names its output after this ID, and each order here uses it. So each export
// overwrites the same Shutter file, and a result must be checked before the next export runs.
const QString kOrderID = QStringLiteral("240305-1AB-9");

// Every group the export reads, and a few it does not, so each item has 25.
QJsonArray options()
{
    const char* groups[] = {"Colour",
                            "Louvre Size",
                            "Shutter Style",
                            "Frame Style",
                            "Frame Application",
                            "Tilt Bar",
                            "Rail Size",
                            "Astragal",
                            "Build Out",
                            "Catch",
                            "Bay Posts 90deg",
                            "Bay Posts 135deg",
                            "FlexiBayJoint",
                            "RearCovers",
                            "Panel Configuration",
                            "Glass Depth",
                            "Handle Type",
                            "Handle Location",
                            "Handle Colour",
                            "Door Handle Colour",
                            "Handle Packer",
                            "Extra A",
                            "Extra B",
                            "Extra C",
                            "Extra D"};
    QJsonArray list;
    int i = 0;
    for (const char* g : groups) {
        // i is advanced here, before the description uses it, so the first group gets code C0 but
        // "Choice 1".
        QString code = QStringLiteral("C%1").arg(i++);
        // These three groups get fixed codes instead of numbered ones. Their numbers are still
        // used up: Build Out would have been C8, and Catch after it stays C9.
        if (qstrcmp(g, "Shutter Style") == 0)
            code = QStringLiteral("RAILX2TRANSOM");
        else if (qstrcmp(g, "Frame Style") == 0)
            code = QStringLiteral("MultiBay");
        else if (qstrcmp(g, "Build Out") == 0)
            code = QStringLiteral("Custom");
        list.append(QJsonObject{{"group", g},
                                {"code", code},
                                {"description", QStringLiteral("Choice %1").arg(i)},
                                {"mult", 2}});
    }
    return list;
}

// The measurements and flags of one item, 29 keys in all. Measurements are strings, even the
// numeric ones, while the flags are real booleans.
QJsonObject data()
{
    QJsonObject d{{"PanelConfig", "LTCTLR"},
                  {"DividerRail1", "700"},
                  {"DividerRail2", "900"},
                  {"TransomHeight", "1000"},
                  {"SplitHeight", "800"},
                  {"TiltBarSplit1", "40"},
                  {"TiltBarSplit2", "60"},
                  {"CustomBuildout", "L:10 R:20 T:30 B:40"},
                  {"Handle_Rebate_Position", "Left"},
                  {"HRailPosition", "900"}};
    // Gives TPost1 to TPost5 the values 100 to 500 and CPanel1 to CPanel5 the values 50 to 250.
    for (int i = 1; i <= 5; ++i) {
        d.insert(QStringLiteral("TPost%1").arg(i), QString::number(100 * i));
        d.insert(QStringLiteral("CPanel%1").arg(i), QString::number(50 * i));
    }
    for (const char* flag : {"Flatpack", "RigidScribeL", "RigidScribeR", "RigidScribeT",
                             "RigidScribeB", "ScribeL", "ScribeR", "ScribeT", "ScribeB"})
        d.insert(QLatin1String(flag), true);
    return d;
}

// Writes an order of `items` items, alike except for the room, and returns its path. AccountName
// matches the name main() stores under busNames/C111111, and delAddr is meant to name an entry in
// the C111111 group, which holds the location codes.
QString writeOrder(qint64 items, const QString& delAddr)
{
    QJsonArray list;
    // Built once and shared by the items in memory; the file still carries a full copy for each
    // item, so its size grows with `items`.
    const QJsonArray opts = options();
    const QJsonObject itemData = data();
    for (qint64 i = 0; i < items; ++i) {
        list.append(QJsonObject{{"product", "Varlo Shutters"},
                                {"room", QStringLiteral("Room %1").arg(i % 12)},
                                {"notes", "Left of door"},
                                {"mult", 2},
                                {"width", 1200},
                                {"drop", 1500},
                                {"data", itemData},
                                {"options", opts}});
    }
    const QJsonObject order{{"orderID", kOrderID},
                            {"manOrderID", "Ref 7"},
                            {"date", "2024-03-05T14:07:09.123Z"},
                            {"jobNotes", "Side gate"},
                            {"props",
                             QJsonObject{{"AccountName", "Alpha Ltd"},
                                         {"list1sel_s", "Deliver"},
                                         {"delAddr", delAddr}}},
                            {"items", list}};
    // The name holds the item count and the length of delAddr, which is enough to keep the orders
    // here apart: in a smoke run order-5-5, order-10-5 and order-5-14. Two addresses of equal
    // length with the same count would overwrite each other.
    const QString path =
        Utils::appDataFolder + QStringLiteral("/bench/order-%1-%2").arg(items).arg(delAddr.size());
    TestSupport::writeFile(path, QJsonDocument(order).toJson(QJsonDocument::Compact));
    return path;
}

// Items written and attributes per item of an exported file.
QPair<int, int> countItems(const QString& path)
{
    QXmlStreamReader reader(TestSupport::readFile(path));
    int items = 0;
    int attributes = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement
            && reader.name() == QLatin1String("Item")) {
            ++items;
            // Overwritten at each item, so the value returned is that of the last one.
            attributes = reader.attributes().size();
        }
    }
    // A file that does not parse to its end gives -1, which can never equal an expected count,
    // even if some items were read before the error.
    return {reader.hasError() ? -1 : items, attributes};
}

// The export of one order file, and a check of its result when `items` is not negative.
struct Export
{
    QString orderFile;
    qint64 items = 0;
    // What the last run returned: empty on success, otherwise the text that check() prints.
    QString result;

    // Uses a new exporter each time, so nothing held in the object carries over between runs, and
    // its construction is part of the measured time.
    void operator()()
    {
        UploadToVLO exporter;
        result = exporter.veskToVLOXml(orderFile);
    }

    // Reads the output file that all exports share, so call it before another Export runs;
    // otherwise it counts the other order's items.
    void check() const
    {
        Bench::check(result.isEmpty(), qPrintable("export failed: " + result));
        const auto counted = countItems(Utils::appDataFolder + QStringLiteral("/tmp/Shutter")
                                        + kOrderID + QStringLiteral(".xml"));
        Bench::check(
            counted.first == items,
            qPrintable(QStringLiteral("%1 items written of %2").arg(counted.first).arg(items)));
    }
};

// Checks once, after the timing, so reading the file back is not measured and only the last run's
// output is verified.
qint64 timeExport(const QString& orderFile, qint64 items, int runs)
{
    Export work{orderFile, items, {}};
    const qint64 t = Bench::best(runs, [&] { work(); });
    work.check();
    return t;
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestSupport::initApplicationFolders();
    appSettings* ini = Utils::iniSettings;
    // Ties the account name in the orders to C111111, whose group then maps the delivery address
    // "Depot" to the code L002.
    ini->setValue(QStringLiteral("busNames/C111111"), QStringLiteral("Alpha Ltd"));
    ini->setValue(QStringLiteral("C111111/Depot"), QStringLiteral("L002"));
    ini->sync();

    const int runs = Bench::rounds();
    // Declared outside the if so that the folder stays locked until main() ends. Inside it, the
    // lock would be gone before the first export.
    std::unique_ptr<TestSupport::UnwritableFolder> locked;
    QDir().mkpath(Utils::appDataFolder + QStringLiteral("/tmp"));
    if (Bench::broken())
        locked = std::make_unique<TestSupport::UnwritableFolder>(Utils::appDataFolder
                                                                 + QStringLiteral("/tmp"));
    const qint64 items = Bench::scaled(500);
    const QString orderFile = writeOrder(items, QStringLiteral("Depot"));
    // An untimed export first: it proves that the order can be exported and supplies the attribute
    // count that the floor has to match.
    Export first{orderFile, items, {}};
    first();
    first.check();
    const int attributes = countItems(Utils::appDataFolder + QStringLiteral("/tmp/Shutter")
                                      + kOrderID + QStringLiteral(".xml"))
                               .second;
    std::printf("order of %lld items x 25 groups, %d attributes an item\n", qlonglong(items),
                attributes);

    const QString floorFile = Utils::appDataFolder + QStringLiteral("/tmp/floor.xml");
    bool floorOk = false;
    Export exported{orderFile, items, {}};
    // The floor parses the whole order but uses none of it, then writes as many Item elements,
    // each with as many attributes, as the export did.
    auto floorWork = [&] {
        QFile in(orderFile);
        in.open(QIODevice::ReadOnly);
        const QJsonDocument doc = QJsonDocument::fromJson(in.readAll());
        QSaveFile out(floorFile);
        out.open(QIODevice::WriteOnly | QIODevice::Text);
        QXmlStreamWriter writer(&out);
        writer.setAutoFormatting(true);
        writer.writeStartDocument();
        writer.writeStartElement(QStringLiteral("Order"));
        for (qint64 i = 0; i < items; ++i) {
            writer.writeStartElement(QStringLiteral("Item"));
            // Name and value are fixed because only the amount of writing matters; this file is
            // never read back.
            for (int a = 0; a < attributes; ++a)
                writer.writeAttribute(QStringLiteral("Attribute"), QStringLiteral("Value"));
            writer.writeEndElement();
        }
        writer.writeEndElement();
        writer.writeEndDocument();
        // commit() is reached only if the order parsed and the writer had no error; without it
        // QSaveFile leaves no floor.xml from this run. Each round overwrites the flag, so the
        // check below sees the last one.
        floorOk = !doc.isNull() && !writer.hasError() && out.commit();
    };
    const Bench::Pair timed = Bench::bestPair(
        runs, [&] { exported(); }, floorWork);
    // Still valid after the interleaved rounds, because the floor writes floor.xml and leaves the
    // export's file alone.
    exported.check();
    Bench::check(floorOk, "floor write failed");
    const qint64 exportTime = timed.measured;
    Bench::reportRatio("export against read + bare writer", exportTime, timed.floor, 2.5);

    // Interleaved with the export of the order half its size, each checked after its run, in
    // six times the rounds: the ratio is the scaling itself, and a swing of a few percent in
    // either best decides it.
    const qint64 doubled = Bench::scaled(1000);
    Export twice{writeOrder(doubled, QStringLiteral("Depot")), doubled, {}};
    // Both sides write the same Shutter file with different item counts, so each check has to
    // follow its own run directly.
    const Bench::Pair scaling =
        Bench::interleaved(6 * runs, {{}, [&] { twice(); }, [&] { twice.check(); }},
                           {{}, [&] { exported(); }, [&] { exported.check(); }});
    // The "floor" here is the export of the smaller order. Purely linear growth gives 2.0, so 2.2
    // leaves a tenth for noise: if the smaller order takes 100, the larger may take 220.
    Bench::reportRatio("export of twice the items", scaling.measured, scaling.floor, 2.2);

    // Looking up the last of many locations against an empty group.
    const qint64 locations = Bench::scaled(5000);
    // Empties the account's group, Depot included. The account name stays, since it is kept under
    // busNames.
    ini->remove(QStringLiteral("C111111"));
    // Padding to five digits makes the names sort in numeric order, so this one is last either
    // way: "Location 00049" of 50 in a smoke run, "Location 04999" of 5000 in the full one.
    const QString lastName =
        QStringLiteral("Location %1").arg(locations - 1, 5, 10, QLatin1Char('0'));
    const QString lookupOrder = writeOrder(items, lastName);
    // The same order file is timed before and after the group is filled, so the difference comes
    // from the settings and not from the order.
    const qint64 emptyGroup = timeExport(lookupOrder, items, runs);
    // The names must be formatted exactly like lastName, or the lookup finds nothing. The codes
    // are not padded: Location 00049 has L49.
    for (qint64 i = 0; i < locations; ++i)
        ini->setValue(QStringLiteral("C111111/Location %1").arg(i, 5, 10, QLatin1Char('0')),
                      QStringLiteral("L%1").arg(i));
    const qint64 fullGroup = timeExport(lookupOrder, items, runs);
    QXmlStreamReader reader(TestSupport::readFile(
        Utils::appDataFolder + QStringLiteral("/tmp/Shutter") + kOrderID + QStringLiteral(".xml")));
    // Stops at the root element, whose attributes are read next. If there is no root there are no
    // attributes, and the check fails.
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) {}
    Bench::check(reader.attributes().value(QLatin1String("DeliveryLocationID"))
                     == QStringLiteral("L%1").arg(locations - 1),
                 "the last location was not found");
    // Noise can make the run with the full group the faster one; a difference of -1 then counts as
    // 0.
    Bench::reportTime("extra time for a large location group",
                      std::max<qint64>(fullGroup - emptyGroup, 0), 20.0);

    return Bench::exitCode();
}
