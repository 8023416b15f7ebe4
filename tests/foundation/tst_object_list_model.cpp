/*
 * Pins down the behaviour of a list model that exposes the properties of its QObject items as
 * roles. Most tests build a Fixture, fill the model, attach a recorder and only then make the
 * change under test, so the recorded log holds just the signals of that change. Expected logs are
 * compared as whole lists, which makes signal order and the absence of extra signals part of the
 * contract. Deletion of removed items is deferred, so tests about lifetime must flush the posted
 * deletions before they look at a QPointer.
 */
#include "foundation/qqmlobjectlistmodel.h"
#include "tests/foundation/modelrecorder.h"
#include "tests/foundation/testitem.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <memory>

using Model = QQmlObjectListModel<TestItem>;

namespace {

// Must run before each model is constructed: the message is announced for one occurrence, and
// QTest fails the test if it does not arrive. TestItem has a property called "model", which is
// what triggers it.
void expectRoleWarning()
{
    QTest::ignoreMessage(QtWarningMsg,
                         "Can't have \"model\" as a role name in QQmlObjectListModel<TestItem>");
}

// A model under the fatal model tester, with a recorder, over items its holder owns.
struct Fixture
{
    explicit Fixture(const QByteArray& displayRole = {}, const QByteArray& uidRole = {})
    {
        expectRoleWarning();
        model = std::make_unique<Model>(nullptr, displayRole, uidRole);
        // Parented to the model, so it lives as long as the model does; in Fatal mode an
        // inconsistent signal or index aborts the run instead of failing a single check.
        new QAbstractItemModelTester(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal, model.get());
    }
    // The item has a parent already, so the model does not adopt it and removing its row leaves it
    // alive. Tests of adoption create a parentless TestItem instead.
    TestItem* item(const QString& name) { return new TestItem(name, &holder); }
    void fill(int rows)
    {
        for (int i = 0; i < rows; ++i)
            model->append(item(QStringLiteral("i%1").arg(i)));
    }
    // Call this after the preparing steps, since signals emitted earlier are not in the log.
    ModelRecorder* record() { return new ModelRecorder(model.get()); }
    QStringList names() const
    {
        QStringList n;
        for (TestItem* it : model->items())
            n.append(it ? it->objectName() : QStringLiteral("null"));
        return n;
    }

    // Declared before the model so that it is destroyed after it: members go in reverse order, and
    // the items are still alive when the model is torn down. destroyedAfterItems() covers the
    // opposite order.
    QObject holder;
    std::unique_ptr<Model> model;
};

// Delivers the deletions requested through deleteLater(). No event loop runs inside a test
// function, so without this call the objects would still exist and the QPointer checks would see
// them.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestObjectListModel : public QObject
{
    Q_OBJECT
private slots:
    void roles_data();
    void roles();
    void operations_data();
    void operations();
    void data_data();
    void data();
    void setData_data();
    void setData();
    void propertyChange_data();
    void propertyChange();
    void lookups();
    void nullEntries();
    void ownership_data();
    void ownership();
    void twiceListedItem();
    void notifyingRowFollowsItem_data();
    void notifyingRowFollowsItem();
    void uidIndex();
    void destroyedAfterItems();
};

void TestObjectListModel::roles_data()
{
    QTest::addColumn<QByteArray>("displayRole");
    QTest::newRow("no display role") << QByteArray();
    QTest::newRow("display role") << QByteArray("a");
}

void TestObjectListModel::roles()
{
    QFETCH(QByteArray, displayRole);
    Fixture f(displayRole);
    // Roles count up from 256 (Qt::UserRole): the object itself first, then its properties. The
    // rejected name "model" still uses up its number, so 260 is missing and "note" gets 261.
    QHash<int, QByteArray> expected{
        {256, "qtObject"}, {257, "objectName"}, {258, "a"}, {259, "b"}, {261, "note"}};
    // A display property adds Qt::DisplayRole (0) as a second way to the same value; its own role,
    // 258 for "a", stays in the table.
    if (!displayRole.isEmpty())
        expected.insert(0, "display");
    QCOMPARE(f.model->roleNames(), expected);
    QCOMPARE(f.model->roleForName("a"), 258);
    QCOMPARE(f.model->roleForName("model"), -1);
    QCOMPARE(f.model->roleForName("nothing"), -1);
}

void TestObjectListModel::operations_data()
{
    // An operation is written as a name with up to two numbers, such as "move:0:2". In the
    // expected logs the count recorded with "inserted" or "removed" is still the old one, and
    // countChanged follows with the new one: appending to three rows logs count=3, then count=4.
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QStringList>("names");

    const QStringList three{"i0", "i1", "i2"};
    QTest::newRow("append to empty")
        << 0 << "append"
        << QStringList{"aboutToInsert 0 0", "inserted 0 0 count=0", "countChanged count=1"}
        << QStringList{"n"};
    QTest::newRow("append") << 3 << "append"
                            << QStringList{"aboutToInsert 3 3", "inserted 3 3 count=3",
                                           "countChanged count=4"}
                            << QStringList{"i0", "i1", "i2", "n"};
    QTest::newRow("prepend") << 3 << "prepend"
                             << QStringList{"aboutToInsert 0 0", "inserted 0 0 count=3",
                                            "countChanged count=4"}
                             << QStringList{"n", "i0", "i1", "i2"};
    QTest::newRow("insert 1") << 3 << "insert:1"
                              << QStringList{"aboutToInsert 1 1", "inserted 1 1 count=3",
                                             "countChanged count=4"}
                              << QStringList{"i0", "n", "i1", "i2"};
    QTest::newRow("insert at end")
        << 3 << "insert:3"
        << QStringList{"aboutToInsert 3 3", "inserted 3 3 count=3", "countChanged count=4"}
        << QStringList{"i0", "i1", "i2", "n"};
    // A list goes in as one announced range, rows 3 to 4, with a single countChanged, not as two
    // separate insertions.
    QTest::newRow("append list") << 3 << "appendList"
                                 << QStringList{"aboutToInsert 3 4", "inserted 3 4 count=3",
                                                "countChanged count=5"}
                                 << QStringList{"i0", "i1", "i2", "n", "m"};
    QTest::newRow("append empty list") << 3 << "appendEmptyList" << QStringList{} << three;
    QTest::newRow("remove row") << 3 << "removeAt:1"
                                << QStringList{"aboutToRemove 1 1", "removed 1 1 count=3",
                                               "countChanged count=2"}
                                << QStringList{"i0", "i2"};
    QTest::newRow("remove object")
        << 3 << "removeObj:2"
        << QStringList{"aboutToRemove 2 2", "removed 2 2 count=3", "countChanged count=2"}
        << QStringList{"i0", "i1"};
    QTest::newRow("clear") << 3 << "clear"
                           << QStringList{"aboutToRemove 0 2", "removed 0 2 count=3",
                                          "countChanged count=0"}
                           << QStringList{};
    QTest::newRow("clear empty") << 0 << "clear" << QStringList{} << QStringList{};
    // Both argument orders give the same result: the higher row travels to the lower one. move:0:2
    // and move:2:0 each announce row 2 going to 0 and turn i0 i1 i2 into i2 i0 i1.
    QTest::newRow("move 0 2") << 3 << "move:0:2"
                              << QStringList{"aboutToMove 2 2 to 0", "moved 2 2 to 0"}
                              << QStringList{"i2", "i0", "i1"};
    QTest::newRow("move 2 0") << 3 << "move:2:0"
                              << QStringList{"aboutToMove 2 2 to 0", "moved 2 2 to 0"}
                              << QStringList{"i2", "i0", "i1"};
    QTest::newRow("move 1 2") << 3 << "move:1:2"
                              << QStringList{"aboutToMove 2 2 to 1", "moved 2 2 to 1"}
                              << QStringList{"i0", "i2", "i1"};

    // What QML can pass: nothing changes and nothing is emitted.
    const QStringList none;
    QTest::newRow("append null") << 3 << "appendNull" << none << three;
    QTest::newRow("append other class") << 3 << "appendOther" << none << three;
    QTest::newRow("prepend other class") << 3 << "prependOther" << none << three;
    QTest::newRow("insert other class") << 3 << "insertOther" << none << three;
    QTest::newRow("insert -1") << 3 << "insert:-1" << none << three;
    QTest::newRow("insert past end") << 3 << "insert:4" << none << three;
    QTest::newRow("remove -1") << 3 << "removeAt:-1" << none << three;
    QTest::newRow("remove count") << 3 << "removeAt:3" << none << three;
    // The largest 32-bit int: a range check that adds one to the row before comparing would
    // overflow here.
    QTest::newRow("remove huge") << 3 << "removeAt:2147483647" << none << three;
    QTest::newRow("remove absent object") << 3 << "removeAbsent" << none << three;
    QTest::newRow("remove other class") << 3 << "removeOther" << none << three;
    QTest::newRow("move same row") << 3 << "move:1:1" << none << three;
    QTest::newRow("move past end") << 3 << "move:0:3" << none << three;
    QTest::newRow("move -1") << 3 << "move:-1:0" << none << three;
}

void TestObjectListModel::operations()
{
    QFETCH(int, rows);
    QFETCH(QString, op);
    QFETCH(QStringList, log);
    QFETCH(QStringList, names);

    Fixture f;
    f.fill(rows);
    // Taken before the change, because Qt moves persistent indexes along with the announced rows.
    // After insert:1 the index of i1 has gone from row 1 to row 2, and at(2) must then return i1.
    QList<QPair<QPersistentModelIndex, TestItem*>> before;
    for (int r = 0; r < rows; ++r)
        before.append({QPersistentModelIndex(f.model->index(r)), f.model->at(r)});
    ModelRecorder* rec = f.record();

    // value() returns an empty string past the end of the list and toInt() turns that into 0, so
    // operations without numbers simply get 0 for both arguments.
    const QStringList parts = op.split(QLatin1Char(':'));
    const int a1 = parts.value(1).toInt();
    const int a2 = parts.value(2).toInt();
    const QString& name = parts.first();
    // A QObject that is not a TestItem. The base interface takes plain QObject pointers, so the
    // type can only be checked at run time.
    OtherItem other;
    // Through the base, as QML calls them.
    QQmlObjectListModelBase* model = f.model.get();
    if (name == "append")
        model->append(f.item("n"));
    else if (name == "prepend")
        model->prepend(f.item("n"));
    else if (name == "insert")
        model->insert(a1, f.item("n"));
    else if (name == "appendList")
        f.model->append(QList<TestItem*>{f.item("n"), f.item("m")});
    else if (name == "appendEmptyList")
        f.model->append(QList<TestItem*>{});
    else if (name == "removeAt")
        model->remove(a1);
    else if (name == "removeObj")
        model->remove(f.model->at(a1));
    else if (name == "clear")
        model->clear();
    else if (name == "move")
        model->move(a1, a2);
    else if (name == "appendNull")
        model->append(static_cast<QObject*>(nullptr));
    else if (name == "appendOther")
        model->append(&other);
    else if (name == "prependOther")
        model->prepend(&other);
    else if (name == "insertOther")
        model->insert(1, &other);
    else if (name == "removeAbsent")
        model->remove(static_cast<QObject*>(f.item("absent")));
    else if (name == "removeOther")
        model->remove(&other);
    else
        QFAIL("unknown operation");

    QCOMPARE(rec->log, log);
    QCOMPARE(f.names(), names);
    QCOMPARE(f.model->count(), names.size());
    QCOMPARE(f.model->rowCount(), names.size());
    QCOMPARE(f.model->isEmpty(), names.isEmpty());
    // Announcements and contents agree: a persistent index still points at its item.
    for (const auto& p : before) {
        // An index turns invalid when its row is removed, and then the item must have left the
        // list too. After removeAt:1 this applies to i1, while the index of i2 moves to row 1.
        if (p.first.isValid())
            QCOMPARE(f.model->at(p.first.row()), p.second);
        else
            QVERIFY(!f.model->contains(p.second));
    }
}

void TestObjectListModel::data_data()
{
    QTest::addColumn<QByteArray>("displayRole");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("display without a name") << QByteArray() << 0 << 0 << QVariant();
    QTest::newRow("display role property") << QByteArray("a") << 0 << 0 << QVariant("A");
    QTest::newRow("objectName") << QByteArray() << 0 << 257 << QVariant("x");
    QTest::newRow("property") << QByteArray() << 0 << 259 << QVariant("B");
    QTest::newRow("plain property") << QByteArray() << 0 << 261 << QVariant("N");
    // Number 260 belongs to the rejected "model" property, so it yields nothing although the item
    // carries a value there.
    QTest::newRow("skipped role") << QByteArray() << 0 << 260 << QVariant();
    QTest::newRow("unknown role") << QByteArray() << 0 << 999 << QVariant();
    QTest::newRow("row past end") << QByteArray("a") << 1 << 258 << QVariant();
    QTest::newRow("row -1") << QByteArray("a") << -1 << 0 << QVariant();
}

void TestObjectListModel::data()
{
    QFETCH(QByteArray, displayRole);
    QFETCH(int, row);
    QFETCH(int, role);
    QFETCH(QVariant, expected);

    Fixture f(displayRole);
    TestItem* item = f.item("x");
    item->setProperty("a", "A");
    item->setProperty("b", "B");
    item->setProperty("note", "N");
    // Set to a real value so that the empty result for role 260 cannot come from an empty
    // property.
    item->setProperty("model", "M");
    f.model->append(item);
    // The model has one row, so rows 1 and -1 are outside it and must give an empty variant even
    // for a role that exists.
    QCOMPARE(f.model->data(f.model->index(row), role), expected);
    QCOMPARE(f.model->data(f.model->index(0), 256).value<QObject*>(), item);
}

void TestObjectListModel::setData_data()
{
    QTest::addColumn<QByteArray>("displayRole");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("property") << QByteArray() << 258 << true << "new"
                              << QStringList{"dataChanged 0 0 258"};
    // Writing through the display role reaches the property behind it. A single dataChanged names
    // both roles, the property's own first and then 0.
    QTest::newRow("display role") << QByteArray("a") << 0 << true << "new"
                                  << QStringList{"dataChanged 0 0 258,0"};
    QTest::newRow("display without a name") << QByteArray() << 0 << false << "old" << QStringList{};
    // The object role is read-only: the call returns false, the property keeps "old" and nothing
    // is emitted.
    QTest::newRow("qtObject") << QByteArray() << 256 << false << "old" << QStringList{};
    QTest::newRow("unknown role") << QByteArray() << 999 << false << "old" << QStringList{};
}

void TestObjectListModel::setData()
{
    QFETCH(QByteArray, displayRole);
    QFETCH(int, role);
    QFETCH(bool, result);
    QFETCH(QString, a);
    QFETCH(QStringList, log);

    Fixture f(displayRole);
    TestItem* item = f.item("x");
    item->setProperty("a", "old");
    f.model->append(item);
    ModelRecorder* rec = f.record();
    QCOMPARE(f.model->setData(f.model->index(0), QStringLiteral("new"), role), result);
    QCOMPARE(item->property("a").toString(), a);
    QCOMPARE(rec->log, log);
    // Row 1 does not exist, so the write is refused even though role 258 is writable.
    QVERIFY(!f.model->setData(f.model->index(1), QStringLiteral("new"), 258));
}

void TestObjectListModel::propertyChange_data()
{
    QTest::addColumn<QByteArray>("displayRole");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QStringList>("log");

    // The item stands at rows 1 and 2: the first occurrence is reported.
    QTest::newRow("notifying") << QByteArray() << QByteArray("b")
                               << QStringList{"dataChanged 1 1 259"};
    QTest::newRow("display role property")
        << QByteArray("a") << QByteArray("a") << QStringList{"dataChanged 1 1 258,0"};
    // Role 0 is reported only along with the property it mirrors: with "a" as display property, a
    // change of "b" names 259 alone.
    QTest::newRow("other than display")
        << QByteArray("a") << QByteArray("b") << QStringList{"dataChanged 1 1 259"};
    QTest::newRow("objectName") << QByteArray() << QByteArray("objectName")
                                << QStringList{"dataChanged 1 1 257"};
    // "note" is a readable role without a change signal, so the model has nothing to react to and
    // the log stays empty.
    QTest::newRow("not notifying") << QByteArray("a") << QByteArray("note") << QStringList{};
    QTest::newRow("not a role") << QByteArray() << QByteArray("model") << QStringList{};
}

void TestObjectListModel::propertyChange()
{
    QFETCH(QByteArray, displayRole);
    QFETCH(QByteArray, property);
    QFETCH(QStringList, log);

    Fixture f(displayRole);
    // One filler row puts the item at rows 1 and 2, so a report for row 0 by default would not
    // pass unnoticed.
    f.fill(1);
    TestItem* item = f.item("x");
    f.model->append(item);
    f.model->append(item);
    ModelRecorder* rec = f.record();
    // Set on the item directly and not through setData(), so a dataChanged can only come from the
    // model listening to the item.
    item->setProperty(property.constData(), QStringLiteral("changed"));
    QCOMPARE(rec->log, log);
}

void TestObjectListModel::lookups()
{
    Fixture f;
    // Both ends of an empty list give null, as do rows outside the range further down.
    QVERIFY(!f.model->getFirst());
    QVERIFY(!f.model->getLast());
    f.fill(3);
    OtherItem other;
    TestItem* absent = f.item("absent");
    QObject* row1 = f.model->at(1);
    QCOMPARE(f.model->get(1), row1);
    QCOMPARE(f.model->getFirst(), f.model->at(0));
    QCOMPARE(f.model->getLast(), f.model->at(2));
    QVERIFY(!f.model->get(-1));
    QVERIFY(!f.model->get(3));
    QVERIFY(!f.model->at(3));
    // The string overload searches by uid, and this fixture names no uid role; an item with the
    // object name "i1" is therefore not found.
    QVERIFY(!f.model->get(QStringLiteral("i1")));
    QVERIFY(f.model->contains(row1));
    QCOMPARE(f.model->indexOf(row1), 1);
    // An object of another class and a TestItem that was not added get the same answer: not
    // contained, index -1.
    QVERIFY(!f.model->contains(&other));
    QCOMPARE(f.model->indexOf(&other), -1);
    QVERIFY(!f.model->contains(absent));
    QCOMPARE(f.model->indexOf(absent), -1);
    QVERIFY(!f.model->contains(nullptr));
    const QVariantList all = f.model->toVarArray();
    QCOMPARE(all.size(), 3);
    QCOMPARE(all.at(1).value<TestItem*>(), row1);
}

void TestObjectListModel::nullEntries()
{
    Fixture f("a");
    TestItem* item = f.item("x");
    // The list overload keeps null entries, while appending a single null pointer is ignored, as
    // operations() shows. Everything that walks the rows therefore has to cope with null.
    f.model->append(QList<TestItem*>{nullptr, item});
    QCOMPARE(f.model->count(), 2);
    QCOMPARE(f.model->data(f.model->index(0), 256), QVariant());
    QCOMPARE(f.model->data(f.model->index(0), 0), QVariant());
    QVERIFY(!f.model->get(0));
    // The null row keeps its place in the array, so positions there still match model rows.
    QCOMPARE(f.model->toVarArray().size(), 2);
    ModelRecorder* rec = f.record();
    item->setProperty("a", "v");
    QCOMPARE(rec->log, QStringList{"dataChanged 1 1 258,0"});
    // Removes the null row first, then the real one through clear(): both paths have to skip
    // disconnecting and deleting where there is no object.
    f.model->remove(0);
    f.model->clear();
    QCOMPARE(f.model->count(), 0);
}

void TestObjectListModel::ownership_data()
{
    // An item without a parent is adopted when it is added and deleted once it leaves the list; an
    // item with another parent is only dropped from the list and survives.
    QTest::addColumn<bool>("adopted");
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("survives");

    QTest::newRow("adopted, remove row") << true << "removeAt" << false;
    QTest::newRow("adopted, remove object") << true << "removeObj" << false;
    QTest::newRow("adopted, clear") << true << "clear" << false;
    QTest::newRow("other parent, remove row") << false << "removeAt" << true;
    QTest::newRow("other parent, clear") << false << "clear" << true;
}

void TestObjectListModel::ownership()
{
    QFETCH(bool, adopted);
    QFETCH(QString, op);
    QFETCH(bool, survives);

    Fixture f;
    f.fill(1);
    // The filler occupies row 0, so this item is at row 1, which is the row the "removeAt" case
    // removes.
    QPointer<TestItem> item = adopted ? new TestItem(QStringLiteral("x")) : f.item("x");
    f.model->append(item.data());
    QCOMPARE(item->parent(), adopted ? static_cast<QObject*>(f.model.get()) : &f.holder);
    if (op == "removeAt")
        f.model->remove(1);
    else if (op == "removeObj")
        f.model->remove(static_cast<QObject*>(item.data()));
    else
        f.model->clear();
    // The QPointer is still set here because deletion waits in the event queue; flushDeletes()
    // then carries it out for adopted items.
    QVERIFY(item); // never deleted while the removal is being reported
    flushDeletes();
    QCOMPARE(bool(item), survives);
    if (item) {
        // A removed item no longer reports to the model.
        ModelRecorder* rec = f.record();
        item->setProperty("a", "v");
        QCOMPARE(rec->log, QStringList{});
    }
}

// An adopted item that occupies several rows may be deleted only when its last row goes. The rows
// are x y x: removing row 0 leaves y x, so x must survive and now report at row 1; removing that
// row as well releases it.
void TestObjectListModel::twiceListedItem()
{
    Fixture f;
    QPointer<TestItem> item = new TestItem(QStringLiteral("x"));
    f.model->append(item.data());
    f.model->append(f.item("y"));
    f.model->append(item.data());
    f.model->remove(0);
    flushDeletes();
    QVERIFY(item);
    ModelRecorder* rec = f.record();
    item->setProperty("a", "v");
    QCOMPARE(rec->log, QStringList{"dataChanged 1 1 258"});
    f.model->remove(1);
    flushDeletes();
    QVERIFY(!item);

    QPointer<TestItem> twice = new TestItem(QStringLiteral("z"));
    // clear() meets the same pointer in two rows and must still end with one clean deletion.
    f.model->append(QList<TestItem*>{twice, twice});
    f.model->clear();
    flushDeletes();
    QVERIFY(!twice);
}

void TestObjectListModel::notifyingRowFollowsItem_data()
{
    // The row column is where "i2" stands after the change. For example, removing row 0 shifts it
    // from 2 to 1, and inserting there shifts it to 3.
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("row");

    // Item "i2" has notified once at row 2 before the list changes.
    QTest::newRow("unchanged") << "none" << 2;
    QTest::newRow("moved up") << "move" << 0;
    QTest::newRow("row inserted before") << "insert" << 3;
    QTest::newRow("row removed before") << "remove" << 1;
    QTest::newRow("refilled in reverse") << "refill" << 3;
}

void TestObjectListModel::notifyingRowFollowsItem()
{
    QFETCH(QString, change);
    QFETCH(int, row);

    Fixture f;
    f.fill(5);
    TestItem* item = f.model->at(2);
    // The first notification gives the model a chance to remember row 2 for this item; each change
    // below would make such a remembered row stale.
    item->setProperty("b", QStringLiteral("first"));
    if (change == QLatin1String("move"))
        f.model->move(2, 0);
    else if (change == QLatin1String("insert"))
        f.model->insert(0, f.item(QStringLiteral("new")));
    else if (change == QLatin1String("remove"))
        f.model->remove(0);
    else if (change == QLatin1String("refill")) {
        // A copy taken before clear(). Reversing gives i4 i3 i2 i1 i0; adding "new" in front and
        // dropping i0 gives new i4 i3 i2 i1, so the count is again 5 but i2 is at row 3. The items
        // survive clear() because the holder owns them.
        QList<TestItem*> reversed = f.model->items();
        std::reverse(reversed.begin(), reversed.end());
        reversed.prepend(f.item(QStringLiteral("new")));
        reversed.removeLast();
        f.model->clear();
        f.model->append(reversed);
    }
    // Attached only now, so the log contains the second notification alone.
    ModelRecorder* rec = f.record();
    item->setProperty("b", QStringLiteral("second"));
    QCOMPARE(rec->log, QStringList{QStringLiteral("dataChanged %1 %1 259").arg(row)});
}

void TestObjectListModel::uidIndex()
{
    // Property "b" serves as the uid, so get() with a string looks items up by its value.
    Fixture f({}, "b");
    TestItem* x = f.item("x");
    TestItem* y = f.item("y");
    x->setProperty("b", "idx");
    f.model->append(x);
    f.model->append(y); // empty uid: not indexed
    QCOMPARE(f.model->get(QStringLiteral("idx")), x);
    // y is in the list with an empty uid, yet an empty key must not find it.
    QVERIFY(!f.model->get(QString()));
    y->setProperty("b", "idy");
    QCOMPARE(f.model->get(QStringLiteral("idy")), y);
    // A changed uid has to replace its old key: "idx" must stop matching as soon as "moved" starts
    // to.
    x->setProperty("b", "moved");
    QVERIFY(!f.model->get(QStringLiteral("idx")));
    QCOMPARE(f.model->get(QStringLiteral("moved")), x);
    // Removing x drops its key and no other, so y can still be found until clear() empties the
    // index.
    f.model->remove(static_cast<QObject*>(x));
    QVERIFY(!f.model->get(QStringLiteral("moved")));
    QCOMPARE(f.model->get(QStringLiteral("idy")), y);
    f.model->clear();
    QVERIFY(!f.model->get(QStringLiteral("idy")));
}

void TestObjectListModel::destroyedAfterItems()
{
    // At shutdown the items' owner goes first; the model must not touch them when it dies.
    auto owner = std::make_unique<QObject>();
    // Built by hand, since a Fixture would destroy the model before the items.
    expectRoleWarning();
    auto model = std::make_unique<Model>();
    model->append(new TestItem(QStringLiteral("x"), owner.get()));
    // Deletes the item while the model still has a row for it; the model's destructor would read
    // freed memory if it followed the old pointer.
    owner.reset();
    model.reset();
}

QTEST_GUILESS_MAIN(TestObjectListModel)
#include "tst_object_list_model.moc"
