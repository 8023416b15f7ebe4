/*
 * Runs one of BusinessManager's two fetches against a peer that stalls and compares the error text
 * it leaves. A bool in each data row picks the fetch. The settings store is snapshotted just
 * before the call, so the test can show that a fetch that timed out left it as it was.
 */
#include "admin/businessmanager.h"
#include "tests/admin/supplierfetchharness.h"

#include <QTest>

using namespace FetchHarness;

// A supplier's server that accepts and never answers: each fetch gives up after 15 s.
class TestSupplierFetchTimeout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { stop(); }
    void timesOut_data();
    void timesOut();

private:
    QTemporaryDir m_dir;
};

void TestSupplierFetchTimeout::initTestCase()
{
    start(m_dir);
    // Without a listening peer a fetch would fail in another way than by timing out; a failure
    // here skips the rows.
    QVERIFY2(Peers::port(QStringLiteral("supplier_stall")) > 0, "the stall peer is not running");
}

void TestSupplierFetchTimeout::timesOut_data()
{
    QTest::addColumn<bool>("addresses");
    QTest::addColumn<QString>("error");
    QTest::newRow("address file")
        << true << "Failed to fetch address data: Timed out\n\nDo you have an internet connection?";
    QTest::newRow("stock file")
        << false
        << "Failed to fetch lead time data: Timed out\n\nDo you have an internet connection?";
}

void TestSupplierFetchTimeout::timesOut()
{
    QFETCH(bool, addresses);
    QFETCH(QString, error);
    prepare(QStringLiteral("supplier_stall"));
    // Stored before the snapshot, so there is a known lead time that a failed fetch could have
    // overwritten.
    Utils::settings->setValue("lead_time_i", 4);
    const Store native = snapshot(Utils::settings);
    BusinessManager manager;
    if (addresses)
        manager.fetchAccountAddresses("C800001");
    else
        manager.fetchLeadTime();
    QCOMPARE(manager.error(), error);
    QCOMPARE(snapshot(Utils::settings), native);
    const QString leak = leakIn({manager.error()});
    QVERIFY2(leak.isEmpty(), qPrintable(leak));
}

QTEST_GUILESS_MAIN(TestSupplierFetchTimeout)
#include "tst_supplier_fetch_timeout.moc"
