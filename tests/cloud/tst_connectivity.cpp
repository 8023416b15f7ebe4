/*
 * Checks both the answer of CloudComms::checkInternet() and what it writes to the log. Each row
 * puts its own address into the deployment values before a new CloudComms is made, then captures
 * the messages of one call. Success must be silent, and failure must leave exactly one line that
 * gives the cause.
 */
#include "cloud/cloudcomms.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "tests/cloud/cloudtest.h"

#include <QTest>

using CloudTest::Deployment;

// The connectivity check against the local page server.
class TestConnectivity : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void check_data();
    void check();

private:
    Deployment m_deployment;
    std::unique_ptr<VeskOrder> m_order;
};

void TestConnectivity::initTestCase()
{
    TestSupport::initApplicationFolders();
    m_order = std::make_unique<VeskOrder>();
    QVERIFY2(CloudTest::peerPort("connectivity") > 0, "the page server is not running");
}

void TestConnectivity::check_data()
{
    QTest::addColumn<QString>("url"); // %1: the page server's port
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("logged"); // start of the info line on false

    QTest::newRow("served page") << "http://127.0.0.1:%1/" << true << "";
    // An answer from the server is not enough: an error status counts as offline even when a page
    // comes with it.
    QTest::newRow("404 page with a body")
        << "http://127.0.0.1:%1/missing.html" << false << "checkInternet Error transferring";
    QTest::newRow("stalled page") << "http://127.0.0.1:%1/stall" << false
                                  << "checkInternet Operation canceled";
    QTest::newRow("closed port")
        << QStringLiteral("http://127.0.0.1:%1/").arg(CloudTest::closedPort()) << false
        << "checkInternet Connection refused";
    QTest::newRow("not configured") << "" << false << "checkInternet not configured";
}

void TestConnectivity::check()
{
    QFETCH(QString, url);
    QFETCH(bool, online);
    QFETCH(QString, logged);

    // The news address is set in every row, so in the "not configured" row the connectivity
    // address alone is missing.
    QMap<QString, QString> values{{QStringLiteral("cloud/newsUrl"), QStringLiteral("x")}};
    if (!url.isEmpty())
        values.insert(QStringLiteral("cloud/connectivityUrl"),
                      url.contains("%1") ? url.arg(CloudTest::peerPort("connectivity")) : url);
    m_deployment.use(values);
    CloudComms cloud(m_order.get());
    // Low bounds let the stalled page end in a cancel instead of holding up the test.
    cloud.setNetworkBounds(1000, 1000, 1000);
    TestSupport::MessageCapture messages;
    QCOMPARE(cloud.checkInternet(), online);
    const QStringList lines = messages.messages().filter(QStringLiteral("checkInternet"));
    if (online) {
        QVERIFY2(lines.isEmpty(), qPrintable(lines.join('\n')));
    } else {
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(logged), qPrintable(lines.first()));
    }
}

QTEST_GUILESS_MAIN(TestConnectivity)
#include "tst_connectivity.moc"
