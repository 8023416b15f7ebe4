// The order's object in the order file: every field, the free map and the items.
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/qqmlvariantlistmodel.h"
#include "foundation/utils.h"
#include "order/orderjson.h"
#include "order/orderjsonwriter.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

// Goes through the same writer as the overload below, so a member added there appears in both
// forms.
void VeskOrder::write(QJsonObject& json) const
{
    OrderJsonWriter out;
    write(out);
    out.takeInto(json);
}

// A null items model is allowed: the reserve then counts no items, and "items" is left out.
void VeskOrder::write(OrderJsonWriter& out) const
{
    // An item with its options takes one or two kilobytes.
    out.reserve(4096 + 2048 * qint64(m_orderItemsModel ? m_orderItemsModel->count() : 0));
    // Members in key order, as the file lists them.
    out.beginObject();
    // Keys sort by character code, capitals before small letters, which is why "apType" precedes
    // "apmins" and "mailCheckResult" precedes "mailed". A new member has to be slotted in by the
    // same rule.
    out.set("agreeChk", m_agreeChk);
    // Type and minutes are saved only along with a valid appointment. Without one, neither value
    // survives a save and reload.
    if (m_appointment.isValid()) {
        out.set("apType", m_apType);
        out.set("apmins", m_apmins);
        out.set("apmnt", m_appointment);
    }
    out.set("confirm", m_confirmed);
    // The two similar keys are easy to swap: "custAdd" holds m_custAddr, while "custAddr" holds
    // m_custAddress. read() pairs them the same way.
    out.set("custAdd", m_custAddr);
    out.set("custAddr", m_custAddress);
    out.set("custEmail", m_custEmail);
    out.set("custName", m_custName);
    out.set("custPcode", m_custPcode);
    out.set("custPhone", m_custPhone);
    out.set("date", m_date);
    out.set("deposit", m_deposit);
    out.set("discount", m_discount);
    out.set("exVat", m_exVat);
    // The balance is stored under "finalPrice", and read() looks for it there.
    out.set("finalPrice", m_balance);
    out.set("fitting", m_fittingCost);
    if (m_orderItemsModel) {
        const QList<VeskOrderItem*>& items = m_orderItemsModel->items();
        const auto present = [](const VeskOrderItem* item) { return item != nullptr; };
        // Null entries don't count as items. A list holding only nulls writes no "items" key at
        // all, and one holding a null and an item writes an array of one.
        if (std::any_of(items.begin(), items.end(), present)) {
            out.beginArray("items");
            for (const VeskOrderItem* item : items) {
                if (item)
                    item->write(out);
            }
            out.endArray();
        }
    }
    out.set("itmPrc", m_perItemPrice);
    out.set("jobNotes", m_jobNotes);
    out.set("mailCheckResult", m_mailCheckResult);
    out.set("mailed", mailed);
    out.set("manOrderID", m_manOrderID);
    // Only the written text is trimmed: " 12 " is saved as "12", while the member keeps its spaces
    // until the order is read back.
    out.text("orderID", m_orderID.trimmed());
    out.set("orderNotes", m_orderNotes);
    out.set("otid", otid);
    out.set("paytype", m_paytype);
    if (!m_properties.isEmpty())
        out.map("props", m_properties);
    out.set("quoteNotes", m_quoteNotes);
    out.set("sentDate", m_sentDate);
    out.set("sig", m_signature);
    out.set("supplierRcpt", supplierRcpt);
    out.set("supplierUpload", supplierUpload);
    out.set("toCust", m_sendEmailToCustomer);
    out.set("uploaded", uploaded);
    out.set("xfrom", xfrom);
    out.set("xto", xto);
    out.endObject();
}

void VeskOrder::read(const QJsonObject& json)
{
    // Has to come first: items are appended further down, and the properties are replaced only if
    // the file has them, so neither step removes what an earlier order left.
    clear();
    assign_orderID(OrderJson::text(json, "orderID"));
    set_manOrderID(OrderJson::text(json, "manOrderID"));
    set_sentDate(OrderJson::dateTime(json, "sentDate"));
    set_custAddress(OrderJson::text(json, "custAddr"));
    set_custName(OrderJson::text(json, "custName"));
    set_custAddr(OrderJson::text(json, "custAdd"));
    set_custPcode(OrderJson::text(json, "custPcode"));
    set_custPhone(OrderJson::text(json, "custPhone"));
    set_custEmail(OrderJson::text(json, "custEmail"));
    set_mailCheckResult(OrderJson::integer(json, "mailCheckResult"));
    set_jobNotes(OrderJson::text(json, "jobNotes"));
    set_orderNotes(OrderJson::text(json, "orderNotes"));
    set_quoteNotes(OrderJson::text(json, "quoteNotes"));
    set_fittingCost(Utils::jsonGetDouble(json.value(QLatin1String("fitting"))));
    set_discount(Utils::jsonGetDouble(json.value(QLatin1String("discount"))));
    set_deposit(Utils::jsonGetDouble(json.value(QLatin1String("deposit"))));
    set_paytype(OrderJson::text(json, "paytype"));
    // The balance is taken from the file, not worked out here from the fitting, discount and
    // deposit read above.
    set_balance(Utils::jsonGetDouble(json.value(QLatin1String("finalPrice"))));
    set_signature(OrderJson::text(json, "sig"));
    set_confirmed(OrderJson::flag(json, "confirm"));
    set_date(OrderJson::dateTime(json, "date"));
    set_appointment(OrderJson::dateTime(json, "apmnt"));
    set_apmins(OrderJson::integer(json, "apmins"));
    set_apType(OrderJson::text(json, "apType"));
    m_sendEmailToCustomer = OrderJson::flag(json, "toCust");
    m_perItemPrice = OrderJson::flag(json, "itmPrc");
    m_exVat = OrderJson::flag(json, "exVat");
    set_agreeChk(OrderJson::flag(json, "agreeChk"));
    xto = OrderJson::text(json, "xto");
    xfrom = OrderJson::text(json, "xfrom");
    otid = OrderJson::text(json, "otid");
    supplierRcpt = OrderJson::text(json, "supplierRcpt");
    supplierUpload = OrderJson::text(json, "supplierUpload");
    uploaded = OrderJson::flag(json, "uploaded");
    mailed = OrderJson::integer(json, "mailed");
    const QJsonValue props = json.value(QLatin1String("props"));
    // The key is absent when the map was empty on writing. An absent or null value leaves
    // m_properties as it stands after clear().
    if (!props.isUndefined() && !props.isNull())
        m_properties = OrderJson::map(props);

    // Items live in the order's list; without it there is nowhere to keep them.
    if (!m_orderItemsModel)
        return;
    // A missing "items" key, or a value that isn't an array, gives an empty array, so the loop
    // adds nothing.
    const QJsonArray items = json.value(QLatin1String("items")).toArray();
    for (const QJsonValue& v : items) {
        auto* item = new VeskOrderItem(this);
        // Reading comes before the room check below, which needs the room from the file. An entry
        // that isn't an object is read as an empty one and still becomes an item.
        item->read(v.toObject());
        m_orderItemsModel->append(item);
        // Each room is added once, in order of first appearance: items in Hall, Bedroom, Hall add
        // Hall and then Bedroom.
        if (m_roomsModel && !m_roomsModel->list().contains(QVariant(item->room())))
            m_roomsModel->append(item->room());
    }
    // The first item's room becomes the current selection. The count check keeps at(0) off an
    // empty list.
    if (m_orderItemsModel->count() > 0)
        setRoomItemsModel(m_orderItemsModel->at(0)->room());
}
