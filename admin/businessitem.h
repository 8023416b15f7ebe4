/*
 * Carries one address between the settings stores, BusinessManager and QML. The delivery name
 * serves as a key in the shared store, while the display name is kept beside it and is the only
 * property QML can write. The remaining record fields are changed from C++ through the assign_
 * methods.
 */
#pragma once

#include <QObject>
#include <QString>

// One delivery address of a supplier account, as the supplier knows it.
class BusinessItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString deliveryName READ deliveryName NOTIFY deliveryNameChanged)
    Q_PROPERTY(QString manDeliveryName READ manDeliveryName WRITE set_manDeliveryName NOTIFY
                   manDeliveryNameChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString address READ address NOTIFY addressChanged)
    Q_PROPERTY(QString postcode READ postcode NOTIFY postcodeChanged)
    Q_PROPERTY(QString countryID READ countryID NOTIFY countryIDChanged)
    Q_PROPERTY(QString locationID READ locationID NOTIFY locationIDChanged)
public:
    // The ID has no setter, so an item made this way keeps an empty one.
    explicit BusinessItem(QObject* parent = nullptr) : QObject(parent) {}
    BusinessItem(const QString& ID, const QString& deliveryName, const QString& name,
                 const QString& address, const QString& postcode, const QString& countryID,
                 const QString& locationID, QObject* parent);

    // Last part of the storage key, as in busItems/C123456/0. It is neither a property nor
    // invokable, so QML asks BusinessManager::getIDFromIndex() for it.
    QString ID() const { return m_ID; }
    QString deliveryName() const { return m_deliveryName; }
    QString manDeliveryName() const { return m_manDeliveryName; }
    QString name() const { return m_name; }
    QString address() const { return m_address; }
    QString postcode() const { return m_postcode; }
    QString countryID() const { return m_countryID; }
    QString locationID() const { return m_locationID; }

    // The stored record: six fields joined by '|'.
    QString record() const;

    // These are neither slots nor invokable, so QML cannot call them;
    // BusinessManager::updateBusiness() does, after it has checked the values.
    bool assign_deliveryName(const QString& v);
    bool assign_name(const QString& v);
    bool assign_address(const QString& v);
    bool assign_postcode(const QString& v);
    bool assign_countryID(const QString& v);
    bool assign_locationID(const QString& v);

public slots:
    bool set_manDeliveryName(const QString& manDeliveryName);

signals:
    void deliveryNameChanged(QString deliveryName);
    void manDeliveryNameChanged(QString manDeliveryName);
    void nameChanged(QString name);
    void addressChanged(QString address);
    void postcodeChanged(QString postcode);
    void countryIDChanged(QString countryID);
    void locationIDChanged(QString locationID);

private:
    QString m_ID;
    QString m_deliveryName;
    // Not part of record(): it is stored apart, under a key such as C123456_m/Depot.
    QString m_manDeliveryName;
    QString m_name;
    QString m_address;
    QString m_postcode;
    QString m_countryID;
    QString m_locationID;
};
