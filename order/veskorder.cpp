#include "order/veskorder.h"

#include "foundation/comboboxmodel.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/qqmlvariantlistmodel.h"
#include "order/ordersortfilterproxymodel.h"
#include "order/veskorderitem.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>

VeskOrder* _currOrder = nullptr;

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
}

VeskOrder::~VeskOrder() = default;

void VeskOrder::createModels(QQmlApplicationEngine& engine, QGuiApplication* app)
{
    m_orderItemsModel = new QQmlObjectListModel<VeskOrderItem>(app, "room");
    m_proxyModel = new OrderSortFilterProxyModel(this);
    m_proxyModel->setSourceModel(m_orderItemsModel);
    m_roomItemsModel = new QQmlObjectListModel<VeskOrderItem>(app);
    // The room list outlives the order: QML may still read it while the engine goes down.
    m_roomsModel = new QQmlVariantListModel();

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

    populateModels();
}
