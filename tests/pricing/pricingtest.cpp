/*
 * Builds a working order, with its cloud object and QML engine, on a fresh copy of the fixture
 * catalogue, and lets tests drive it. App owns the three objects and reads the published lists
 * back through the engine's root context by name. PricingTestAccess only forwards to members of
 * the order. The calls have an order: make an App, put an order file in place with copyOrder(),
 * load() it, then take its items.
 */
#include "pricingtest.h"

#include "cloud/cloudcomms.h"
#include "foundation/comboboxmodel.h"
#include "foundation/csvparser.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/optiongroup.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QStandardPaths>
#include <QtTest>

void PricingTestAccess::calcPanelWidths(VeskOrder& order, const QString& config)
{
    order.calcPanelWidths(config);
}

void PricingTestAccess::processRangeProperties(VeskOrder& order)
{
    order._processRangeProperties();
}

void PricingTestAccess::calcBindCost(VeskOrder& order)
{
    order._calcBindCost();
}

double PricingTestAccess::priceFromCsv(VeskOrder& order, const QString& path, int width, int drop,
                                       QMap<QString, QVariant>& calcMap, double* rate,
                                       QString* group)
{
    return order._priceFromCsv(path, width, drop, calcMap, rate, group);
}

double PricingTestAccess::applyMarkup(VeskOrder& order, double price, const QString& path,
                                      QMap<QString, QVariant>& calcMap, QString* group)
{
    return order._applyMarkup(price, path, calcMap, group);
}

// The order holds a range parser only while a range table is loaded, so the pointer itself is the
// answer.
bool PricingTestAccess::hasRangeTable(const VeskOrder& order)
{
    return order.m_rangeParser != nullptr;
}

void PricingTestAccess::dropRangeTable(VeskOrder& order)
{
    delete order.m_rangeParser;
    // Cleared so that hasRangeTable() turns false and nothing deletes the parser again.
    order.m_rangeParser = nullptr;
}

namespace PricingTest {

App::App()
{
    // Both names are part of the AppDataLocation path, so they must be set before it is asked for.
    QCoreApplication::setOrganizationName(QStringLiteral("Vesk"));
    QCoreApplication::setApplicationName(QStringLiteral("Vlo"));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Removes what an earlier run left, so every App starts from the same files.
    QDir(data).removeRecursively();
    // Ends the process, since no test can run without a catalogue.
    if (!TestSupport::copyFixture(QStringLiteral("catalogue"), data))
        qFatal("cannot copy the fixture catalogue");
    QFile::remove(data + QStringLiteral("/README.md"));
    TestSupport::initApplicationFolders();
    m_order = std::make_unique<VeskOrder>();
    // The cloud object gets a bare pointer to the order; App owns both.
    m_cloud = std::make_unique<CloudComms>(m_order.get());
    m_cloud->updateSettings();
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_order->createModels(*m_engine, qobject_cast<QGuiApplication*>(qApp));
}

App::~App()
{
    // Spelled out because members would otherwise be destroyed in reverse order, engine first.
    // This way the order goes while the engine that shows its models still exists.
    m_order.reset();
    m_cloud.reset();
    m_engine.reset();
}

QStringList App::list(const char* name) const
{
    const ComboBoxModel* m = model(name);
    // The marker makes a misspelt model name fail a comparison with readable text instead of a
    // crash.
    return m ? m->comboList() : QStringList{QStringLiteral("<no model>")};
}

ComboBoxModel* App::model(const char* name) const
{
    // An unknown name gives an invalid variant and an object of another type fails the cast; both
    // come back as null.
    return qobject_cast<ComboBoxModel*>(
        m_engine->rootContext()->contextProperty(QLatin1String(name)).value<QObject*>());
}

bool App::load(const QString& orderID)
{
    return m_order->loadOrder(orderID, VeskOrder::InProgress, false);
}

VeskOrderItem* App::item(int row) const
{
    return m_order->orderItemsModel()->at(row);
}

VeskOrderItem* App::fixtureItem(const QString& product, const QString& supplier,
                                const QString& range, const QString& colour, int width, int drop)
{
    copyOrder(QStringLiteral("240305-1FX-1"));
    if (!load(QStringLiteral("240305-1FX-1")))
        return nullptr;
    VeskOrderItem* item = m_order->getVeskOrderItem();
    // Sets the values directly and not through the order's selection methods; use switchTo() when
    // the lists must match them.
    item->set_bl_product(product);
    item->set_bl_supplier(supplier);
    item->set_bl_range(range);
    item->set_bl_color(colour);
    item->set_bl_width(width);
    item->set_bl_drop(drop);
    return item;
}

void App::switchTo(VeskOrderItem* item)
{
    // The item has to be current before its lists are loaded. Each list then depends on the choice
    // above it: product for suppliers, supplier for ranges, range for colours.
    m_order->setCurrentOrderItem(item);
    m_order->loadMeasureTypes(item->bl_product());
    m_order->loadSuppliers(item->bl_product());
    m_order->loadRanges(item->bl_supplier());
    m_order->loadColours(item->bl_range());
}

QString productDir(const QString& product)
{
    return Utils::productFolder + QLatin1Char('/') + product;
}

QString orderPath(const QString& orderID)
{
    // Joined without a separator, so ordersFolder must end in one.
    return Utils::ordersFolder + orderID;
}

QString copyOrder(const QString& orderID)
{
    const QString path = orderPath(orderID);
    // Drops the copy an earlier test may have changed, so that each caller starts from the
    // fixture.
    QFile::remove(path);
    if (!TestSupport::copyFixture(QStringLiteral("orders/") + orderID, path))
        qFatal("cannot copy a fixture order");
    // Makes the copy writable whatever the fixture's own permissions are, because selections are
    // saved into this file.
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

QStringList groupNames(const VeskOrderItem& item)
{
    QStringList names;
    const auto* model = item.optionsModel();
    for (int i = 0; i < model->count(); ++i)
        names.append(model->at(i)->optionGroup());
    return names;
}

}
