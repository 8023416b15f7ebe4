/*
 * Checks how BusinessManager finds its address rows and who frees the row objects. A table of
 * calls feeds one test, which seeds the addresses, starts a manager and compares the answer with
 * the row, item or ID named in the table. Seeding has to come before initController, because the
 * rows are read from the manager straight after it. A second test switches account and removes a
 * row, and follows the objects through guarded pointers.
 */
#include "addressfixture.h"
#include "admin/businessitem.h"
#include "admin/businessmanager.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTest>

class TestBusinessRows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::initApplicationFolders(); }
    void access_data();
    void access();
    void replacedRowsAreFreed();
};

void TestBusinessRows::access_data()
{
    QTest::addColumn<int>("seeded");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("arg");
    QTest::addColumn<int>("row"); // the row expected, -1 for none
    QTest::addColumn<QString>("id");

    QTest::newRow("item -1") << 4 << "item"
                             << "-1" << -1 << "";
    QTest::newRow("item at count") << 4 << "item"
                                   << "4" << -1 << "";
    QTest::newRow("item 2") << 4 << "item"
                            << "2" << 2 << "";
    QTest::newRow("index of 2") << 4 << "indexOf"
                                << "2" << 2 << "";
    QTest::newRow("index of unknown") << 4 << "indexOf"
                                      << "99" << -1 << "";
    QTest::newRow("index of 02, exact text") << 4 << "indexOf"
                                             << "02" << -1 << "";
    QTest::newRow("index of empty") << 4 << "indexOf"
                                    << "" << -1 << "";
    QTest::newRow("by ID 3") << 4 << "byID"
                             << "3" << 3 << "";
    // An unknown ID falls back to the first row, while indexOf answers -1 for the same text.
    // Without rows there is nothing to fall back to, so the next case expects no item.
    QTest::newRow("by unknown ID is row 0") << 4 << "byID"
                                            << "99" << 0 << "";
    QTest::newRow("by ID without rows") << 0 << "byID"
                                        << "99" << -1 << "";
    QTest::newRow("ID of row 1") << 4 << "idOf"
                                 << "1" << -1 << "1";
    QTest::newRow("ID of row -1") << 4 << "idOf"
                                  << "-1" << -1 << "";
    QTest::newRow("ID of a huge row") << 4 << "idOf"
                                      << "2147483647" << -1 << "";
}

void TestBusinessRows::access()
{
    QFETCH(int, seeded);
    QFETCH(QString, op);
    QFETCH(QString, arg);
    QFETCH(int, row);
    QFETCH(QString, id);

    seedAddresses(seeded);
    BusinessManager m;
    m.initController();
    // The expected item comes from the model, so the pointers must be identical, not just equal in
    // content. A row of -1 gives nullptr.
    BusinessItem* expected = m.getBusinessItems()->count() > row && row >= 0
        ? qobject_cast<BusinessItem*>(m.getBusinessItems()->get(row))
        : nullptr;
    if (op == "item")
        QCOMPARE(m.getBusinessItem(arg.toInt()), expected);
    else if (op == "indexOf")
        QCOMPARE(m.getIndexFromID(arg), row);
    else if (op == "byID")
        QCOMPARE(m.getBusinessFromID(arg), expected);
    else
        QCOMPARE(m.getIDFromIndex(arg.toInt()), id);
}

void TestBusinessRows::replacedRowsAreFreed()
{
    seedAddresses(2);
    BusinessManager m;
    m.initController();
    QPointer<BusinessItem> replaced = m.getBusinessItem(0);
    QVERIFY(replaced);
    QCOMPARE(replaced->parent(), &m);

    // This replaces the rows, so row 0 now holds another object than the one guarded above.
    m.selectAccount("C234567");
    QPointer<BusinessItem> removed = m.getBusinessItem(0);
    QPointer<BusinessItem> kept = m.getBusinessItem(1);
    QVERIFY(m.remove(0));
    // No event loop runs here, so objects given to deleteLater() stay alive until their posted
    // delete events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(replaced.isNull());
    QVERIFY(removed.isNull());
    QVERIFY(kept);
    QCOMPARE(kept->parent(), &m);
    // The former row 1 moves up to row 0 as the same object.
    QCOMPARE(m.getBusinessItem(0), kept.data());
    QCOMPARE(kept->deliveryName(), QString("Yard"));
}

QTEST_GUILESS_MAIN(TestBusinessRows)
#include "tst_business_rows.moc"
