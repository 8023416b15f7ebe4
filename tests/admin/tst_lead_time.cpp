/*
 * Fetches a stock file from an FTP peer through BusinessManager::fetchLeadTime and checks the days
 * stored in the settings, the error text and the number of downloads. A table row chooses the
 * connection setup, the path and the file's bytes; prepare runs first, then the settings and the
 * file are put in place, then the fetch is made. The peers are started once and stopped after the
 * last test. Another test fetches a large file and limits how much the log may grow.
 */
#include "admin/businessmanager.h"
#include "tests/admin/supplierfetchharness.h"

#include <QTest>

using namespace FetchHarness;
using SupplierFiles::line;

namespace {
const QString peer = QStringLiteral("ftp_supplier");
const QString noLeadTime = QStringLiteral("Failed to find Lead Time in StockV2");
const QString invalidStock = QStringLiteral("Invalid Stock data. Contact support");
const int untouched = 5; // lead_time_i before each fetch

// Rows end in CR LF, the last one too, and the harness encodes the text as eight-bit.
QByteArray stockFile(const QStringList& lines)
{
    return SupplierFiles::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                                 SupplierFiles::EightBit);
}
}

// The supplier's stock file, fetched for the lead time the home page shows.
class TestLeadTime : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { stop(); }
    void leadTime_data();
    void leadTime();
    void largeFileLogsItsHead();

private:
    QTemporaryDir m_dir;
};

void TestLeadTime::initTestCase()
{
    start(m_dir);
    // A failure here skips the other tests, which would otherwise fail one by one for want of a
    // server.
    QVERIFY2(Peers::port(peer) > 0, "the supplier's FTP peer is not running");
}

void TestLeadTime::leadTime_data()
{
    QTest::addColumn<int>("edi");
    QTest::addColumn<QString>("path"); // empty: the default path
    QTest::addColumn<QByteArray>("bytes"); // empty: no file
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("error"); // "x" was set before the fetch

    const QString header = line({"Item Number", "Lead Time"});
    auto stock = [&](const QString& value) { return stockFile({header, line({"X1", value})}); };
    // The fraction is cut off towards zero: 7.9 gives 7 and the next case turns -1.5 into -1, not
    // -2.
    QTest::newRow("default path, 7.9") << int(EdiGood) << "" << stock("7.9") << 7 << "x";
    QTest::newRow("-1.5") << int(EdiGood) << "/Addresses/Stock-a.txt" << stock("-1.5") << -1 << "x";
    // The column is found by its name, whatever its case and place, and the first data row
    // decides: 3, not 9.
    QTest::newRow("first row counts") << int(EdiGood) << "/Addresses/Stock-b.txt"
                                      << stockFile({line({"Item Number", "Name", "LEAD TIME"}),
                                                    line({"X1", "a", "3"}), line({"X2", "b", "9"})})
                                      << 3 << "x";
    // Values without a usable number store 0 and raise no error. 0x10 isn't read as hexadecimal
    // 16, and 1e300 doesn't fit an int.
    for (const char* value : {"abc", "inf", "nan", "1e300", "0x10", ""})
        QTest::newRow(qPrintable(QString("'%1'").arg(value)))
            << int(EdiGood)
            << QString("/Addresses/Stock-%1.txt").arg(QString(value).toHtmlEscaped())
            << stock(value) << 0 << "x";
    // Without a lead time the stored 5 is left alone and an error is set.
    QTest::newRow("no column") << int(EdiGood) << "/Addresses/Stock-c.txt"
                               << stockFile({line({"Item Number", "Stock"}), line({"X1", "7"})})
                               << untouched << noLeadTime;
    QTest::newRow("header only") << int(EdiGood) << "/Addresses/Stock-d.txt" << stockFile({header})
                                 << untouched << noLeadTime;
    // The first header cell has to be Item Number; a Lead Time column alone is not enough.
    QTest::newRow("other first cell")
        << int(EdiGood) << "/Addresses/Stock-e.txt"
        << stockFile({line({"Item", "Lead Time"}), line({"X1", "7"})}) << untouched << invalidStock;
    // The mark's three bytes come before the first cell, which then no longer reads Item Number.
    QTest::newRow("UTF-8 BOM") << int(EdiGood) << "/Addresses/Stock-f.txt"
                               << QByteArray("\xEF\xBB\xBF") + stock("7") << untouched
                               << invalidStock;
    QTest::newRow("missing file") << int(EdiGood) << "/Addresses/Stock-none.txt" << QByteArray()
                                  << untouched << "Failed to find the lead time file file.";
    // The file exists, so the failure comes from the login alone.
    QTest::newRow("wrong password") << int(EdiWrongPassword) << "/Addresses/Stock-g.txt"
                                    << stock("7") << untouched << "Failed to get lead time.\n";
    QTest::newRow("no edi.cfg") << int(EdiMissing) << "/Addresses/Stock-h.txt" << stock("7")
                                << untouched
                                << "Failed to get valid connection data. Contact support.";
}

void TestLeadTime::leadTime()
{
    QFETCH(int, edi);
    QFETCH(QString, path);
    QFETCH(QByteArray, bytes);
    QFETCH(int, days);
    QFETCH(QString, error);
    prepare(peer, Edi(edi));
    // 5 is not the result of a case above, so an unchanged setting can be told from a stored one.
    Utils::settings->setValue("lead_time_i", untouched);
    if (!path.isEmpty())
        Utils::settings->setValue("leadTime_s", path);
    const QString fetched = path.isEmpty() ? QStringLiteral("/Addresses/StockV2.txt") : path;
    if (!bytes.isEmpty())
        QVERIFY(TestSupport::writeFile(root(peer) + fetched, bytes));
    // The count may include earlier fetches, so the check is on the difference.
    const int before = commands(peer, "RETR", fetched);

    BusinessManager manager;
    manager.set_error("x");
    manager.fetchLeadTime();
    QCOMPARE(manager.error(), error);
    QCOMPARE(Utils::settings->value("lead_time_i").toInt(), days);
    if (edi == EdiGood && !bytes.isEmpty())
        QCOMPARE(commands(peer, "RETR", fetched), before + 1);
    const QString leak = leakIn({manager.error()});
    QVERIFY2(leak.isEmpty(), qPrintable(leak));
}

void TestLeadTime::largeFileLogsItsHead()
{
    prepare(peer);
    QStringList lines{line({"Item Number", "Description", "Lead Time"})};
    // At more than 20 characters a row the file exceeds 400,000 bytes, against a log limit of
    // 2048.
    for (int i = 0; i < 20000; ++i)
        lines << line({QString("X%1").arg(i), "Louvred panel, painted", "12"});
    Utils::settings->setValue("leadTime_s", "/Addresses/StockLarge.txt");
    QVERIFY(TestSupport::writeFile(root(peer) + "/Addresses/StockLarge.txt", stockFile(lines)));
    const qint64 before = logSize();
    BusinessManager manager;
    manager.fetchLeadTime();
    QCOMPARE(manager.error(), QString());
    QCOMPARE(Utils::settings->value("lead_time_i").toInt(), 12);
    QVERIFY2(logSize() - before < 2048, qPrintable(QString::number(logSize() - before)));
    const QString leak = leakIn({});
    QVERIFY2(leak.isEmpty(), qPrintable(leak));
}

QTEST_GUILESS_MAIN(TestLeadTime)
#include "tst_lead_time.moc"
