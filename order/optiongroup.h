#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class OrderJsonWriter;
class QJsonObject;
class VeskOrder;
class VeskOrderItem;

// One option group of an order item: the choices offered, the choice made and its price.
class OptionGroup : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString optionGroup READ optionGroup NOTIFY optionGroupChanged)
    Q_PROPERTY(QString description READ description WRITE set_description NOTIFY descriptionChanged)
    Q_PROPERTY(QString price READ price WRITE set_price NOTIFY priceChanged)
    Q_PROPERTY(bool manualPrice READ manualPrice WRITE set_manualPrice NOTIFY manualPriceChanged)
    Q_PROPERTY(int multiple READ multiple WRITE set_multiple NOTIFY multipleChanged)
    Q_PROPERTY(QStringList descList READ descList NOTIFY descListChanged)
    Q_PROPERTY(bool isReqd READ isReqd NOTIFY isReqdChanged)
    Q_PROPERTY(bool isMulti READ isMulti NOTIFY isMultiChanged)
    Q_PROPERTY(bool isAdded READ isAdded NOTIFY isAddedChanged)
    Q_PROPERTY(QString notes READ notes NOTIFY notesChanged)
    Q_PROPERTY(
        QVariantMap optsCalcMap READ optsCalcMap WRITE set_optsCalcMap NOTIFY optsCalcMapChanged)

public:
    explicit OptionGroup(QObject* parent = nullptr);
    ~OptionGroup() override;

    QString optionGroup() const { return m_optionGroup; }
    QString description() const { return m_description; }
    QString price() const { return m_price; }
    bool manualPrice() const { return m_manualPrice; }
    int multiple() const { return m_multiple; }
    QStringList descList() const { return m_descList; }
    bool isReqd() const { return m_isReqd; }
    bool isMulti() const { return m_isMulti; }
    bool isAdded() const { return m_isAdded; }
    QString notes() const { return m_notes; }
    QVariantMap optsCalcMap() const { return m_optsCalcMap; }

    // Assigners of the read-only properties: compare, store, signal, return whether changed.
    bool assign_optionGroup(const QString& optionGroup);
    bool assign_descList(const QStringList& descList);
    bool assign_isReqd(bool isReqd);
    bool assign_isMulti(bool isMulti);
    bool assign_isAdded(bool isAdded);
    bool assign_notes(const QString& notes);

    // The group's object in the order file. A group without a choice, or a screen-only group
    // (name ending in "-"), is not stored: write returns false. Writing drops empty calc entries.
    bool write(QJsonObject& json);
    // The same object as the next element of the writer's current array.
    bool write(OrderJsonWriter& out);
    void read(const QJsonObject& json);

    // Stores the chosen option without a change signal (option selection sets it this way).
    void store_description(const QString& description) { m_description = description; }

    // Unexposed members.
    QStringList m_codes; // one option code per choice, in descList order without its empty head
    QString m_code; // code of the chosen option as read from the order file
    double m_margin = 0; // margin of the chosen option, written by the review lines

public slots:
    bool set_description(const QString& description);
    bool set_price(const QString& price);
    bool set_manualPrice(bool manualPrice);
    bool set_multiple(int multiple);
    bool set_optsCalcMap(const QVariantMap& optsCalcMap);

signals:
    void optionGroupChanged(const QString& optionGroup);
    void descriptionChanged(const QString& description);
    void priceChanged(const QString& price);
    void manualPriceChanged(bool manualPrice);
    void multipleChanged(int multiple);
    void descListChanged(const QStringList& descList);
    void isReqdChanged(bool isReqd);
    void isMultiChanged(bool isMulti);
    void isAddedChanged(bool isAdded);
    void notesChanged(const QString& notes);
    void optsCalcMapChanged(const QVariantMap& optsCalcMap);

private:
    // The item and the order fill groups directly when copying and reading files.
    friend class VeskOrderItem;
    friend class VeskOrder;

    QString m_optionGroup;
    QString m_description;
    QString m_price;
    bool m_manualPrice = false;
    int m_multiple = 0;
    QStringList m_descList;
    bool m_isReqd = false;
    bool m_isMulti = false;
    bool m_isAdded = false;
    QString m_notes;
    QVariantMap m_optsCalcMap;
};
