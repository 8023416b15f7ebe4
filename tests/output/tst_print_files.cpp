// Print files: the one file of the print folder, refused IDs, failed writes, and printing a
// stored order without losing the open one.
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "output/documents.h"
#include "tests/pricing/pricingtest.h"
#include "tests/support/recordingplatformservices.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QUrl>
#include <QtTest>

#include <memory>

// Checks how an order's HTML reaches the print folder and the platform. printHtml writes given
// text to a file and returns its URL; printOrder takes a stored order by ID and state, renders it,
// writes it the same way and has the file opened. The folder holds one file at a time, so most
// tests compare the complete folder listing. Before each row init() restores the folder and the
// three fixture orders, because the tests move, edit or block them on disk.
class TestPrintFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void printHtml_data();
    void printHtml();
    void twoPrintsLeaveTheSecond();
    void refusedID_data();
    void refusedID();
    void printFolderCannotBeMade();
    void printOrder_data();
    void printOrder();
    void printOrderSavesTheOpenOrder();
    void printOrderFailure_data();
    void printOrderFailure();

private:
    // Built anew at each call from the current data folder, so nothing is fixed before
    // initTestCase has set up the application.
    static QString printFolder() { return Utils::appDataFolder + QStringLiteral("/print"); }
    // The list is also empty when the folder does not exist, so a check for "nothing printed"
    // holds whether or not the folder was made.
    static QStringList printed() { return QDir(printFolder()).entryList(QDir::Files); }
    VeskOrder& order() { return m_app->order(); }

    // One application object for all rows, so what a row leaves in the order or on disk stays
    // until init() resets it.
    std::unique_ptr<PricingTest::App> m_app;
};

void TestPrintFiles::initTestCase()
{
    m_app = std::make_unique<PricingTest::App>();
}

void TestPrintFiles::init()
{
    order().clear();
    // One test leaves a plain file where the folder belongs. QFile::remove deals with that case
    // and removeRecursively with a real folder; whichever does not apply has no effect, so their
    // results are not checked.
    QFile::remove(printFolder());
    QDir(printFolder()).removeRecursively();
    for (const char* id : {"240305-DOC-1", "240305-DOC-2", "240305-DOC-3"}) {
        // The path normally holds a file, but a row with blockSave leaves a folder there, which
        // would stand in the way of the new copy.
        QDir(PricingTest::orderPath(QString::fromLatin1(id))).removeRecursively();
        PricingTest::copyOrder(QString::fromLatin1(id));
    }
}

void TestPrintFiles::printHtml_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");

    // Type 0 gives the prefix Order_ and the other types tried here, -1 included, give Worksheet_.
    QTest::newRow("order") << "240305-3AB-12" << 0 << "<b>x</b>"
                           << "Order_240305-3AB-12.html" << QByteArray("<b>x</b>");
    QTest::newRow("type 1") << "X" << 1 << "w"
                            << "Worksheet_X.html" << QByteArray("w");
    QTest::newRow("type 2") << "X" << 2 << "w"
                            << "Worksheet_X.html" << QByteArray("w");
    QTest::newRow("type -1") << "X" << -1 << "w"
                             << "Worksheet_X.html" << QByteArray("w");
    // The bytes are spelt out to fix the encoding as UTF-8 without a byte order mark.
    QTest::newRow("non-ASCII") << "X" << 0 << QString::fromUtf8("£ é 日本") << "Order_X.html"
                               << QByteArray("\xC2\xA3 \xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC");
    // An empty text is not an error: the file is made with no content and its URL is returned.
    QTest::newRow("empty") << "X" << 0 << ""
                           << "Order_X.html" << QByteArray();
    // Larger documents go out in pieces of 65 536 characters: a pair of surrogates (or a lone
    // one) across a piece's end must come out as the whole text encoded at once.
    for (const int at : {65535, 65536, 2 * 65536 - 1}) {
        // Three pieces long. Position 65535 puts the first half of the pair at the end of the
        // first piece and the second half at the start of the next; 65536 puts the whole pair at
        // the start of the second piece; 131071 splits it between the second and the third. Two
        // characters are replaced by two, so the length stays the same.
        QString pair = QString(3 * 65536, QLatin1Char('a'));
        pair.replace(at, 2, QString::fromUtf8("\xF0\x9F\x98\x80"));
        QTest::addRow("surrogate pair at %d", at)
            << "X" << 0 << pair << "Order_X.html" << pair.toUtf8();
        QString lone = QString(3 * 65536, QLatin1Char('b'));
        // A high surrogate followed by a plain letter is not valid text. The expected bytes come
        // from encoding the text in one go, so the row does not depend on what toUtf8 puts in its
        // place.
        lone[at] = QChar(0xD83D);
        QTest::addRow("lone surrogate at %d", at)
            << "X" << 0 << lone << "Order_X.html" << lone.toUtf8();
    }
    // A blank within an ID is accepted, unlike an ID made of blanks alone.
    QTest::newRow("blank in the ID") << "240305 3AB 12" << 1 << "b"
                                     << "Worksheet_240305 3AB 12.html" << QByteArray("b");
}

void TestPrintFiles::printHtml()
{
    QFETCH(QString, id);
    QFETCH(int, type);
    QFETCH(QString, html);
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);

    const QString url = order().printHtml(id, type, html);
    QVERIFY2(url.startsWith(QStringLiteral("file:///")), qPrintable(url));
    // toLocalFile undoes any percent encoding, which matters for the ID with blanks.
    const QString path = QUrl(url).toLocalFile();
    QCOMPARE(path, printFolder() + QLatin1Char('/') + file);
    // Comparing the whole listing also shows that no temporary or earlier file is left behind.
    QCOMPARE(printed(), QStringList{file});
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes);
}

void TestPrintFiles::twoPrintsLeaveTheSecond()
{
    QVERIFY(!order().printHtml(QStringLiteral("A-1"), 0, QStringLiteral("first")).isEmpty());
    QVERIFY(!order().printHtml(QStringLiteral("B-2"), 1, QStringLiteral("second")).isEmpty());
    // The first file has to go although it differs from the second in both ID and type.
    QCOMPARE(printed(), QStringList{QStringLiteral("Worksheet_B-2.html")});
}

void TestPrintFiles::refusedID_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "   ";
    QTest::newRow("parent folders") << "../../evil";
    QTest::newRow("slash") << "a/b";
    QTest::newRow("dot") << "a.b";
    // The literal is split because a hex escape takes in every hex digit after it: "\x01b" in one
    // piece would be the single character 0x1B.
    QTest::newRow("control character") << QStringLiteral("a\x01"
                                                         "b");
}

void TestPrintFiles::refusedID()
{
    QFETCH(QString, id);
    // Prints a good file first, so that the check below can show that a refused ID leaves the
    // folder as it was.
    QVERIFY(!order().printHtml(QStringLiteral("KEEP"), 0, QStringLiteral("kept")).isEmpty());
    // Must come before the call. The test also fails if the expected message does not appear, so
    // this checks the log as well as keeping it quiet.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("invalid order ID")));
    QCOMPARE(order().printHtml(id, 0, QStringLiteral("<b>evil</b>")), QString());
    QCOMPARE(printed(), QStringList{QStringLiteral("Order_KEEP.html")});
    // Looks in the data folder itself and then one level above it, the places that the parent
    // steps in the first path could lead to.
    QVERIFY(!QFile::exists(Utils::appDataFolder + QStringLiteral("/evil.html")));
    QVERIFY(
        !QFile::exists(QDir(printFolder()).absoluteFilePath(QStringLiteral("../../evil.html"))));
}

void TestPrintFiles::printFolderCannotBeMade()
{
    QVERIFY(TestSupport::writeFile(printFolder(), "a file where the folder goes"));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("print folder")));
    QCOMPARE(order().printHtml(QStringLiteral("X"), 0, QStringLiteral("x")), QString());
    // The file in the way must survive: printing may fail, but it may not delete something that is
    // not its own folder.
    QCOMPARE(TestSupport::readFile(printFolder()), QByteArray("a file where the folder goes"));
}

void TestPrintFiles::printOrder_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("file");

    // Type 0 takes its prefix from the order's state: Order_ for one that is confirmed, Quote_ for
    // one still in progress. Type 1 gives Worksheet_ here for a posted order.
    QTest::newRow("confirmed order")
        << "240305-DOC-1" << int(VeskOrder::ForPosting) << 0 << "Order_240305-DOC-1.html";
    QTest::newRow("quote") << "240305-DOC-2" << int(VeskOrder::InProgress) << 0
                           << "Quote_240305-DOC-2.html";
    QTest::newRow("worksheet") << "240305-DOC-1" << int(VeskOrder::Posted) << 1
                               << "Worksheet_240305-DOC-1.html";
}

void TestPrintFiles::printOrder()
{
    QFETCH(QString, id);
    QFETCH(int, state);
    QFETCH(int, type);
    QFETCH(QString, file);

    const QString stored = VeskOrder::orderPath(id, VeskOrder::OrderState(state));
    // init() copies the fixtures as orders in progress, so for another state the file is first
    // moved to where that state is stored.
    if (state != VeskOrder::InProgress)
        QVERIFY(QFile::rename(PricingTest::orderPath(id), stored));
    QVERIFY(order().loadOrder(id, VeskOrder::OrderState(state), false));
    // The expected text is rendered from the order opened normally. The order is then cleared, so
    // that printOrder has to load it for itself.
    const QByteArray expected = Documents(&order()).orderDetails(true).toUtf8();
    order().clear();

    // Has to exist before printOrder is called, since it records the calls made to the platform.
    RecordingPlatformServices services;
    QVERIFY(order().printOrder(id, VeskOrder::OrderState(state), type));
    const QString path = printFolder() + QLatin1Char('/') + file;
    QCOMPARE(printed(), QStringList{file});
    QCOMPARE(TestSupport::readFile(path), expected);
    QCOMPARE(services.calls.size(), 1);
    QCOMPARE(services.calls.first().first, QStringLiteral("openUrl"));
    QCOMPARE(QUrl(services.calls.first().second).toLocalFile(), path);
    // Printing a stored order must not leave it behind as the open one.
    QCOMPARE(order().orderID(), QString());
    QVERIFY2(QFile::exists(stored), "the order was moved");
}

void TestPrintFiles::printOrderSavesTheOpenOrder()
{
    QVERIFY(order().loadOrder(QStringLiteral("240305-DOC-3"), VeskOrder::InProgress, false));
    order().set_custName(QStringLiteral("Edited before printing"));
    order().set_changed(true);
    RecordingPlatformServices services;
    QVERIFY(order().printOrder(QStringLiteral("240305-DOC-1"), VeskOrder::InProgress, 0));
    // Reads the file on disk, not the object in memory, to prove that the edit was saved before
    // the other order was printed.
    QCOMPARE(TestSupport::readJson(PricingTest::orderPath(QStringLiteral("240305-DOC-3")))
                 .value(QStringLiteral("custName"))
                 .toString(),
             QStringLiteral("Edited before printing"));
}

void TestPrintFiles::printOrderFailure_data()
{
    QTest::addColumn<bool>("blockSave");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("logged");

    // Each entry in logged stands for one message of its own, so this row expects two.
    QTest::newRow("open order cannot be saved")
        << true << "240305-DOC-1" << QStringList{"save file", "could not be saved"};
    QTest::newRow("missing order")
        << false << "240305-NONE-1" << QStringList{"240305-NONE-1", "could not be loaded"};
    QTest::newRow("invalid ID") << false << "../240305-DOC-1" << QStringList{"invalid order ID"};
}

void TestPrintFiles::printOrderFailure()
{
    QFETCH(bool, blockSave);
    QFETCH(QString, id);
    QFETCH(QStringList, logged);

    const QString open = QStringLiteral("240305-DOC-3");
    QVERIFY(order().loadOrder(open, VeskOrder::InProgress, false));
    order().set_custName(QStringLiteral("Unsaved edit"));
    order().set_changed(true);
    if (blockSave) {
        // A folder in place of the order's file: no save can replace it, root or not.
        QVERIFY(QFile::remove(PricingTest::orderPath(open)));
        // mkpath makes a folder under the order's own file name.
        QVERIFY(QDir().mkpath(PricingTest::orderPath(open)));
    }
    RecordingPlatformServices services;
    // The texts are escaped because an ID such as "../240305-DOC-1" contains characters with a
    // meaning in a pattern.
    for (const QString& line : logged)
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QRegularExpression::escape(line)));
    QVERIFY(!order().printOrder(id, VeskOrder::InProgress, 0));
    QVERIFY(printed().isEmpty());
    QVERIFY(services.calls.isEmpty());
    // Whatever the failure, the open order stays open with its unsaved edit in memory, so the user
    // loses nothing by a failed print.
    QCOMPARE(order().orderID(), open);
    QCOMPARE(order().custName(), QStringLiteral("Unsaved edit"));
}

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    TestPrintFiles test;
    // The exit code is the number of failed tests.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_print_files.moc"
