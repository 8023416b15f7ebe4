#pragma once

#include <QObject>
#include <QString>

class ComboBoxModel;
class OrderSortFilterProxyModel;
class QGuiApplication;
class QQmlApplicationEngine;
class QQmlVariantListModel;
class VeskOrderItem;
template <class T>
class QQmlObjectListModel;

// The one current order.
class VeskOrder : public QObject
{
    Q_OBJECT
public:
    enum OrderState {
        UnKnown = 0,
        Received = 1,
        InProgress = 2,
        ForPosting = 3,
        Posted = 4,
        ForTransfer = 5,
        Import = 6,
        Backup = 7,
        ToSupplier = 8,
    };
    Q_ENUM(OrderState)

    explicit VeskOrder(QObject* parent = nullptr);
    ~VeskOrder() override;

    void createModels(QQmlApplicationEngine& engine, QGuiApplication* app);
    Q_INVOKABLE void populateModels();
    // Writes the document for printing and returns its file URL; the documents round fills
    // it in, and until then nothing is written and the empty result says so.
    Q_INVOKABLE QString printHtml(const QString& orderID, int type, const QString& html)
    {
        Q_UNUSED(orderID) Q_UNUSED(type) Q_UNUSED(html)
        return {};
    }
    Q_INVOKABLE void openLogs();

signals:
    void closeOrder();
    void openOrder(QString orderID);
    void openOrderExist(QString orderID, QString existingID, int state, QString text);

private:
    QQmlObjectListModel<VeskOrderItem>* m_orderItemsModel = nullptr;
    QQmlObjectListModel<VeskOrderItem>* m_roomItemsModel = nullptr;
    OrderSortFilterProxyModel* m_proxyModel = nullptr;
    QQmlVariantListModel* m_roomsModel = nullptr;
    ComboBoxModel* m_roomNamesCBModel = nullptr;
    ComboBoxModel* m_controlsCBModel = nullptr;
    ComboBoxModel* m_fixtypeCBModel = nullptr;
    ComboBoxModel* m_measureTypeCBModel = nullptr;
    ComboBoxModel* m_productCBModel = nullptr;
    ComboBoxModel* m_supplierCBModel = nullptr;
    ComboBoxModel* m_rangeCBModel = nullptr;
    ComboBoxModel* m_colourCBModel = nullptr;
    ComboBoxModel* m_bandCBModel = nullptr;
};

extern VeskOrder* _currOrder;
