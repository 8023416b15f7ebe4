// Clearing the order: every item leaves the lists and is destroyed, the fields take their cleared
// values (three of them from the settings store), and the bound fields announce their reset.
#include "foundation/appsettings.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/qqmlvariantlistmodel.h"
#include "foundation/utils.h"
#include "order/optiongroup.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"
#include "tests/support/testsupport.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

// Each test puts a VeskOrder into a known state, calls clear() and checks what is left in its
// lists, fields and signals. init() stores the three settings first, because a VeskOrder takes
// cleared values from them. Tests that need the lists call createModels() before fill(), which
// appends to models that are otherwise null. m_items follows the filled items past clear(), so
// that leaving a list and being destroyed can be checked as two steps.
class TestOrderClear : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first init(), which already writes to the settings store.
    void initTestCase() { TestSupport::initApplicationFolders(); }
    void init();
    void clearsItemsInRooms();
    void clearedValues_data();
    void clearedValues();
    void bindableFieldsSignal();
    void nonFiniteFittingSetting();
    void withoutModels();

private:
    void fill(VeskOrder& order);
    // A QPointer turns null when its object is destroyed, so reading these after clear() never
    // touches a dead item.
    QList<QPointer<VeskOrderItem>> m_items;
};

// QtTest calls this before every test function and every data row, so the text values
// nonFiniteFittingSetting() stores do not reach the next test.
void TestOrderClear::init()
{
    Utils::settings->setValue(QStringLiteral("fit_d"), 25);
    Utils::settings->setValue(QStringLiteral("rw_d"), 250);
    Utils::settings->setValue(QStringLiteral("qprc_b"), true);
    // fill() picks the current item by index, so entries left from an earlier fill would shift
    // at(1) away from the first Lounge item.
    m_items.clear();
}

// Items in Hall, Lounge, Lounge and Kitchen, with Lounge current.
void TestOrderClear::fill(VeskOrder& order)
{
    const QStringList rooms = {QStringLiteral("Hall"), QStringLiteral("Lounge"),
                               QStringLiteral("Lounge"), QStringLiteral("Kitchen")};
    for (const QString& room : rooms) {
        // The order is the item's parent and would destroy it in the end anyway; the test checks
        // that clear() gets there while the order still lives.
        auto* item = new VeskOrderItem(&order);
        item->set_room(room);
        // The group's parent is the item, so it goes when the item goes. The findChildren() check
        // in clearsItemsInRooms() depends on this.
        item->optionsModel()->append(new OptionGroup(item));
        order.orderItemsModel()->append(item);
        // This list holds only the current room's items, so it gets two of the four.
        if (room == QLatin1String("Lounge"))
            order.roomItemsModel()->append(item);
        // Lounge comes twice in the list but is added once, which gives the three rooms the test
        // counts.
        if (!order.roomsModel()->list().contains(room))
            order.roomsModel()->append(room);
        m_items << item;
    }
    order.set_currentRoom(QStringLiteral("Lounge"));
    // Index 1 is the first Lounge item, so the current item belongs to the current room, and
    // getOptionsModel() has a model to return before the clear.
    order.setCurrentOrderItem(m_items.at(1));
}

void TestOrderClear::clearsItemsInRooms()
{
    // Declared before the order so that it is destroyed after it, as createModels() is handed a
    // reference to it.
    QQmlApplicationEngine engine;
    VeskOrder order;
    order.createModels(engine, qobject_cast<QGuiApplication*>(qApp));
    fill(order);
    QCOMPARE(order.roomsModel()->count(), 3);
    QVERIFY(order.getOptionsModel());

    // The spy starts after fill(), so it sees only what clear() removes. The count is not fixed:
    // rows may go singly or as a block.
    QSignalSpy removed(order.orderItemsModel(), &QAbstractItemModel::rowsRemoved);
    order.clear();
    QVERIFY(removed.count() > 0);
    // Items leave the lists first and are destroyed only later, on the event loop.
    for (const auto& item : qAsConst(m_items))
        QVERIFY(item);
    // No event loop runs inside a test, so the pending deletions are delivered by hand. They have
    // to be asked for by type; a null receiver means those of all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(order.orderItemsModel()->count(), 0);
    QCOMPARE(order.roomItemsModel()->count(), 0);
    QCOMPARE(order.roomsModel()->count(), 0);
    for (const auto& item : qAsConst(m_items))
        QVERIFY(!item);
    // The current item was one of the destroyed ones, so both getters have to return null and not
    // a stale pointer.
    QVERIFY(!order.getVeskOrderItem());
    QVERIFY(!order.getOptionsModel());
    QCOMPARE(order.currentRoom(), QString());
    // findChildren() searches the whole tree, so a group moved from its item to the order would
    // also be found.
    QVERIFY(order.findChildren<OptionGroup*>().isEmpty());
}

// Each name is either a Qt property of VeskOrder or a key of the hash in clearedValues().
void TestOrderClear::clearedValues_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("apmins") << "apmins" << QVariant(30);
    QTest::newRow("sendEmailToCustomer") << "sendEmailToCustomer" << QVariant(true);
    QTest::newRow("confirmed") << "confirmed" << QVariant(false);
    // This and the next two rows expect what init() stored: 25, 250 and true.
    QTest::newRow("fittingCost") << "fittingCost" << QVariant(25.0);
    QTest::newRow("turnAllowance") << "turnAllowance" << QVariant(250.0);
    QTest::newRow("perItemPrice") << "perItemPrice" << QVariant(true);
    QTest::newRow("xto") << "xto" << QVariant(QString());
    QTest::newRow("xfrom") << "xfrom" << QVariant(QString());
    QTest::newRow("otid") << "otid" << QVariant(QString());
    QTest::newRow("supplierRcpt") << "supplierRcpt" << QVariant(QString());
    QTest::newRow("orderID") << "orderID" << QVariant(QString());
    QTest::newRow("manOrderID") << "manOrderID" << QVariant(QString());
    QTest::newRow("deposit") << "deposit" << QVariant(0.0);
    QTest::newRow("changed") << "changed" << QVariant(false);
    QTest::newRow("appointment") << "appointment" << QVariant(QDateTime());
    QTest::newRow("properties") << "properties" << QVariant(QVariantMap());
    // Left as they were: set by the next item processing, or only written with an appointment.
    QTest::newRow("apType kept") << "apType" << QVariant(QStringLiteral("fitting"));
    QTest::newRow("orderState kept") << "orderState" << QVariant(int(VeskOrder::ForPosting));
    QTest::newRow("warning kept") << "warning" << QVariant(QStringLiteral("Too wide"));
    QTest::newRow("numWarns kept") << "numWarns" << QVariant(1);
}

// Every row fills the same fields, clears once and compares one of them.
void TestOrderClear::clearedValues()
{
    QFETCH(QString, name);
    QFETCH(QVariant, expected);
    VeskOrder order;
    order.xto = order.xfrom = order.otid = order.supplierRcpt = QStringLiteral("AB");
    order.assign_orderID(QStringLiteral("240305-3AB-12"));
    order.set_manOrderID(QStringLiteral("ref 7"));
    order.set_apmins(90);
    // The cleared value is true, so the field has to start as false for the row to prove anything.
    order.set_sendEmailToCustomer(false);
    order.set_confirmed(true);
    order.set_fittingCost(3);
    order.set_deposit(50);
    order.set_changed(true);
    order.set_appointment(QDateTime::currentDateTime());
    order.set_properties({{QStringLiteral("pif"), true}});
    order.set_apType(QStringLiteral("fitting"));
    order.set_orderState(VeskOrder::ForPosting);
    order.assign_warning(QStringLiteral("Too wide"));
    order.assign_numWarns(1);

    order.clear();
    // Built after clear(), so it holds the cleared values of the fields the test reads directly
    // and not through property().
    const QHash<QString, QVariant> fields = {
        {QStringLiteral("turnAllowance"), order.turnAllowance()},
        {QStringLiteral("xto"), order.xto},
        {QStringLiteral("xfrom"), order.xfrom},
        {QStringLiteral("otid"), order.otid},
        {QStringLiteral("supplierRcpt"), order.supplierRcpt},
    };
    const QVariant actual =
        fields.contains(name) ? fields.value(name) : order.property(qPrintable(name));
    QCOMPARE(actual, expected);
}

// The spies are made after the setters, so only the signals of clear() are counted: deposit goes
// from 20 to 0 and announces 0 once.
void TestOrderClear::bindableFieldsSignal()
{
    VeskOrder order;
    order.set_deposit(20);
    order.set_jobNotes(QStringLiteral("Back door"));
    QSignalSpy deposit(&order, &VeskOrder::depositChanged);
    QSignalSpy notes(&order, &VeskOrder::jobNotesChanged);
    QSignalSpy orderNotes(&order, &VeskOrder::orderNotesChanged);
    order.clear();
    QCOMPARE(deposit.count(), 1);
    QCOMPARE(deposit.at(0).at(0).toDouble(), 0.0);
    QCOMPARE(notes.count(), 1);
    QCOMPARE(notes.at(0).at(0).toString(), QString());
    // orderNotes was empty already, and a field that does not change stays silent.
    QCOMPARE(orderNotes.count(), 0);
}

// Qt converts the texts "inf" and "nan" to doubles without an error, so a successful conversion is
// not enough. The fitting cost falls back to 0 and the turn allowance to 300.
void TestOrderClear::nonFiniteFittingSetting()
{
    Utils::settings->setValue(QStringLiteral("fit_d"), QStringLiteral("inf"));
    Utils::settings->setValue(QStringLiteral("rw_d"), QStringLiteral("nan"));
    // Made after the settings are stored, as the first two checks look at a new order with no
    // clear() in between.
    VeskOrder order;
    QCOMPARE(order.fittingCost(), 0.0);
    QCOMPARE(order.turnAllowance(), 300.0);
    Utils::settings->setValue(QStringLiteral("fit_d"), QStringLiteral("12.5"));
    // clear() reads the store again, so the order picks up 12.5 although it was made while the
    // setting was unusable.
    order.clear();
    QCOMPARE(order.fittingCost(), 12.5);
}

// createModels() is never called here, so the model getters return null and clear() has to do its
// work without them.
void TestOrderClear::withoutModels()
{
    VeskOrder order;
    order.set_currentRoom(QStringLiteral("Hall"));
    order.clear();
    QCOMPARE(order.currentRoom(), QString());
    QVERIFY(!order.orderItemsModel());
    QVERIFY(!order.getOptionsModel());
}

QTEST_MAIN(TestOrderClear)
#include "tst_orderclear.moc"
