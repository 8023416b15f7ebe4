#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class CloudComms;
class ComboBoxModel;
class QQmlApplicationEngine;
class VeskOrder;
class VeskOrderItem;

// Reaches the order's private pricing steps, so pure routines can be driven on their own.
struct PricingTestAccess
{
    static void calcPanelWidths(VeskOrder& order, const QString& config);
    static void processRangeProperties(VeskOrder& order);
    static void calcBindCost(VeskOrder& order);
    static double priceFromCsv(VeskOrder& order, const QString& path, int width, int drop,
                               QMap<QString, QVariant>& calcMap, double* rate = nullptr,
                               QString* group = nullptr);
    static double applyMarkup(VeskOrder& order, double price, const QString& path,
                              QMap<QString, QVariant>& calcMap, QString* group = nullptr);
    static bool hasRangeTable(const VeskOrder& order);
    static void dropRangeTable(VeskOrder& order);
};

namespace PricingTest {

// The application as start-up makes it, on a copy of the fixture catalogue in this test's
// data folder: folders and stores, the order, the imported values.cfg, the order's models.
class App
{
public:
    App();
    ~App();
    VeskOrder& order() { return *m_order; }
    // A list the order publishes to QML, by its published name, as a plain text list.
    QStringList list(const char* name) const;
    ComboBoxModel* model(const char* name) const;
    // Loads an in-progress order as the saved-orders screen does.
    bool load(const QString& orderID);
    // The item at a row of the order's item list.
    VeskOrderItem* item(int row) const;
    // The current item of a fresh copy of the fixture order, given these choices and sizes;
    // null when the order does not load.
    VeskOrderItem* fixtureItem(const QString& product, const QString& supplier,
                               const QString& range, const QString& colour, int width, int drop);
    // Makes an item current and refills its lists, as switching to it does.
    void switchTo(VeskOrderItem* item);

private:
    std::unique_ptr<VeskOrder> m_order;
    std::unique_ptr<CloudComms> m_cloud;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
};

// Products folder of the copy, and one product folder in it.
QString productDir(const QString& product);
// Copies a fixture order into the in-progress folder; returns its path there.
QString copyOrder(const QString& orderID);
// Path of an in-progress order file.
QString orderPath(const QString& orderID);
// The option group names of an item, in list order.
QStringList groupNames(const VeskOrderItem& item);

}
