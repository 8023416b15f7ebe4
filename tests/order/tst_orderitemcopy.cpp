// Copying an item's choices onto another, and the option groups an item owns: they are freed
// when dropped, so product changes and copies leave nothing behind.
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/optiongroup.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"
#include "tests/support/testsupport.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

OptionGroup* addGroup(VeskOrderItem& item, const QString& name, const QString& description,
                      QObject* parent = nullptr)
{
    // The group joins the item's model whichever parent it gets. Passing another parent makes a
    // group that the item lists but does not own.
    auto* group = new OptionGroup(parent ? parent : &item);
    group->assign_optionGroup(name);
    group->assign_descList({QString(), description, QStringLiteral("Other")});
    group->set_description(description);
    // From here the fields get values that differ from an empty group's. The copy test can then
    // tell a field that was copied from one that was left at its default.
    group->set_price(QStringLiteral("12.50"));
    group->set_manualPrice(true);
    group->set_multiple(2);
    group->assign_isMulti(true);
    group->assign_isReqd(true);
    group->assign_isAdded(true);
    group->assign_notes(QStringLiteral("catalogue note"));
    group->set_optsCalcMap({{QStringLiteral("trade"), 10.0}});
    group->m_codes = QStringList{QStringLiteral("C1"), QStringLiteral("C2")};
    group->m_code = QStringLiteral("C1");
    group->m_margin = 3;
    item.optionsModel()->append(group);
    return group;
}

void flush()
{
    // deleteLater() only posts an event, and no event loop runs inside a test function.
    // DeferredDelete events have to be asked for by type, as processEvents() does not handle them;
    // the null receiver means the events of all objects in this thread.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}

// The three tests cover one ownership rule from different sides: an item frees the groups that are
// its children when they leave its model, and leaves others alone. Deletion may be deferred, so
// flush() comes before the checks on what is still alive.
class TestOrderItemCopy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initApplicationFolders(); }
    void copiesChoicesAndGroups();
    void copyOntoItself();
    void droppedGroupsAreFreed();
};

void TestOrderItemCopy::copiesChoicesAndGroups()
{
    VeskOrder order;
    VeskOrderItem src(&order);
    src.set_bl_product(QStringLiteral("Varlo Shutters"));
    src.set_bl_supplier(QStringLiteral("S1"));
    src.set_bl_range(QStringLiteral("Oak"));
    src.set_bl_color(QStringLiteral("White"));
    src.set_bl_band(QStringLiteral("B"));
    src.set_bl_bandOverride(QStringLiteral("C"));
    src.set_bl_inches(true);
    src.set_bl_inchesJob(true);
    src.m_turn = true;
    src.set_dataMap({{QStringLiteral("PanelConfig"), QStringLiteral("LR")}});
    // The source has three groups and the target two, with two names in common. The target must
    // end with exactly three, so copying replaces its groups and neither merges nor appends them.
    for (const char* name : {"Louvre Size", "Frame Style", "Astragal"})
        addGroup(src, QString::fromLatin1(name),
                 QStringLiteral("Choice %1").arg(QLatin1String(name)));

    VeskOrderItem target(&order);
    target.set_room(QStringLiteral("Hall"));
    target.set_bl_width(700);
    target.set_bl_drop(900);
    target.set_bl_notes(QStringLiteral("keep"));
    target.set_bl_multiple(3);
    target.set_bl_exclude(true);
    // A QPointer turns null when its object is destroyed, which lets the end of the test ask
    // whether the old groups are gone without touching freed memory.
    QPointer<OptionGroup> old1 =
        addGroup(target, QStringLiteral("Louvre Size"), QStringLiteral("x"));
    QPointer<OptionGroup> old2 =
        addGroup(target, QStringLiteral("Frame Style"), QStringLiteral("y"));

    QSignalSpy product(&target, &VeskOrderItem::bl_productChanged);
    QSignalSpy data(&target, &VeskOrderItem::dataMapChanged);
    target.copyFrom(src);
    // Copying announces the product once but changes dataMap without its signal, although the
    // map's content is different afterwards. A listener has to take the product signal as the cue
    // to read the rest.
    QCOMPARE(product.count(), 1);
    QCOMPARE(data.count(), 0);

    QCOMPARE(target.bl_product(), src.bl_product());
    QCOMPARE(target.bl_supplier(), src.bl_supplier());
    QCOMPARE(target.bl_range(), src.bl_range());
    QCOMPARE(target.bl_color(), src.bl_color());
    QCOMPARE(target.bl_band(), QStringLiteral("B"));
    QCOMPARE(target.bl_bandOverride(), QStringLiteral("C"));
    QVERIFY(target.bl_inches());
    QVERIFY(target.bl_inchesJob());
    QVERIFY(target.m_turn);
    QCOMPARE(target.dataMap(), src.dataMap());
    // The target keeps its own placement, sizes and notes.
    QCOMPARE(target.room(), QStringLiteral("Hall"));
    QCOMPARE(target.bl_width(), 700);
    QCOMPARE(target.bl_drop(), 900);
    QCOMPARE(target.bl_notes(), QStringLiteral("keep"));
    QCOMPARE(target.bl_multiple(), 3);
    QVERIFY(target.bl_exclude());

    QCOMPARE(target.optionsModel()->count(), 3);
    for (int i = 0; i < 3; ++i) {
        // Comparing by index also checks that the copies keep the source's order.
        const OptionGroup* from = src.optionsModel()->at(i);
        const OptionGroup* to = target.optionsModel()->at(i);
        // The copies are new objects parented to the target. If groups were shared, destroying the
        // source item would leave dangling pointers in the target's model.
        QVERIFY(to != from);
        QCOMPARE(to->parent(), &target);
        QCOMPARE(to->optionGroup(), from->optionGroup());
        QCOMPARE(to->description(), from->description());
        QCOMPARE(to->descList(), from->descList());
        QCOMPARE(to->price(), from->price());
        QCOMPARE(to->manualPrice(), from->manualPrice());
        QCOMPARE(to->multiple(), from->multiple());
        QCOMPARE(to->m_codes, from->m_codes);
        QCOMPARE(to->isMulti(), from->isMulti());
        QCOMPARE(to->isReqd(), from->isReqd());
        QCOMPARE(to->optsCalcMap(), from->optsCalcMap());
        // These four are not copied, although the source groups hold a note, an added flag, the
        // code C1 and a margin of 3. The copy carries the choice and its possible codes but starts
        // with this state empty.
        QCOMPARE(to->notes(), QString());
        QVERIFY(!to->isAdded());
        QCOMPARE(to->m_code, QString());
        QCOMPARE(to->m_margin, 0.0);
    }
    // The replaced groups may still be waiting for their deferred deletion, so the pointers are
    // tested only after the events have run.
    flush();
    QVERIFY(!old1);
    QVERIFY(!old2);
}

void TestOrderItemCopy::copyOntoItself()
{
    VeskOrder order;
    VeskOrderItem item(&order);
    item.set_bl_product(QStringLiteral("Varlo Shutters"));
    OptionGroup* group = addGroup(item, QStringLiteral("Louvre Size"), QStringLiteral("64mm"));
    QSignalSpy product(&item, &VeskOrderItem::bl_productChanged);
    // A copy that first emptied the target would here destroy its own source. The item must keep
    // the very same group object and announce nothing.
    item.copyFrom(item);
    // Had the copy scheduled the group for deletion, it would happen now and not unnoticed after
    // the checks.
    flush();
    QCOMPARE(product.count(), 0);
    QCOMPARE(item.optionsModel()->count(), 1);
    QCOMPARE(item.optionsModel()->at(0), group);
    QCOMPARE(group->description(), QStringLiteral("64mm"));
}

void TestOrderItemCopy::droppedGroupsAreFreed()
{
    VeskOrder order;
    VeskOrderItem item(&order);
    QObject elsewhere;
    QPointer<OptionGroup> foreign;
    // 50 rounds of three groups make 150 dropped objects. Nothing is flushed inside the loop, so
    // the model has to be empty at once even if the objects themselves are freed later.
    for (int round = 0; round < 50; ++round) {
        for (const char* name : {"Louvre Size", "Frame Style", "Astragal"})
            addGroup(item, QString::fromLatin1(name), QStringLiteral("x"));
        // One group belongs to another object. It must leave the model with the rest, but deleting
        // it would take it away from its real owner.
        if (round == 0)
            foreign =
                addGroup(item, QStringLiteral("Handle Type"), QStringLiteral("y"), &elsewhere);
        item.clear(VeskOrderItem::ClearProduct);
        QCOMPARE(item.optionsModel()->count(), 0);
    }
    VeskOrderItem src(&order);
    addGroup(src, QStringLiteral("Louvre Size"), QStringLiteral("64mm"));
    addGroup(src, QStringLiteral("Frame Style"), QStringLiteral("Z"));
    // This group is absent from the source, so the copy has to drop it too. Left behind, it would
    // make three children instead of two.
    addGroup(item, QStringLiteral("Astragal"), QStringLiteral("x"));
    item.copyFrom(src);
    flush();

    // findChildren() searches the object tree, not the model, so a group that was dropped but
    // never freed still shows up here.
    QCOMPARE(item.findChildren<OptionGroup*>().size(), 2);
    // The order holds the source's two and the copies, nothing more.
    QCOMPARE(order.findChildren<OptionGroup*>().size(), 4);
    // The foreign group outlived the clear and kept its parent. It is not part of the count of
    // four because its owner is outside the order's tree.
    QVERIFY(foreign);
    QCOMPARE(foreign->parent(), &elsewhere);
}

QTEST_MAIN(TestOrderItemCopy)
#include "tst_orderitemcopy.moc"
