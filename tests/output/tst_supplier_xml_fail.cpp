// Failed supplier XML exports: each gives its text and log line and keeps an earlier file of the
// same name byte for byte.
#include "output/uploadtovlo.h"
#include "tests/output/supplierxmltest.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

using namespace SupplierXmlTest;

namespace {

// The text of the file that stands in tmp before a failing export. Its CustOrderID is not an ID
// these orders use, so any overwrite shows in the byte comparison.
const QByteArray kEarlier = "<?xml version=\"1.0\"?>\n<Order CustOrderID=\"earlier\"/>\n";
// When this is the first argument, main runs fullDiskChild instead of the QtTest rows.
const char* kChildFlag = "--full-disk-child";
// The child prints this before its other work, so the parent can tell a failed check from a child
// that was not started.
const char* kChildRan = "full-disk child ran";

// An order too large for a 16 KiB folder.
QByteArray bigOrder(const QString& orderID, int items)
{
    // The items differ in room alone, from Room 0 to Room 8. The frame code MultiBay and the bay
    // post make the element long as well as numerous.
    QJsonArray list;
    for (int i = 0; i < items; ++i) {
        list.append(
            QJsonObject{{"product", "Varlo Shutters"},
                        {"room", QStringLiteral("Room %1").arg(i % 9)},
                        {"width", 1200},
                        {"drop", 1500},
                        {"options",
                         QJsonArray{QJsonObject{{"group", "Colour"}, {"code", "WH"}},
                                    QJsonObject{{"group", "Frame Style"}, {"code", "MultiBay"}},
                                    QJsonObject{{"group", "Bay Posts 90deg"}, {"code", "BP90"}}}}});
    }
    return QJsonDocument(QJsonObject{{"orderID", orderID},
                                     {"props", QJsonObject{{"AccountName", "Alpha Ltd"}}},
                                     {"items", list}})
        .toJson(QJsonDocument::Compact);
}

// Runs inside a mount namespace with a 16 KiB tmpfs over the data folder's tmp.
int fullDiskChild()
{
    std::printf("%s\n", kChildRan);
    TestSupport::initApplicationFolders();
    seedStore();
    const QString earlier = xmlPath("F-300");
    // The earlier file is tiny and fits the 16 KiB mount. Exit code 2 marks a failed setup, while
    // 1 means that a check failed.
    if (!TestSupport::writeFile(earlier, kEarlier)) {
        std::printf("cannot write the earlier file\n");
        return 2;
    }
    // An item element like these takes about 300 characters, so 300 of them need some 90,000 bytes
    // against the 16,384 available, and the write must run out of room.
    const QString path = writeOrder("big", bigOrder("F-300", 300));
    QString result;
    QStringList logged;
    {
        // The messages are copied out before the capture ends with this block, and the printing
        // below happens after it.
        TestSupport::MessageCapture capture;
        UploadToVLO exporter;
        result = exporter.veskToVLOXml(path);
        logged = capture.messages();
    }
    int failures = 0;
    // A failed check is printed and counted instead of ending the run, so the parent's output
    // lists all the mismatches at once.
    const auto check = [&](bool ok, const QString& what) {
        if (!ok) {
            std::printf("%s\n", qPrintable(what));
            ++failures;
        }
    };
    check(result == QLatin1String("Faled to write the XML transfer file"), "result: " + result);
    check(logged == QStringList{"veskToVLOXml: XML write error"}, "log: " + logged.join(" | "));
    check(TestSupport::readFile(earlier) == kEarlier, "the earlier file changed");
    // Besides the unchanged content, the folder must hold that one name, so a half-written or
    // temporary file left behind also fails.
    check(tmpEntries() == QStringList{"ShutterF-300.xml"}, "tmp holds " + tmpEntries().join(", "));
    return failures == 0 ? 0 : 1;
}

}

// Each row seeds the store, puts an earlier file in place, runs the export and compares text, log
// and folder. The full-disk row does this in a child process instead.
class TestSupplierXmlFail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fail_data();
    void fail();
};

void TestSupplierXmlFail::initTestCase()
{
    TestSupport::initApplicationFolders();
}

void TestSupplierXmlFail::init()
{
    // Seeded before each row rather than once, because the "no buslist" row removes a key from the
    // shared settings that later rows need.
    seedStore();
}

void TestSupplierXmlFail::cleanup()
{
    // After the "tmp file" row the path is a plain file, which removeRecursively would not delete
    // and mkpath could not replace. On a real folder this call just fails and the next line does
    // the work.
    QFile::remove(tmpFolder());
    QDir(tmpFolder()).removeRecursively();
    QDir().mkpath(tmpFolder());
}

void TestSupplierXmlFail::fail_data()
{
    // Names what fail() does before the export: "missing", "tmp file", "no buslist" or "full
    // disk". An empty value means the order is written as given.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QByteArray>("order");
    // %path is replaced by the order file's path, which is known only when the row runs.
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("logs"); // "C:" critical or "D:" debug, then a pattern

    const QByteArray good = R"({"orderID":"F-1","props":{"AccountName":"Alpha Ltd"}})";
    const QString notJson = QStringLiteral("D:^orderToXml The input file is not valid json$");

    QTest::newRow("missing order file")
        << "missing" << QByteArray() << "Error in order file %path"
        << QStringList{"C:^Couldn't open Json file \".*/missing\"$", notJson};
    // An empty file can be opened, so the critical line of the missing file does not come, but the
    // same error text does.
    QTest::newRow("empty order file")
        << "" << QByteArray() << "Error in order file %path" << QStringList{notJson};
    QTest::newRow("broken order file")
        << "" << QByteArray(R"({"orderID":"F-1",)") << "Error in order file %path"
        << QStringList{"C:^! JsonDocFromFile Invalid Json File", notJson};
    // The order itself is good, so the export gets as far as opening ShutterF-1.xml and fails
    // there. The quote in the pattern closes the logged path.
    QTest::newRow("tmp is a file") << "tmp file" << good << "Failed to open the file fot transfer."
                                   << QStringList{"D:/tmp/ShutterF-1.xml\""};
    QTest::newRow("props missing")
        << "" << QByteArray(R"({"orderID":"F-1"})") << "Missing data in order"
        << QStringList{"C:^veskToVLOXml: missing properties$"};
    QTest::newRow("props null") << "" << QByteArray(R"({"orderID":"F-1","props":null})")
                                << "Missing data in order"
                                << QStringList{"C:^veskToVLOXml: missing properties$"};
    QTest::newRow("empty buslist")
        << "no buslist" << QByteArray(R"({"orderID":"F-1","props":{"AccountName":""}})")
        << "Missing account information" << QStringList{"C:^veskToVLOXml: missing businessIDs$"};
    // Gamma Ltd is found, so the text names its account code C333333. The next row's company is
    // not found and the text falls back to the name from the order.
    QTest::newRow("account without locations")
        << ""
        << QByteArray(
               R"({"orderID":"F-1","props":{"AccountName":"Gamma Ltd","list1sel_s":"Deliver","delAddr":""}})")
        << "Missing delivery location for account C333333"
        << QStringList{"C:^No account data in inisettings for section",
                       "C:^veskToVLOXml: missing delivery location$"};
    QTest::newRow("company not found, delivery")
        << ""
        << QByteArray(
               R"({"orderID":"F-1","props":{"AccountName":"Nobody Ltd","list1sel_s":"Deliver"}})")
        << "Missing delivery location for account Nobody Ltd"
        << QStringList{"C:^No account data in inisettings for section",
                       "C:^veskToVLOXml: missing delivery location$"};
    // Used in a file name, this ID would lead out of tmp, so the export must refuse it before it
    // picks a file.
    QTest::newRow("order ID ../x")
        << "" << QByteArray(R"({"orderID":"../x","props":{"AccountName":"Alpha Ltd"}})")
        << "Invalid order ID in order file %path"
        << QStringList{"C:^veskToVLOXml: invalid order ID \"../x\""};
    // The order and the log lines are blank because the child builds and checks its own.
    QTest::newRow("full disk") << "full disk" << QByteArray() << "" << QStringList();
}

void TestSupplierXmlFail::fail()
{
    QFETCH(QString, setup);
    QFETCH(QByteArray, order);
    QFETCH(QString, expected);
    QFETCH(QStringList, logs);

    if (setup == QLatin1String("full disk")) {
        // Its own mount namespace, so the small tmpfs is seen by the child alone.
        const QStringList flags = geteuid() == 0 ? QStringList{"-m"} : QStringList{"-rm"};
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The paths go in as $1 to $3, after "sh" as $0, so the shell does not parse them. The &&
        // keeps the child from running when the mount fails.
        child.start("unshare",
                    flags
                        + QStringList{"sh", "-c",
                                      "mount -t tmpfs -o size=16k tmpfs \"$1\" && exec \"$2\" "
                                      "\"$3\"",
                                      "sh", tmpFolder(), QCoreApplication::applicationFilePath(),
                                      QLatin1String(kChildFlag)});
        QVERIFY(child.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        // Without the marker the system refused the namespace or the mount, which says nothing
        // about the export, so the row is skipped and shows the merged error output.
        if (!output.contains(QLatin1String(kChildRan)))
            QSKIP(qPrintable("no mount namespace with a small tmpfs: " + output.trimmed()));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(output));
        return;
    }

    const QString earlier = xmlPath("F-1");
    if (setup == QLatin1String("tmp file")) {
        // With a file where the folder should be, nothing can be created below it. This row
        // therefore has no earlier export to keep.
        QDir(tmpFolder()).removeRecursively();
        QVERIFY(TestSupport::writeFile(tmpFolder(), "a file where the folder was"));
    } else {
        QVERIFY(TestSupport::writeFile(earlier, kEarlier));
    }
    if (setup == QLatin1String("no buslist"))
        Utils::iniSettings->remove("buslist");
    const QString path = setup == QLatin1String("missing")
        ? Utils::appDataFolder + QStringLiteral("/testorders/missing")
        : writeOrder("order", order);

    // The first two characters choose the level and the rest is the pattern. This must come before
    // the export, and a listed message that does not arrive fails the row.
    for (const QString& log : logs)
        QTest::ignoreMessage(log.startsWith("C:") ? QtCriticalMsg : QtDebugMsg,
                             QRegularExpression(log.mid(2)));
    UploadToVLO exporter;
    QCOMPARE(exporter.veskToVLOXml(path), expected.replace("%path", path));

    if (setup == QLatin1String("tmp file")) {
        // The target path is kept in xmlFile even though the file could not be opened. For the
        // refused ID "../x" it stays empty.
        QCOMPARE(exporter.xmlFile, earlier);
        QCOMPARE(TestSupport::readFile(tmpFolder()), QByteArray("a file where the folder was"));
        return;
    }
    QCOMPARE(TestSupport::readFile(earlier), kEarlier);
    QCOMPARE(tmpEntries(), QStringList{"ShutterF-1.xml"});
    if (order.contains("../x"))
        QCOMPARE(exporter.xmlFile, QString());
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Checked before qExec, which would reject the flag as an unknown option. The application
    // object must exist by then, since both ways use it.
    if (argc > 1 && qstrcmp(argv[1], kChildFlag) == 0)
        return fullDiskChild();
    TestSupplierXmlFail test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_supplier_xml_fail.moc"
