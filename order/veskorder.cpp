/*
 * Holds the current order's start, reset and room selection, and defines the setters of its
 * properties. The constructor builds the combo models and resets the order; createModels later
 * adds the item lists and publishes them to QML, so the code in between must cope with null lists.
 * The order list holds the items of the whole house, while the room list holds the same item
 * pointers for the current room. clear empties both lists before it resets the fields, and
 * newOrder builds on that blank state. Much of the rest works on one current item, a plain pointer
 * that must never outlast its item.
 */
#include "order/veskorder.h"

#include "admin/businessmanager.h"
#include "foundation/appsettings.h"
#include "foundation/comboboxmodel.h"
#include "foundation/csvparser.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/qqmlvariantlistmodel.h"
#include "foundation/utils.h"
#include "order/ordersortfilterproxymodel.h"
#include "order/propertyupdate.h"
#include "order/veskorderitem.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <cmath>

// Null until assigned from outside; the constructor does not register the new order here.
VeskOrder* _currOrder = nullptr;
// Indexed by OrderState: 3 (ForPosting) and 5 (ForTransfer) share one text, and 0 is empty. States
// 6 to 8 have no entry, so check the size before indexing.
QStringList orderStateLabels;

namespace {

// A number setting read as text or number; anything that is not a finite number gives the default.
double numberSetting(const QString& key, double defaultValue)
{
    // Without a settings store the default stands, so an order can be made before the settings are
    // open.
    if (!Utils::settings)
        return defaultValue;
    bool ok = false;
    const double value = Utils::settings->value(key, defaultValue).toDouble(&ok);
    // The text "12.5" gives 12.5 and "abc" fails the conversion. "nan" and "inf" convert without
    // error, so they need the finite check to keep them out of the price sums.
    return ok && std::isfinite(value) ? value : defaultValue;
}

// Unlike numberSetting, this has no fallback for odd text: QVariant reads "false", "0" and empty
// text as false and other text as true. The default serves only a missing key or a missing store.
bool boolSetting(const QString& key, bool defaultValue)
{
    return Utils::settings ? Utils::settings->value(key, defaultValue).toBool() : defaultValue;
}

}

VeskOrder::VeskOrder(QObject* parent)
    : QObject(parent),
      m_roomNamesCBModel(new ComboBoxModel(this)),
      m_controlsCBModel(new ComboBoxModel(this)),
      m_fixtypeCBModel(new ComboBoxModel(this)),
      m_measureTypeCBModel(new ComboBoxModel(this)),
      m_productCBModel(new ComboBoxModel(this)),
      m_supplierCBModel(new ComboBoxModel(this)),
      m_rangeCBModel(new ComboBoxModel(this)),
      m_colourCBModel(new ComboBoxModel(this)),
      m_bandCBModel(new ComboBoxModel(this))
{
    // The list is shared by all orders, so a second order must not append the labels again.
    if (orderStateLabels.isEmpty()) {
        orderStateLabels << QString() << QStringLiteral("Received") << QStringLiteral("In Progress")
                         << QStringLiteral("Queued for sending") << QStringLiteral("Sent")
                         << QStringLiteral("Queued for sending");
    }
    // Runs before createModels, so the item, proxy and room models are still null here.
    clear();
}

VeskOrder::~VeskOrder()
{
    // The items die with the order as its children; the models belong to the application object
    // and are not told, since nothing reads them after the order is gone.
    delete m_rangeParser;
}

// Returns the order to its blank state, with defaults taken afresh from the settings. Items leave
// the lists first and are deleted later, so views drop their rows while the items still exist.
void VeskOrder::clear()
{
    // Must be emptied, or setRoomItemsModel would return early when the next order uses the same
    // room name.
    set_currentRoom(QString());

    // Nulled after deletion because the destructor deletes the same pointer.
    delete m_rangeParser;
    m_rangeParser = nullptr;

    if (m_orderItemsModel) {
        while (m_orderItemsModel->count() > 0) {
            // The pointer is taken before its row goes, since the room list and the deletion below
            // still need it.
            VeskOrderItem* item = m_orderItemsModel->at(m_orderItemsModel->count() - 1);
            m_orderItemsModel->remove(m_orderItemsModel->count() - 1);
            if (m_roomItemsModel) {
                m_roomItemsModel->remove(item);
                // A room name goes once the room list is empty. With items A1, B1 and room A
                // current, B1 goes first while A1 is still listed, so name B stays; A1 then
                // empties the list and removes A. The clearing after the loop takes B.
                if (m_roomItemsModel->count() == 0 && m_roomsModel && item) {
                    const int idx = m_roomsModel->list().indexOf(item->room());
                    if (idx >= 0)
                        m_roomsModel->remove(idx);
                }
            }
            // Later, not now: the call may come from QML running in a signal of this item.
            if (item && item->parent() == this)
                item->deleteLater();
        }
    }
    if (m_roomItemsModel && m_roomItemsModel->count() > 0)
        m_roomItemsModel->clear();
    if (m_roomsModel && m_roomsModel->count() > 0)
        m_roomsModel->clear();

    // The items now await deletion, so a pointer kept here would soon dangle.
    _currentOrderItem = nullptr;

    set_changed(false);
    set_deposit(0);
    assign_partsPrice(0);
    set_discount(0);
    set_balance(0);

    // These defaults are read on each reset, so a changed setting takes effect with the next
    // order.
    set_fittingCost(numberSetting(QStringLiteral("fit_d"), 0));
    m_turnAllowance = numberSetting(QStringLiteral("rw_d"), 300);
    set_perItemPrice(boolSetting(QStringLiteral("qprc_b"), false));

    set_exVat(false);
    // Plain fields that are stored in the order file; values left over would be written into the
    // next order.
    supplierRcpt.clear();
    clearSendingState(false);
    xto.clear();
    xfrom.clear();
    otid.clear();

    set_custAddress(QString());
    set_custName(QString());
    set_custAddr(QString());
    set_custPcode(QString());
    set_custEmail(QString());
    set_custPhone(QString());
    set_signature(QString());

    set_apmins(30);
    set_appointment(QDateTime());
    set_confirmed(false);

    set_jobNotes(QString());
    set_quoteNotes(QString());
    set_orderNotes(QString());
    assign_orderID(QString());
    set_manOrderID(QString());

    set_date(QDateTime());
    set_sentDate(QDateTime());
    set_mailCheckResult(0);
    // The member starts as false, but the constructor's reset makes true the real default, as it
    // makes apmins 30 rather than 0.
    set_sendEmailToCustomer(true);
    set_agreeChk(false);

    assign_itemsMargin(0);
    assign_optsMargin(0);
    set_properties(QVariantMap());
    set_paytype(QString());

    populateModels();
}

// The reset must come first, as it empties the ID, the properties and the confirmation set here.
void VeskOrder::newOrder()
{
    clear();
    assign_orderID(newOrderID());
    // With no business name, or with several, AccountName stays absent.
    const QStringList names = BusinessManager::busNames();
    // Stored without a signal: the completion screen reads it when it opens.
    if (names.size() == 1)
        m_properties.insert(QStringLiteral("AccountName"), names.first());
    // The reset leaves false, which would make printOrder name the document a quote.
    set_confirmed(true);
}

// Null when no item is current. The current item has no change signal, so callers must ask again
// after switching items.
QQmlObjectListModelBase* VeskOrder::getOptionsModel() const
{
    return _currentOrderItem ? _currentOrderItem->optionsModel() : nullptr;
}

// Call once, after the constructor and before the QML loads; a second call would replace the lists
// while items are still in the old ones.
void VeskOrder::createModels(QQmlEngine& engine, QGuiApplication* app)
{
    // Both item lists have the application as parent and so outlive the order, while the proxy is
    // a child of the order and goes with it.
    m_orderItemsModel = new QQmlObjectListModel<VeskOrderItem>(app, "room");
    m_proxyModel = new OrderSortFilterProxyModel(this);
    m_proxyModel->setSourceModel(m_orderItemsModel);
    m_roomItemsModel = new QQmlObjectListModel<VeskOrderItem>(app);
    // The room list outlives the order: QML may still read it while the engine goes down.
    m_roomsModel = new QQmlVariantListModel();
    set_currentRoom(QString());

    // QML finds the models by these exact names, so renaming one breaks its bindings only at run
    // time. The context does not take ownership of them.
    QQmlContext* ctx = engine.rootContext();
    ctx->setContextProperty(QStringLiteral("orderItemsModel"), m_orderItemsModel);
    ctx->setContextProperty(QStringLiteral("orderItemsProxyModel"), m_proxyModel);
    ctx->setContextProperty(QStringLiteral("roomItemsModel"), m_roomItemsModel);
    ctx->setContextProperty(QStringLiteral("roomsModel"), m_roomsModel);
    ctx->setContextProperty(QStringLiteral("roomNamesCBModel"), m_roomNamesCBModel);
    ctx->setContextProperty(QStringLiteral("controlsCBModel"), m_controlsCBModel);
    ctx->setContextProperty(QStringLiteral("fixtypeCBModel"), m_fixtypeCBModel);
    ctx->setContextProperty(QStringLiteral("measureTypeCBModel"), m_measureTypeCBModel);
    ctx->setContextProperty(QStringLiteral("productCBModel"), m_productCBModel);
    ctx->setContextProperty(QStringLiteral("supplierCBModel"), m_supplierCBModel);
    ctx->setContextProperty(QStringLiteral("rangeCBModel"), m_rangeCBModel);
    ctx->setContextProperty(QStringLiteral("colourCBModel"), m_colourCBModel);
    ctx->setContextProperty(QStringLiteral("bandCBModel"), m_bandCBModel);

    // Repeats the constructor's call, now that the item lists exist.
    populateModels();
}

void VeskOrder::setRoomItemsModel(QString room)
{
    // The list is not rebuilt for the room already current, so items added to that room must be
    // put into the room list separately.
    if (m_currentRoom == room)
        return;
    // Set before the model check, so the room name changes even when there are no lists yet.
    set_currentRoom(room);
    if (!m_roomItemsModel || !m_orderItemsModel)
        return;
    m_roomItemsModel->clear();
    QList<VeskOrderItem*> inRoom;
    // Items keep their order from the order list, so a room row is not an order list row: with A1,
    // B1, A2, room A shows A2 at row 1, not 2.
    for (int i = 0; i < m_orderItemsModel->count(); ++i) {
        VeskOrderItem* item = m_orderItemsModel->at(i);
        if (item && item->room() == room)
            inRoom.append(item);
    }
    m_roomItemsModel->append(inRoom);
    // An empty room leaves the current item as it was, which may belong to another room.
    if (!inRoom.isEmpty())
        _currentOrderItem = inRoom.first();
}

// A new property needs a line here as well as its field, reader, signal and declarations in the
// header. Fields of type double go through the amount macro, which takes no type. The assign_
// names serve properties that QML can only read.
VLO_DEFINE_SETTER(VeskOrder, set_custAddress, custAddress, const QString&)
VLO_DEFINE_SETTER(VeskOrder, set_custName, custName, const QString&)
VLO_DEFINE_SETTER(VeskOrder, set_custAddr, custAddr, const QString&)
VLO_DEFINE_SETTER(VeskOrder, set_custPcode, custPcode, const QString&)
VLO_DEFINE_SETTER(VeskOrder, set_custPhone, custPhone, const QString&)
VLO_DEFINE_SETTER(VeskOrder, set_custEmail, custEmail, const QString&)
VLO_DEFINE_SETTER(VeskOrder, set_jobNotes, jobNotes, const QString&)
VLO_DEFINE_SETTER(VeskOrder, set_orderNotes, orderNotes, const QString&)
VLO_DEFINE_SETTER(VeskOrder, set_quoteNotes, quoteNotes, const QString&)
VLO_DEFINE_SETTER(VeskOrder, assign_orderID, orderID, const QString&)
VLO_DEFINE_SETTER(VeskOrder, set_manOrderID, manOrderID, const QString&)
VLO_DEFINE_SETTER(VeskOrder, set_currentRoom, currentRoom, const QString&)
VLO_DEFINE_SETTER(VeskOrder, assign_warning, warning, const QString&)
VLO_DEFINE_SETTER(VeskOrder, assign_numWarns, numWarns, int)
VLO_DEFINE_SETTER(VeskOrder, assign_blindprice, blindprice, const QString&)
VLO_DEFINE_SETTER(VeskOrder, assign_blindpriceex, blindpriceex, const QString&)
VLO_DEFINE_AMOUNT_SETTER(VeskOrder, assign_optsMargin, optsMargin)
VLO_DEFINE_AMOUNT_SETTER(VeskOrder, assign_itemsMargin, itemsMargin)
VLO_DEFINE_AMOUNT_SETTER(VeskOrder, assign_partsPrice, partsPrice)
VLO_DEFINE_AMOUNT_SETTER(VeskOrder, set_fittingCost, fittingCost)
VLO_DEFINE_AMOUNT_SETTER(VeskOrder, set_deposit, deposit)
VLO_DEFINE_SETTER(VeskOrder, set_paytype, paytype, const QString&)
VLO_DEFINE_AMOUNT_SETTER(VeskOrder, set_discount, discount)
VLO_DEFINE_AMOUNT_SETTER(VeskOrder, set_balance, balance)
VLO_DEFINE_SETTER(VeskOrder, set_signature, signature, const QString&)
VLO_DEFINE_SETTER(VeskOrder, set_date, date, const QDateTime&)
VLO_DEFINE_SETTER(VeskOrder, set_sentDate, sentDate, const QDateTime&)
VLO_DEFINE_SETTER(VeskOrder, set_appointment, appointment, const QDateTime&)
VLO_DEFINE_SETTER(VeskOrder, set_apmins, apmins, int)
VLO_DEFINE_SETTER(VeskOrder, set_apType, apType, const QString&)
VLO_DEFINE_SETTER(VeskOrder, set_confirmed, confirmed, bool)
VLO_DEFINE_SETTER(VeskOrder, set_orderState, orderState, int)
VLO_DEFINE_SETTER(VeskOrder, set_changed, changed, bool)
VLO_DEFINE_SETTER(VeskOrder, set_mailCheckResult, mailCheckResult, int)
VLO_DEFINE_SETTER(VeskOrder, set_perItemPrice, perItemPrice, bool)
VLO_DEFINE_SETTER(VeskOrder, set_exVat, exVat, bool)
VLO_DEFINE_SETTER(VeskOrder, set_sendEmailToCustomer, sendEmailToCustomer, bool)
VLO_DEFINE_SETTER(VeskOrder, set_agreeChk, agreeChk, bool)
VLO_DEFINE_SETTER(VeskOrder, set_properties, properties, const QVariantMap&)
