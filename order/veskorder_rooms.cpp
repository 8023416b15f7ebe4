// The order's rooms and item lists: adding, selecting, renaming, removing and copying items
// room by room, and the review's sort.
#include "order/veskorder.h"

#include "foundation/appsettings.h"
#include "foundation/comboboxmodel.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/qqmlvariantlistmodel.h"
#include "foundation/utils.h"
#include "order/ordersortfilterproxymodel.h"
#include "order/veskorderitem.h"

#include <QDebug>

// The role is set on the source model before the proxy is invalidated and sorted, so the new sort
// starts from the new choice.
void VeskOrder::sortOrdersBy(QByteArray roleName)
{
    if (!m_orderItemsModel || !m_proxyModel)
        return;
    m_orderItemsModel->setDisplayRoleName(roleName);
    m_proxyModel->invalidate();
    m_proxyModel->sort(0, Qt::AscendingOrder);
}

// Returns the room's item count after adding, so a room that held two items gives 3; 0 means a
// list was missing and nothing was added.
int VeskOrder::addBlind(QString room)
{
    if (!m_orderItemsModel || !m_roomItemsModel || !m_roomsModel)
        return 0;
    if (!m_roomsModel->list().contains(room))
        m_roomsModel->append(room);

    VeskOrderItem* previous = _currentOrderItem;
    auto* item = new VeskOrderItem(this);
    // productSelected and processOrderItem are not told which item to work on, so the new one must
    // be current before either call.
    _currentOrderItem = item;
    if (previous && Utils::settings->value(QStringLiteral("copynewitem_b"), false).toBool()) {
        item->copyFrom(*previous);
        // The panel layout belongs to the window measured, not to the choices copied.
        QVariantMap data = item->dataMap();
        data.remove(QStringLiteral("PanelConfig"));
        item->set_dataMap(data);
    } else {
        // Without that product in the list the index is negative, and the first entry is chosen.
        const int index = m_productCBModel->index(QStringLiteral("Varlo Shutters"));
        productSelected(index < 0 ? 0 : index);
    }
    item->set_room(room);
    setRoomItemsModel(room);
    m_orderItemsModel->append(item);
    m_roomItemsModel->append(item);
    processOrderItem(true);
    return m_roomItemsModel->count();
}

// The room's list switches first, because blindIndex counts in it. With no item at that index the
// current item stays, but the list shown has already changed.
void VeskOrder::setBlind(QString room, int blindIndex)
{
    setRoomItemsModel(room);
    VeskOrderItem* item = m_roomItemsModel ? m_roomItemsModel->at(blindIndex) : nullptr;
    if (!item)
        return;
    _currentOrderItem = item;
    // The choice lists follow the item's own choices: measure types and suppliers from its
    // product, ranges from its supplier, colours from its range.
    loadMeasureTypes(item->bl_product());
    loadSuppliers(item->bl_product());
    loadRanges(item->bl_supplier());
    loadColours(item->bl_range());
    processOrderItem(true);
}

void VeskOrder::changeRoomName(QString origName, QString newName)
{
    if (!m_orderItemsModel || !m_roomsModel || newName.isEmpty() || newName == origName)
        return;
    const QVariantList rooms = m_roomsModel->list();
    const int entry = rooms.indexOf(origName);
    if (entry < 0)
        return;
    // Onto another room: the two rooms become one entry, so the room list shows every item.
    const bool merge = rooms.contains(newName);
    // With rooms Kitchen and Lounge, renaming Lounge to Kitchen removes entry 1 and leaves a
    // single Kitchen.
    if (merge)
        m_roomsModel->remove(entry);
    else
        m_roomsModel->replace(entry, newName);
    const QList<VeskOrderItem*> items = m_orderItemsModel->items();
    for (VeskOrderItem* item : items) {
        if (item && item->room() == origName)
            item->set_room(newName);
    }
    // A merged room needs its list set up again, since it now has the items of both; after a plain
    // rename the items are the same and just the name changes.
    if (merge) {
        set_currentRoom(QString());
        setRoomItemsModel(newName);
    } else {
        set_currentRoom(newName);
    }
}

void VeskOrder::removeBlind(QString room, int blindIndex)
{
    if (!m_orderItemsModel || !m_roomItemsModel || !m_roomsModel)
        return;
    // The index counts in the named room, which need not be the one shown.
    setRoomItemsModel(room);
    VeskOrderItem* item = m_roomItemsModel->at(blindIndex);
    if (!item) {
        qCritical() << " removeBlind" << room << blindIndex << "does not exist";
        return;
    }
    // Let go of before the item leaves the lists, so that no later step works on an item about to
    // be deleted.
    _currentOrderItem = nullptr;
    item->clear(VeskOrderItem::ClearProduct);
    // The order's list is searched by pointer, because blindIndex is a position in the room's
    // list.
    m_orderItemsModel->remove(item);
    m_roomItemsModel->remove(blindIndex);
    if (m_roomItemsModel->count() == 0) {
        const int entry = m_roomsModel->list().indexOf(room);
        if (entry >= 0)
            m_roomsModel->remove(entry);
        set_currentRoom(QString());
    }
    // Saved like any other edit, also when the order has no item left.
    set_changed(true);
    // Later, not now: the call may come from QML running in a signal of this item.
    item->deleteLater();
}

// Each target is made current in turn, as processOrderItem takes no item. The source is current
// again at the end, even when there was nothing to copy to.
void VeskOrder::_copyToEach(VeskOrderItem* source, const QList<VeskOrderItem*>& targets)
{
    for (VeskOrderItem* target : targets) {
        if (!target || target == source)
            continue;
        target->copyFrom(*source);
        _currentOrderItem = target;
        processOrderItem(true);
    }
    _currentOrderItem = source;
}

// A source that belongs to another room stops the copy, since the targets are the items of the
// room shown.
void VeskOrder::copyToAllInRoom(QString room, int blindIndex)
{
    VeskOrderItem* source = m_roomItemsModel ? m_roomItemsModel->at(blindIndex) : nullptr;
    if (!source || source->room() != room)
        return;
    _copyToEach(source, m_roomItemsModel->items());
}

// A different room is merely logged here: the targets are the whole order's items, whichever room
// was named.
void VeskOrder::copyToAllInHouse(QString room, int blindIndex)
{
    VeskOrderItem* source = m_roomItemsModel ? m_roomItemsModel->at(blindIndex) : nullptr;
    if (!source || !m_orderItemsModel)
        return;
    if (source->room() != room)
        qWarning() << "copyToAllInHouse: room:" << room
                   << " does not equal current=" << source->room();
    _copyToEach(source, m_orderItemsModel->items());
}

// Gives -1 when the room's list is missing or empty.
int VeskOrder::indexInRoom()
{
    if (!m_roomItemsModel || m_roomItemsModel->count() == 0)
        return -1;
    return m_roomItemsModel->indexOf(_currentOrderItem);
}

QString VeskOrder::inches2mm(QString inches)
{
    return Utils::inches2mm(inches);
}

QString VeskOrder::mm2Inches(int mm)
{
    return Utils::mm2Inches(mm);
}
