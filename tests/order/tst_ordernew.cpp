// Starting a new order: a fresh ID, a confirmed order, and the account name when there is one.
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "tests/support/testsupport.h"

#include <QSignalSpy>
#include <QtTest>

// Starts orders against the shared settings store and checks what newOrder() leaves behind. Each
// data row writes its business names to the settings first, then starts the order with signal
// spies attached, so both the final values and the number of signals are checked. A last test
// builds two orders side by side to check the defaults and the shared list of state labels.
class TestOrderNew : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initApplicationFolders(); }
    void newOrder_data();
    void newOrder();
    void constructed();
};

void TestOrderNew::newOrder_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QVariantMap>("expected");
    QTest::newRow("none") << QStringList() << QVariantMap();
    QTest::newRow("one") << QStringList{QStringLiteral("Shutters Ltd")}
                         << QVariantMap{
                                {QStringLiteral("AccountName"), QStringLiteral("Shutters Ltd")}};
    // Two names give no AccountName at all: the name is filled in only when there is exactly one
    // to choose.
    QTest::newRow("two") << QStringList{QStringLiteral("North"), QStringLiteral("South")}
                         << QVariantMap();
}

void TestOrderNew::newOrder()
{
    QFETCH(QStringList, names);
    QFETCH(QVariantMap, expected);
    // The settings outlive a row, so names from the previous row or run must go first; "one" would
    // otherwise leave busNames/0 behind.
    Utils::iniSettings->remove(QStringLiteral("busNames"));
    for (int i = 0; i < names.size(); ++i)
        Utils::iniSettings->setValue(QStringLiteral("busNames/%1").arg(i), names.at(i));

    VeskOrder order;
    // A non-empty map gives the reset something to change. It is set before the spies are
    // attached, so this assignment is not counted.
    order.set_properties({{QStringLiteral("pif"), true}});
    QSignalSpy props(&order, &VeskOrder::propertiesChanged);
    QSignalSpy confirmed(&order, &VeskOrder::confirmedChanged);
    order.newOrder();
    QCOMPARE(order.properties(), expected);
    QCOMPARE(props.count(), 1); // the reset by clear(), never the account name
    QCOMPARE(props.at(0).at(0).toMap(), QVariantMap());
    QVERIFY(order.confirmed());
    QCOMPARE(confirmed.count(), 1);
    QVERIFY(!order.orderID().isEmpty());
    QVERIFY(Utils::isValidOrderID(order.orderID()));
}

void TestOrderNew::constructed()
{
    VeskOrder first;
    VeskOrder second;
    // Compared after two constructions, so a constructor that appended to the shared list would
    // show here.
    QCOMPARE(orderStateLabels,
             QStringList({QString(), QStringLiteral("Received"), QStringLiteral("In Progress"),
                          QStringLiteral("Queued for sending"), QStringLiteral("Sent"),
                          QStringLiteral("Queued for sending")}));
    QCOMPARE(second.orderState(), 0);
    QCOMPARE(second.numWarns(), 0);
    QCOMPARE(second.apmins(), 30);
    QVERIFY(second.sendEmailToCustomer());
    QVERIFY(!second.getVeskOrderItem());
}

QTEST_MAIN(TestOrderNew)
#include "tst_ordernew.moc"
