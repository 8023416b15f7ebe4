/*
 * Drives one VeskOrder through adding, selecting, removing, renaming, copying and sorting items by
 * room, and checks the results through the models it publishes to a QML context. The order, its
 * cloud object and the engine are built once on a copied catalogue; before each test the order is
 * emptied, so tests share objects but not items. Items are told apart by width, set from the order
 * in which they were added, so an expected list such as 1, 3 names the items that survived. Model
 * testers stay attached throughout the run.
 */
#include "cloud/cloudcomms.h"
#include "foundation/appsettings.h"
#include "foundation/comboboxmodel.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/qqmlvariantlistmodel.h"
#include "foundation/utils.h"
#include "order/optiongroup.h"
#include "order/ordersortfilterproxymodel.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"
#include "tests/support/testsupport.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTest>
#include <memory>
#include <vector>

using TestSupport::MessageCapture;

namespace {

// Flattens an item's option groups to text such as "group=description", so two items can be
// compared by content although they hold different OptionGroup objects. List order counts in the
// comparison.
QStringList groups(const VeskOrderItem* item)
{
    QStringList out;
    for (const OptionGroup* g : item->optionsModel()->items())
        out << g->optionGroup() + QLatin1Char('=') + g->description();
    return out;
}

}

class tst_Rooms : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<VeskOrder> m_order;
    std::unique_ptr<CloudComms> m_cloud;
    // Kept for the whole run, so the clearing between tests is checked for model consistency too.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;

    VeskOrder& order() { return *m_order; }
    QStringList rooms() const
    {
        QStringList out;
        for (const QVariant& v : m_order->roomsModel()->list())
            out << v.toString();
        return out;
    }
    // One entry per item in the order's own sequence, duplicates kept, whereas rooms() gives each
    // room once.
    QStringList itemRooms() const
    {
        QStringList out;
        for (const VeskOrderItem* item : m_order->orderItemsModel()->items())
            out << item->room();
        return out;
    }
    // Adds one item per room name, each with its position + 1 as its width. The new item is
    // the last of its room's list (adding to another existing room makes its first current).
    void addItems(const QStringList& names)
    {
        for (const QString& room : names) {
            // addBlind returns the size of the room after the add, so count - 1 is the new row.
            // For Hall, Lounge, Hall it returns 1, 1, 2.
            const int count = m_order->addBlind(room);
            // The order already includes the new item here, so widths start at 1 and stay distinct
            // from the 0 of an untouched item.
            m_order->roomItemsModel()->at(count - 1)->set_bl_width(
                m_order->orderItemsModel()->count());
        }
    }
    QList<int> widths(const QQmlObjectListModel<VeskOrderItem>* model) const
    {
        QList<int> out;
        for (const VeskOrderItem* item : model->items())
            out << item->bl_width();
        return out;
    }

private slots:
    void initTestCase()
    {
        // Both names are part of the AppDataLocation path, so they must be set before that path is
        // asked for.
        QCoreApplication::setOrganizationName(QStringLiteral("Vesk"));
        QCoreApplication::setApplicationName(QStringLiteral("Vlo"));
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QVERIFY(TestSupport::copyFixture(QStringLiteral("catalogue"), data));
        QFile::remove(data + QStringLiteral("/README.md"));
        TestSupport::initApplicationFolders();
        m_order = std::make_unique<VeskOrder>();
        // Built on a raw pointer to the order, so the order has to exist first; cleanupTestCase()
        // resets the two the other way round.
        m_cloud = std::make_unique<CloudComms>(m_order.get());
        m_cloud->updateSettings();
        m_engine = std::make_unique<QQmlEngine>();
        // The cast yields null unless the running application is a QGuiApplication, which
        // QTEST_MAIN has to provide.
        m_order->createModels(*m_engine, qobject_cast<QGuiApplication*>(qApp));
        // The element type is spelled out because the models have different static types and a
        // plain braced list would not deduce. Fatal mode aborts at the very change that breaks a
        // model's contract, before a later comparison can blur the cause.
        for (QAbstractItemModel* m : std::initializer_list<QAbstractItemModel*>{
                 m_order->orderItemsModel(), m_order->roomItemsModel(), m_order->roomsModel(),
                 m_order->orderItemsProxyModel()})
            m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
                m, QAbstractItemModelTester::FailureReportingMode::Fatal));
    }

    void init()
    {
        m_order->clear();
        // No event loop runs between tests, so objects given to deleteLater() would linger; a null
        // receiver flushes them for all objects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Undoes the setting made by addBlindCopiesPrevious(), even when that test stopped half
        // way, so other tests run with the key absent.
        Utils::settings->remove(QStringLiteral("copynewitem_b"));
    }

    void cleanupTestCase()
    {
        // Emptied while the testers still watch; they are then dropped before the models they
        // observe can go.
        m_order->clear();
        m_testers.clear();
        // As at shutdown: the order goes before the models' parent, the application.
        m_engine.reset();
        m_cloud.reset();
        m_order.reset();
    }

    void published()
    {
        const QStringList names{"orderItemsModel", "orderItemsProxyModel", "roomItemsModel",
                                "roomsModel",      "roomNamesCBModel",     "controlsCBModel",
                                "fixtypeCBModel",  "measureTypeCBModel",   "productCBModel",
                                "supplierCBModel", "rangeCBModel",         "colourCBModel",
                                "bandCBModel"};
        // An unknown property gives an invalid variant and so a null pointer, which fails with the
        // missing name in the message.
        for (const QString& n : names)
            QVERIFY2(m_engine->rootContext()->contextProperty(n).value<QObject*>(), qPrintable(n));
        // Pins who owns each model: the application holds the two item lists, the order holds the
        // proxy, and the rooms model has no QObject parent.
        QCOMPARE(m_order->orderItemsModel()->parent(), qApp);
        QCOMPARE(m_order->roomItemsModel()->parent(), qApp);
        QCOMPARE(m_order->roomsModel()->parent(), nullptr);
        QCOMPARE(m_order->orderItemsProxyModel()->parent(), m_order.get());
    }

    void addBlindOnEmptyOrder()
    {
        // -1 stands for no position, here because nothing is current yet.
        QCOMPARE(m_order->indexInRoom(), -1);
        QCOMPARE(m_order->addBlind(QStringLiteral("Kitchen")), 1);
        QCOMPARE(rooms(), QStringList{"Kitchen"});
        QCOMPARE(m_order->currentRoom(), QStringLiteral("Kitchen"));
        VeskOrderItem* item = m_order->currentOrderItem();
        QVERIFY(item);
        QCOMPARE(item->room(), QStringLiteral("Kitchen"));
        QCOMPARE(item->bl_product(), QStringLiteral("Varlo Shutters"));
        QCOMPARE(m_order->orderItemsModel()->count(), 1);
        QCOMPARE(m_order->roomItemsModel()->at(0), item);
        QCOMPARE(m_order->indexInRoom(), 0);
        QVERIFY(m_order->changed());
    }

    void addBlindCopiesPrevious_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::newRow("copynewitem_b") << true;
        QTest::newRow("default") << false;
    }
    void addBlindCopiesPrevious()
    {
        QFETCH(bool, copy);
        if (copy)
            Utils::settings->setValue(QStringLiteral("copynewitem_b"), true);
        m_order->addBlind(QStringLiteral("Kitchen"));
        VeskOrderItem* first = m_order->currentOrderItem();
        // Index of the last range on offer. Choosing it, instead of keeping the initial one, lets
        // a copied range be told from a fresh one whenever the list has more than one entry.
        const int last =
            qobject_cast<ComboBoxModel*>(
                m_engine->rootContext()->contextProperty("rangeCBModel").value<QObject*>())
                ->count()
            - 1;
        m_order->rangeSelected(last);
        // One key that a copy carries over, TPost1, and one that it must leave out, PanelConfig.
        first->set_dataMap({{"PanelConfig", "LR"}, {"TPost1", 300}});
        first->set_bl_width(900);

        QCOMPARE(m_order->addBlind(QStringLiteral("Kitchen")), 2);
        VeskOrderItem* second = m_order->currentOrderItem();
        QVERIFY(second != first);
        QCOMPARE(second->bl_product(), first->bl_product());
        // The width starts again at 0 in both modes; only the other details depend on the setting.
        QCOMPARE(second->bl_width(), 0);
        if (copy) {
            QCOMPARE(second->bl_range(), first->bl_range());
            QCOMPARE(second->bl_color(), first->bl_color());
            // Without this, two empty lists would compare equal and prove nothing.
            QVERIFY(!groups(first).isEmpty());
            QCOMPARE(groups(second), groups(first));
            QCOMPARE(second->dataMap().value("TPost1"), QVariant(300));
            QVERIFY(!second->dataMap().contains("PanelConfig"));
            // The key is dropped from the copy only; the item copied from must keep its own map
            // intact.
            QCOMPARE(first->dataMap().value("PanelConfig"), QVariant("LR"));
        } else {
            QVERIFY(!second->dataMap().contains("TPost1"));
        }
    }

    void addBlindToAnotherRoom()
    {
        // Leaves Lounge current, so the next add goes to a room that exists but is not the current
        // one.
        addItems({"Hall", "Lounge"});
        VeskOrderItem* hall = m_order->orderItemsModel()->at(0);
        // The Hall's first item is made current and processed; the new item is listed.
        QCOMPARE(m_order->addBlind(QStringLiteral("Hall")), 2);
        QCOMPARE(m_order->currentOrderItem(), hall);
        QCOMPARE(rooms(), (QStringList{"Hall", "Lounge"}));
        // The new item goes to the end of the order, not next to the other Hall item.
        QCOMPARE(itemRooms(), (QStringList{"Hall", "Lounge", "Hall"}));
    }

    void setRoomItemsModelKeepsCurrent()
    {
        addItems({"Hall", "Hall"});
        VeskOrderItem* current = m_order->currentOrderItem();
        QCOMPARE(m_order->roomItemsModel()->indexOf(current), 1);
        m_order->setRoomItemsModel(QStringLiteral("Hall"));
        QCOMPARE(m_order->currentOrderItem(), current);
        // An unknown room empties the list but leaves the current item alone. indexInRoom() then
        // gives -1 although an item is current, so -1 does not prove that currentOrderItem() is
        // null.
        m_order->setRoomItemsModel(QStringLiteral("Attic"));
        QCOMPARE(m_order->roomItemsModel()->count(), 0);
        QCOMPARE(m_order->currentOrderItem(), current);
        QCOMPARE(m_order->indexInRoom(), -1);
    }

    void setBlind()
    {
        addItems({"Hall", "Lounge", "Hall"});
        // The index counts within the room: Hall lists widths 1 and 3, so index 1 is the item of
        // width 3.
        m_order->setBlind(QStringLiteral("Hall"), 1);
        QCOMPARE(m_order->currentRoom(), QStringLiteral("Hall"));
        QCOMPARE(m_order->currentOrderItem()->bl_width(), 3);
        QCOMPARE(m_order->indexInRoom(), 1);
        // A bad index switches the room only.
        m_order->setBlind(QStringLiteral("Lounge"), 4);
        QCOMPARE(m_order->currentRoom(), QStringLiteral("Lounge"));
        // Switching rooms selects Lounge's item by itself, so the width is 2 and not the 3 left
        // over from Hall.
        QCOMPARE(m_order->currentOrderItem()->bl_width(), 2);
    }

    void removeBlind_data()
    {
        QTest::addColumn<QStringList>("adds");
        QTest::addColumn<QString>("room");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("roomsAfter");
        QTest::addColumn<QList<int>>("widthsAfter");
        QTest::addColumn<bool>("logged");
        QTest::newRow("only item of Hall")
            << QStringList{"Hall"} << "Hall" << 0 << QStringList{} << QList<int>{} << false;
        QTest::newRow("index 5 only logs") << QStringList{"Hall", "Hall"} << "Hall" << 5
                                           << QStringList{"Hall"} << QList<int>{1, 2} << true;
        // Lounge was added last and is current, yet Hall's second item goes, leaving widths 1 and
        // 3.
        QTest::newRow("room other than the current one")
            << QStringList{"Hall", "Hall", "Lounge"} << "Hall" << 1 << QStringList{"Hall", "Lounge"}
            << QList<int>{1, 3} << false;
        QTest::newRow("last item of a room not current")
            << QStringList{"Hall", "Lounge"} << "Hall" << 0 << QStringList{"Lounge"}
            << QList<int>{2} << false;
    }
    void removeBlind()
    {
        QFETCH(QStringList, adds);
        QFETCH(QString, room);
        QFETCH(int, index);
        QFETCH(QStringList, roomsAfter);
        QFETCH(QList<int>, widthsAfter);
        QFETCH(bool, logged);
        addItems(adds);
        // Adding items marks the order as changed, so the flag is lowered to show that the removal
        // itself raises it.
        m_order->set_changed(false);
        // Looks up a room index in the whole order, which works because each row that removes
        // something adds that room's items first. A new row must keep to this. Index 5 is out of
        // range and gives null.
        QPointer<VeskOrderItem> removed =
            index < adds.size() ? m_order->orderItemsModel()->at(index) : nullptr;
        MessageCapture capture;
        m_order->removeBlind(room, index);
        // Compared both ways: a refused removal must log, and a successful one must not.
        QCOMPARE(capture.contains(" removeBlind"), logged);
        QCOMPARE(rooms(), roomsAfter);
        QCOMPARE(widths(m_order->orderItemsModel()), widthsAfter);
        if (logged) {
            QVERIFY(capture.contains("does not exist"));
            return;
        }
        QVERIFY(m_order->changed());
        // No neighbour is selected after a removal, even when the room still has items.
        QCOMPARE(m_order->currentOrderItem(), nullptr);
        QCOMPARE(m_order->indexInRoom(), -1);
        if (!roomsAfter.contains(room))
            QCOMPARE(m_order->currentRoom(), QString());
        // Runs any pending deleteLater(), so the guarded pointer can show that the item was really
        // destroyed and not just taken off the lists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (index < adds.size() && adds.at(index) == room)
            QVERIFY(removed.isNull());
    }

    void changeRoomName_data()
    {
        QTest::addColumn<QStringList>("adds");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("roomsAfter");
        QTest::addColumn<QStringList>("itemRoomsAfter");
        QTest::addColumn<QString>("currentAfter");
        QTest::addColumn<int>("roomItemsAfter");
        QTest::newRow("Hall to Landing in place")
            << QStringList{"Hall", "Lounge", "Hall"} << "Hall"
            << "Landing" << QStringList{"Landing", "Lounge"}
            << QStringList{"Landing", "Lounge", "Landing"} << "Landing" << 2;
        // Renaming onto an existing room merges the two: Hall's two items join Lounge's two,
        // giving one room of four.
        QTest::newRow("onto an existing room")
            << QStringList{"Hall", "Lounge", "Hall", "Lounge"} << "Hall"
            << "Lounge" << QStringList{"Lounge"}
            << QStringList{"Lounge", "Lounge", "Lounge", "Lounge"} << "Lounge" << 4;
        QTest::newRow("empty name")
            << QStringList{"Hall"} << "Hall"
            << "" << QStringList{"Hall"} << QStringList{"Hall"} << "Hall" << 1;
        QTest::newRow("unknown room")
            << QStringList{"Hall"} << "Attic"
            << "Loft" << QStringList{"Hall"} << QStringList{"Hall"} << "Hall" << 1;
    }
    void changeRoomName()
    {
        QFETCH(QStringList, adds);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, roomsAfter);
        QFETCH(QStringList, itemRoomsAfter);
        QFETCH(QString, currentAfter);
        QFETCH(int, roomItemsAfter);
        addItems(adds);
        m_order->setRoomItemsModel(from);
        // An unknown room would leave the list empty, so the first added room is listed instead
        // and the expected count of 1 refers to real items.
        if (!rooms().contains(from))
            m_order->setRoomItemsModel(adds.first());
        m_order->changeRoomName(from, to);
        QCOMPARE(rooms(), roomsAfter);
        QCOMPARE(itemRooms(), itemRoomsAfter);
        QCOMPARE(m_order->currentRoom(), currentAfter);
        QCOMPARE(m_order->roomItemsModel()->count(), roomItemsAfter);
        for (const VeskOrderItem* item : m_order->roomItemsModel()->items())
            QCOMPARE(item->room(), currentAfter);
    }

    void copyToAllInRoom()
    {
        addItems({"Hall", "Hall", "Lounge"});
        m_order->setBlind(QStringLiteral("Hall"), 0);
        VeskOrderItem* source = m_order->currentOrderItem();
        source->set_dataMap({{"TPost1", 250}});
        // Notes are set on the source to show below that they stay behind while the data map is
        // copied.
        source->set_bl_notes(QStringLiteral("source notes"));
        m_order->copyToAllInRoom(QStringLiteral("Lounge"), 0); // room mismatch: nothing
        QVERIFY(!m_order->orderItemsModel()->at(1)->dataMap().contains("TPost1"));
        m_order->copyToAllInRoom(QStringLiteral("Hall"), 0);
        QCOMPARE(m_order->currentOrderItem(), source);
        const VeskOrderItem* hall2 = m_order->orderItemsModel()->at(1);
        // The second Hall item takes the source's map but keeps its own width of 2 and its empty
        // notes.
        QCOMPARE(hall2->dataMap().value("TPost1"), QVariant(250));
        QCOMPARE(hall2->bl_width(), 2);
        QCOMPARE(hall2->bl_notes(), QString());
        QVERIFY(!m_order->orderItemsModel()->at(2)->dataMap().contains("TPost1"));
    }

    void copyToAllInHouse()
    {
        addItems({"Hall", "Lounge", "Lounge"});
        m_order->setBlind(QStringLiteral("Lounge"), 1);
        VeskOrderItem* source = m_order->currentOrderItem();
        const int last =
            qobject_cast<ComboBoxModel*>(
                m_engine->rootContext()->contextProperty("rangeCBModel").value<QObject*>())
                ->count()
            - 1;
        m_order->rangeSelected(last);
        // A multiple of 3 and the exclude flag are set so that the loop below can show that
        // neither reaches the targets.
        source->set_bl_multiple(3);
        source->set_bl_exclude(true);
        const QStringList sourceGroups = groups(source);
        const QString sourceRange = source->bl_range();
        MessageCapture capture;
        // Hall has no index 1, and the current item is in Lounge. The copy still runs from the
        // current item, unlike copyToAllInRoom(), where a room mismatch copies nothing.
        m_order->copyToAllInHouse(QStringLiteral("Hall"), 1);
        QVERIFY(capture.contains("copyToAllInHouse: room:"));
        QCOMPARE(m_order->currentOrderItem(), source);
        QCOMPARE(groups(source), sourceGroups);
        QCOMPARE(source->bl_range(), sourceRange);
        // Rows 0 and 1 are the targets and row 2 is the source. Each target keeps its own width,
        // row + 1, and its own room.
        for (int row : {0, 1}) {
            const VeskOrderItem* target = m_order->orderItemsModel()->at(row);
            QCOMPARE(target->bl_range(), sourceRange);
            QCOMPARE(groups(target), sourceGroups);
            QCOMPARE(target->bl_width(), row + 1);
            QCOMPARE(target->room(), row == 0 ? QStringLiteral("Hall") : QStringLiteral("Lounge"));
            QVERIFY(!target->bl_exclude());
            QVERIFY(target->bl_multiple() < 2);
        }
    }

    void sortOrdersBy()
    {
        addItems({"Lounge", "Hall", "Lounge", "Attic", "Hall"});
        m_order->sortOrdersBy("room");
        const QAbstractItemModel* proxy = m_order->orderItemsProxyModel();
        QList<int> sorted;
        const int widthRole = m_order->orderItemsModel()->roleForName("bl_width");
        for (int i = 0; i < proxy->rowCount(); ++i)
            sorted << proxy->index(i, 0).data(widthRole).toInt();
        // Attic holds 4, Hall 2 and 5, Lounge 1 and 3: rooms sort by name, and items of the same
        // room stay in the order they were added.
        QCOMPARE(sorted, (QList<int>{4, 2, 5, 1, 3}));
        // Another role: the widths themselves, integers.
        m_order->sortOrdersBy("bl_width");
        sorted.clear();
        for (int i = 0; i < proxy->rowCount(); ++i)
            sorted << proxy->index(i, 0).data(widthRole).toInt();
        QCOMPARE(sorted, (QList<int>{1, 2, 3, 4, 5}));
        // The proxy is shared by the whole run, so sorting by room is put back for the tests that
        // follow.
        m_order->sortOrdersBy("room");
    }

    // Compares with Utils itself, so this shows that the calls are passed on, not that the
    // conversions are right.
    void forwarders()
    {
        QCOMPARE(m_order->mm2Inches(254), Utils::mm2Inches(254));
        QCOMPARE(m_order->inches2mm(QStringLiteral("10")), Utils::inches2mm(QStringLiteral("10")));
    }
};

// Creates the application object that initTestCase() casts. The moc include after it is needed
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(tst_Rooms)
#include "tst_rooms.moc"
