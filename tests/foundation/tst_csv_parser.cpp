/*
 * Checks csvParser on fixture files, on text built in memory and on tables too large to accept. A
 * table comes in either through the constructor, which opens a file by name, or through
 * loadData(), which takes text and a name. Both fill the public header and rows lists, and the
 * queries then answer by position, by column name or by conditions. Tables that cannot be used log
 * critical messages while they load, so a test must announce those before it constructs the
 * parser.
 */
#include "foundation/csvparser.h"
#include "tests/support/testsupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestCsvParser : public QObject
{
    Q_OBJECT

private:
    // The name is passed on as given, with or without ".csv", because adding the extension is part
    // of what the tests check.
    static QString csv(const QString& name)
    {
        return TestSupport::fixture(QStringLiteral("csv/") + name);
    }

    // Covers one message, and the test fails if it never comes. The pattern may match anywhere in
    // the message unless anchored, and file paths have to be escaped before they go into it.
    static void expectCritical(const QString& pattern)
    {
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(pattern));
    }

private slots:
    void lineEnds_data();
    void lineEnds();
    void split_data();
    void split();
    void queries();
    void distinctInLongColumns();
    void selectWhere_data();
    void selectWhere();
    void unusableTables_data();
    void unusableTables();
    void extension();
    void quotedHeader();
    void sharedText();
    void caps_data();
    void caps();
};

// The files differ in line ends, byte order mark and blank lines but must all give the same table,
// so lineEnds() has a single set of expected cells.
void TestCsvParser::lineEnds_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("LF, blank lines first") << QStringLiteral("range_lf.csv");
    QTest::newRow("BOM and CRLF") << QStringLiteral("range_crlf_bom.csv");
    QTest::newRow("lone CR") << QStringLiteral("range_cr.csv");
    QTest::newRow("name without extension") << QStringLiteral("range_lf");
}

void TestCsvParser::lineEnds()
{
    QFETCH(QString, file);
    const csvParser p(csv(file));
    QCOMPARE(p.header, (QStringList{"range", "colour", "max width", "notes"}));
    QCOMPARE(p.rows.size(), 4);
    QCOMPARE(p.rows.at(0), (QStringList{"Alpha", "White", "1200", "plain, simple"}));
    QCOMPARE(p.rows.at(1), (QStringList{"Alpha", "Ivory", "1100", ""}));
    // The short row is padded to the header's width.
    QCOMPARE(p.rows.at(2), (QStringList{"Beta", "White", "900", ""}));
    QCOMPARE(p.rows.at(3), (QStringList{"Beta", QStringLiteral("Cr\u00e8me"), "950", " x "}));
    // Holds the name as opened, so "range_lf" has gained its extension by now.
    QVERIFY(p.fileName.endsWith(QLatin1String(".csv")));
}

void TestCsvParser::split_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("plain") << "a,b,c" << QStringList{"a", "b", "c"};
    QTest::newRow("quoted comma") << "a,\"b,c\",d" << QStringList{"a", "b,c", "d"};
    QTest::newRow("blanks kept") << " a , b " << QStringList{" a ", " b "};
    QTest::newRow("trailing comma") << "a," << QStringList{"a", ""};
    QTest::newRow("lone comma") << "," << QStringList{"", ""};
    // A quote only switches quoting on or off and is dropped. The pair in the middle closes and
    // reopens it, so it leaves no quote character in the cell.
    QTest::newRow("doubled quote cancels") << "\"a\"\"b\"" << QStringList{"ab"};
    // The quote after "ab" opens quoting, which keeps the comma in "c,d"; the next one closes it,
    // so the comma after "e" splits again.
    QTest::newRow("quotes mid cell") << "ab\"c,d\"e,f" << QStringList{"abc,de", "f"};
    // Quoting that is never closed lasts to the end of the line, and the second comma stays in the
    // cell.
    QTest::newRow("unclosed quote") << "a,\"b,c" << QStringList{"a", "b,c"};
    QTest::newRow("long row") << "1,2,3,4,5,6" << QStringList{"1", "2", "3", "4", "5", "6"};
}

void TestCsvParser::split()
{
    QFETCH(QString, line);
    QFETCH(QStringList, cells);
    QCOMPARE(csvParser::_split(line), cells);
}

void TestCsvParser::queries()
{
    const csvParser p(csv(QStringLiteral("range_lf.csv")));

    // Only itemsInColumn lower-cases the name it is given.
    QCOMPARE(p.itemsInColumn(QStringLiteral("Range")), (QStringList{"Alpha", "Beta"}));
    QCOMPARE(p.itemsInColumn(QStringLiteral("max width")),
             (QStringList{"1200", "1100", "900", "950"}));
    // Two rows have an empty note, yet it is listed once, at the place of its first occurrence.
    QCOMPARE(p.itemsInColumn(QStringLiteral("notes")), (QStringList{"plain, simple", "", " x "}));
    QVERIFY(p.itemsInColumn(QStringLiteral("nope")).isEmpty());
    QVERIFY(p.itemsWhere(QStringLiteral("Range"), QStringLiteral("Alpha"), QStringLiteral("colour"))
                .isEmpty());

    QCOMPARE(p.itemsWhere("range", "Beta", "colour"),
             (QStringList{"White", QStringLiteral("Cr\u00e8me")}));
    // Empty result cells are skipped; values compare untrimmed.
    QCOMPARE(p.itemsWhere("range", "Alpha", "notes"), QStringList{"plain, simple"});
    QVERIFY(p.itemsWhere("range", " Alpha", "colour").isEmpty());
    QVERIFY(p.itemsWhere("range", "   ", "colour").isEmpty());
    QVERIFY(p.itemsWhere("range", "Alpha", "nope").isEmpty());

    // The row comes first, then the column: row 0, column 2 is the first row's "max width".
    QCOMPARE(p.getItem(0, 2), QStringLiteral("1200"));
    QCOMPARE(p.getItem(3, 1), QStringLiteral("Cr\u00e8me"));
    // The table has rows 0 to 3 and columns 0 to 3. These four calls step just outside each edge
    // and must give an empty string.
    QCOMPARE(p.getItem(-1, 0), QString());
    QCOMPARE(p.getItem(4, 0), QString());
    QCOMPARE(p.getItem(0, 4), QString());
    QCOMPARE(p.getItem(0, -1), QString());
    // "Beta" stands in rows 2 and 3 and the first one wins, so the answer is 900 and not 950.
    QCOMPARE(p.getItem(QStringLiteral("Beta"), QStringLiteral("max width")), QStringLiteral("900"));
    QCOMPARE(p.getItem(QStringLiteral("Gamma"), QStringLiteral("max width")), QString());
    QCOMPARE(p.getItem(QStringLiteral("Beta"), QStringLiteral("Max Width")), QString());
    QCOMPARE(p.getColumnValues(0), (QStringList{"Alpha", "Alpha", "Beta", "Beta"}));
    QVERIFY(p.getColumnValues(-1).isEmpty());
    QVERIFY(p.getColumnValues(9).isEmpty());
    QCOMPARE(p.getRowValues(1), (QStringList{"Alpha", "Ivory", "1100", ""}));
    QVERIFY(p.getRowValues(4).isEmpty());
    // Three columns are asked for and two cells come back, whereas selectWhere() puts an empty
    // string in the place of an unknown column.
    QCOMPARE(p.getItems({"Beta", "White"}, {"max width", "nope", "notes"}),
             (QStringList{"900", ""}));
    QVERIFY(p.getItems({"Beta", "Black"}, {"max width"}).isEmpty());
}

// Past the first few dozen distinct values (where the set of seen cells grows), first
// occurrences still come out once each, in row order.
void TestCsvParser::distinctInLongColumns()
{
    QString text = QStringLiteral("key,value,other\n");
    QStringList keys, values;
    for (int i = 0; i < 400; ++i) {
        // 7 and 150 share no factor, so the first 150 rows bring 150 different keys. They come as
        // k0, k7, k14 and so on up to k147, then k4, which makes row order differ from sorted
        // order.
        const QString key = QStringLiteral("k%1").arg((i * 7) % 150);
        const QString value = QStringLiteral("v%1").arg(i % 90);
        // A plain linear search builds the expected lists, independent of how the parser finds its
        // distinct values.
        if (!keys.contains(key))
            keys.append(key);
        if (!values.contains(value))
            values.append(value);
        // Every fifth row is short: its padded cell equals the empty ones.
        text += i % 5 ? QStringLiteral("%1,%2,\n").arg(key, value)
                      : QStringLiteral("%1,%2\n").arg(key, value);
    }
    csvParser p;
    p.loadData(text, QStringLiteral("long.csv"));
    QCOMPARE(p.itemsInColumn(QStringLiteral("key")), keys);
    QCOMPARE(p.itemsInColumn(QStringLiteral("value")), values);
    QCOMPARE(p.itemsInColumn(QStringLiteral("other")), QStringList{QString()});
    // Rows with keys k0..k149 in steps of 7 mod 150: every value of one key, in row order.
    QStringList ofK7;
    for (int i = 0; i < 400; ++i) {
        // True for i = 1, 151 and 301, which gives v1, v61 and v31. As these are not in ascending
        // order, a sorted answer would fail.
        if ((i * 7) % 150 == 7)
            ofK7.append(QStringLiteral("v%1").arg(i % 90));
    }
    QCOMPARE(p.itemsWhere(QStringLiteral("key"), QStringLiteral("k7"), QStringLiteral("value")),
             ofK7);
}

void TestCsvParser::selectWhere_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("whereColumns");
    QTest::addColumn<QStringList>("whereValues");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("logged");

    const QStringList cols{"max width", "notes"};
    // Both conditions must hold in the same row. That leaves row 2, whose empty note comes from
    // padding.
    QTest::newRow("one match") << cols << QStringList{"range", "colour"}
                               << QStringList{"Beta", "White"} << QStringList{"900", ""}
                               << QString();
    // Rows 0 and 1 are both "Alpha"; the cells of row 0 are returned.
    QTest::newRow("two match, first wins") << cols << QStringList{"range"} << QStringList{"Alpha"}
                                           << QStringList{"1200", "plain, simple"} << QString();
    QTest::newRow("missing requested column")
        << QStringList{"nope", "colour"} << QStringList{"range"} << QStringList{"Beta"}
        << QStringList{"", "White"} << QString();
    QTest::newRow("no match") << cols << QStringList{"range"} << QStringList{"Gamma"}
                              << QStringList() << QString();
    // No conditions select nothing, not the first row.
    QTest::newRow("empty condition list")
        << cols << QStringList() << QStringList() << QStringList() << QString();
    // Two columns with one value cannot be paired, so nothing is selected, although "Alpha" alone
    // would match.
    QTest::newRow("short value list") << cols << QStringList{"range", "colour"}
                                      << QStringList{"Alpha"} << QStringList() << QString();
    // The condition column is matched with its case and a miss is logged, while an unknown
    // requested column, as in "nope" above, is expected to pass without a message.
    QTest::newRow("condition column case")
        << cols << QStringList{"Range"} << QStringList{"Alpha"} << QStringList()
        << QStringLiteral("^selectWhere\\. No such column: Range$");
    QTest::newRow("non-ASCII value")
        << QStringList{"max width"} << QStringList{"colour"}
        << QStringList{QStringLiteral("Cr\u00e8me")} << QStringList{"950"} << QString();
}

void TestCsvParser::selectWhere()
{
    QFETCH(QStringList, columns);
    QFETCH(QStringList, whereColumns);
    QFETCH(QStringList, whereValues);
    QFETCH(QStringList, expected);
    QFETCH(QString, logged);
    const csvParser p(csv(QStringLiteral("range_lf.csv")));
    if (!logged.isEmpty())
        expectCritical(logged);
    QCOMPARE(p.selectWhere(columns, whereColumns, whereValues), expected);
}

void TestCsvParser::unusableTables_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("logged");
    const QString missing = csv(QStringLiteral("missing"));
    const QString empty = csv(QStringLiteral("empty"));
    const QString headerOnly = csv(QStringLiteral("header_only.csv"));
    // The closing " .+" requires some reason after the file name without fixing its wording.
    QTest::newRow("missing file") << missing
                                  << QStringList{QStringLiteral("^Failed to open csv file: ")
                                                 + QRegularExpression::escape(missing)
                                                 + QStringLiteral(" .+")};
    // Names as given in the first line, as opened in the second.
    QTest::newRow("empty file")
        << empty
        << QStringList{QStringLiteral("^csv file: ") + QRegularExpression::escape(empty)
                           + QStringLiteral(" is empty or invalid$"),
                       QStringLiteral("^format error in csv file: ")
                           + QRegularExpression::escape(empty + QStringLiteral(".csv")) + "$"};
    // A header without rows counts as a format error. The name already ends in ".csv", so it is
    // logged just as given.
    QTest::newRow("header only") << headerOnly
                                 << QStringList{QStringLiteral("^format error in csv file: ")
                                                + QRegularExpression::escape(headerOnly) + "$"};
}

void TestCsvParser::unusableTables()
{
    QFETCH(QString, name);
    QFETCH(QStringList, logged);
    for (const QString& line : logged)
        expectCritical(line);
    const csvParser p(name);
    // Holds for the header-only file too: its column names are not kept once the table is refused.
    QVERIFY(p.header.isEmpty());
    QVERIFY(p.rows.isEmpty());
    QVERIFY(p.itemsInColumn(QStringLiteral("range")).isEmpty());
    QVERIFY(p.itemsWhere("range", "Alpha", "colour").isEmpty());
    QVERIFY(p.selectWhere({"colour"}, {}, {}).isEmpty());
    QCOMPARE(p.getItem(0, 0), QString());
    QCOMPARE(p.getItem(QStringLiteral("Alpha"), QStringLiteral("colour")), QString());
    QVERIFY(p.getColumnValues(0).isEmpty());
    QVERIFY(p.getRowValues(0).isEmpty());
}

void TestCsvParser::extension()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray table("a,b\n1,2\n");
    QVERIFY(TestSupport::writeFile(dir.filePath(QStringLiteral("T.CSV")), table));
    // The upper-case extension is not recognised: ".csv" goes after it.
    const QString upper = dir.filePath(QStringLiteral("T.CSV"));
    // A file of exactly this name exists, yet opening fails because the parser looks for
    // "T.CSV.csv". The message shows the name as given.
    expectCritical(QStringLiteral("^Failed to open csv file: ")
                   + QRegularExpression::escape(upper));
    // The temporary parser has loaded and logged before the second file is written, so the same
    // name fails here and succeeds below.
    QVERIFY(csvParser(upper).rows.isEmpty());
    QVERIFY(TestSupport::writeFile(dir.filePath(QStringLiteral("T.CSV.csv")), table));
    const csvParser p(upper);
    QCOMPARE(p.fileName, dir.filePath(QStringLiteral("T.CSV.csv")));
    QCOMPARE(p.rows.size(), 1);
}

void TestCsvParser::quotedHeader()
{
    const QString text = QString::fromUtf8(TestSupport::readFile(csv(QStringLiteral("stock.csv"))));
    csvParser p;
    p.loadData(text, QString());
    // Quotes stay part of a column name, although they are dropped from cells. A lookup must
    // therefore include them, as the next two checks show.
    QCOMPARE(p.header, (QStringList{"\"product\"", "\"lead time\""}));
    QCOMPARE(p.itemsInColumn(QStringLiteral("\"Lead Time\"")), QStringList{"6"});
    QVERIFY(p.itemsInColumn(QStringLiteral("Lead Time")).isEmpty());
}

// Cells are compacted over the text they were read from: the caller's copy stays as given, and
// a copy of the table answers alone. A row past the header's width keeps its extra cells.
void TestCsvParser::sharedText()
{
    const QString text = QStringLiteral("a,b\n\"x,1\",y,extra\n");
    const QString before = text;
    // Declared outside the block so that it outlives the parser it is copied from.
    csvParser copy;
    {
        csvParser p;
        p.loadData(text, QStringLiteral("shared.csv"));
        copy = p;
        // Loading another table into the original must leave the copy with the first one.
        p.loadData(QStringLiteral("c,d\nz,w\n"), QStringLiteral("other.csv"));
        QCOMPARE(p.getRowValues(0), (QStringList{"z", "w"}));
    }
    QCOMPARE(text, before);
    QCOMPARE(copy.getRowValues(0), (QStringList{"x,1", "y", "extra"}));
    // The header has columns 0 and 1 only, so a cell is reached by the width of its own row and
    // not by that of the header.
    QCOMPARE(copy.getItem(0, 2), QStringLiteral("extra"));
    QCOMPARE(copy.getItems({"x,1", "y", "extra"}, {"b"}), QStringList{"y"});
}

void TestCsvParser::caps_data()
{
    QTest::addColumn<int>("headerCells");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("rowCells");
    // Zero leaves the text at the size the other columns give it.
    QTest::addColumn<int>("padTo"); // bytes the file is padded to with a notes column, or 0
    QTest::addColumn<QString>("reason"); // empty when the table loads
    QTest::newRow("1000 rows load") << 8 << 1000 << 8 << 0 << QString();
    // 24 KB that pads to 4 million cells and more.
    QTest::newRow("wide header, short rows") << 20000 << 200 << 1 << 0 << "over 4000000 cells";
    // The row alone reaches 4000000 cells and the header's two come on top. In the row above, 200
    // rows padded to 20000 cells make the same 4000000 before the header is added.
    QTest::newRow("one row far past the header") << 2 << 1 << 4000000 << 0 << "over 4000000 cells";
    // 33 MiB are 34603008 bytes, above the limit of 33554432, which is 32 MiB. The table itself
    // has few cells, so only the file size can refuse it.
    QTest::newRow("file over 32 MiB")
        << 2 << 2 << 2 << 33 * 1024 * 1024 << "the file is over 33554432 bytes";
}

// Real price tables hold a few thousand cells; one that would take gigabytes once padded to its
// header's width is refused whole.
void TestCsvParser::caps()
{
    QFETCH(int, headerCells);
    QFETCH(int, rowCount);
    QFETCH(int, rowCells);
    QFETCH(int, padTo);
    QFETCH(QString, reason);
    QStringList header;
    for (int i = 0; i < headerCells; ++i)
        header << QStringLiteral("c%1").arg(i);
    QByteArray text = header.join(',').toUtf8() + '\n';
    // Starts with one cell and gains one per turn of the loop, so rowCells = 1 leaves a bare "1".
    QByteArray row = "1";
    for (int i = 1; i < rowCells; ++i)
        row += ",1";
    for (int i = 0; i < rowCount; ++i)
        text += row + '\n';
    // The leading "x," and the line break take the 3 bytes subtracted here, so the file comes out
    // at exactly padTo bytes.
    if (padTo > text.size())
        text += "x," + QByteArray(padTo - text.size() - 3, 'x') + '\n';
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.csv"));
    QVERIFY(TestSupport::writeFile(path, text));

    if (!reason.isEmpty())
        expectCritical(QStringLiteral("^Refused csv file: ") + QRegularExpression::escape(path)
                       + QStringLiteral(", ") + QRegularExpression::escape(reason) + '$');
    const csvParser p(path);
    if (reason.isEmpty()) {
        QCOMPARE(p.header.size(), headerCells);
        QCOMPARE(p.rows.size(), rowCount);
        // The last cell of the last row, at 999 and 7 in the row that loads, shows that nothing
        // was cut off.
        QCOMPARE(p.getItem(rowCount - 1, headerCells - 1), QStringLiteral("1"));
    } else {
        // A refused table keeps nothing, not even the header that was read before the limit was
        // passed.
        QVERIFY(p.header.isEmpty());
        QVERIFY(p.rows.isEmpty());
        QVERIFY(p.itemsInColumn(QStringLiteral("c0")).isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestCsvParser)
#include "tst_csv_parser.moc"
