// The order's object in the order file: every field, the free map and the items.
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/qqmlvariantlistmodel.h"
#include "foundation/utils.h"
#include "order/orderjson.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"

#include <QJsonArray>
#include <QJsonObject>

void VeskOrder::write(QJsonObject& json) const
{
    json.insert(QStringLiteral("orderID"), m_orderID.trimmed());
    Utils::jsonSetValue(json, "manOrderID", m_manOrderID);
    Utils::jsonSetValue(json, "sentDate", m_sentDate);
    Utils::jsonSetValue(json, "custAddr", m_custAddress);
    Utils::jsonSetValue(json, "custName", m_custName);
    Utils::jsonSetValue(json, "custAdd", m_custAddr);
    Utils::jsonSetValue(json, "custPcode", m_custPcode);
    Utils::jsonSetValue(json, "custPhone", m_custPhone);
    Utils::jsonSetValue(json, "custEmail", m_custEmail);
    Utils::jsonSetValue(json, "mailCheckResult", m_mailCheckResult);
    Utils::jsonSetValue(json, "jobNotes", m_jobNotes);
    Utils::jsonSetValue(json, "orderNotes", m_orderNotes);
    Utils::jsonSetValue(json, "quoteNotes", m_quoteNotes);
    Utils::jsonSetValue(json, "fitting", m_fittingCost);
    Utils::jsonSetValue(json, "discount", m_discount);
    Utils::jsonSetValue(json, "deposit", m_deposit);
    Utils::jsonSetValue(json, "paytype", m_paytype);
    Utils::jsonSetValue(json, "finalPrice", m_balance);
    Utils::jsonSetValue(json, "sig", m_signature);
    Utils::jsonSetValue(json, "confirm", m_confirmed);
    Utils::jsonSetValue(json, "date", m_date);
    if (m_appointment.isValid()) {
        Utils::jsonSetValue(json, "apmnt", m_appointment);
        Utils::jsonSetValue(json, "apmins", m_apmins);
        Utils::jsonSetValue(json, "apType", m_apType);
    }
    Utils::jsonSetValue(json, "toCust", m_sendEmailToCustomer);
    Utils::jsonSetValue(json, "itmPrc", m_perItemPrice);
    Utils::jsonSetValue(json, "exVat", m_exVat);
    Utils::jsonSetValue(json, "agreeChk", m_agreeChk);
    Utils::jsonSetValue(json, "xto", xto);
    Utils::jsonSetValue(json, "xfrom", xfrom);
    Utils::jsonSetValue(json, "otid", otid);
    Utils::jsonSetValue(json, "supplierRcpt", supplierRcpt);
    if (!m_properties.isEmpty())
        json.insert(QStringLiteral("props"), QJsonObject::fromVariantMap(m_properties));

    QJsonArray items;
    if (m_orderItemsModel) {
        for (int i = 0; i < m_orderItemsModel->count(); ++i) {
            const VeskOrderItem* item = m_orderItemsModel->at(i);
            if (!item)
                continue;
            QJsonObject obj;
            item->write(obj);
            items.append(obj);
        }
    }
    if (!items.isEmpty())
        json.insert(QStringLiteral("items"), items);
}

void VeskOrder::read(const QJsonObject& json)
{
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
    const QJsonValue props = json.value(QLatin1String("props"));
    if (!props.isUndefined() && !props.isNull())
        m_properties = OrderJson::map(props);

    // Items live in the order's list; without it there is nowhere to keep them.
    if (!m_orderItemsModel)
        return;
    const QJsonArray items = json.value(QLatin1String("items")).toArray();
    for (const QJsonValue& v : items) {
        auto* item = new VeskOrderItem(this);
        item->read(v.toObject());
        m_orderItemsModel->append(item);
        if (m_roomsModel && !m_roomsModel->list().contains(QVariant(item->room())))
            m_roomsModel->append(item->room());
    }
    if (m_orderItemsModel->count() > 0)
        setRoomItemsModel(m_orderItemsModel->at(0)->room());
}
