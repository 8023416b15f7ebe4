#pragma once

#include "admin/businessitem.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QQmlObjectListModelBase;
template <class T>
class QQmlObjectListModel;

// The supplier accounts of the retail account and the delivery addresses of the current one.
class BusinessManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString suppAccnt READ suppAccnt WRITE set_suppAccnt NOTIFY suppAccntChanged)
    Q_PROPERTY(QString error READ error WRITE set_error NOTIFY errorChanged)
    Q_PROPERTY(QStringList delAddressList READ delAddressList NOTIFY delAddressListChanged)
public:
    explicit BusinessManager(QObject* parent = nullptr);
    ~BusinessManager() override;

    // Returned by locationIDForLocationName when an account has no location keys at all; the
    // supplier export compares with it, so it is kept in one place.
    static constexpr const char* accountCodeMissingText = "Failed to find account Code data";

    // Look-ups over the shared store alone, so every device of the account answers the same.
    Q_INVOKABLE static QStringList busNames();
    static QString accountIDforName(const QString& name);
    Q_INVOKABLE QStringList deliveryNames(const QString& name) const;
    // An empty `name` takes the account's first delivery name and hands it back through `name`.
    static QString locationIDForLocationName(const QString& section, QString& name);
    static QString getOriginalLocationName(const QString& account, const QString& name);

    QString suppAccnt() const { return m_suppAccnt; }
    QStringList delAddressList() const { return m_delAddressList; }
    QString error() const { return m_error; }

    Q_INVOKABLE void initController();
    void selectAccount(const QString& account);
    Q_INVOKABLE void setSuppAccnt(const QString& accountID);
    void makeAddressNameList();
    // Downloads from the supplier's server; the outcome is left in `error` (empty on success).
    Q_INVOKABLE void fetchAccountAddresses(const QString& accountID);
    void fetchAllAccountAddresses();
    // Leaves an earlier `error` as it is when it succeeds.
    void fetchLeadTime();
    Q_INVOKABLE QQmlObjectListModelBase* getBusinessItems() const;

    // Adds a row (index -1) or edits one, and stores it under the current account.
    Q_INVOKABLE bool updateBusiness(int businessIndex, const QString& deliveryName,
                                    const QString& name, const QString& address,
                                    const QString& postcode, const QString& countryID,
                                    const QString& locationID, bool isPrimary);
    void saveBusiness(BusinessItem* item);
    Q_INVOKABLE bool updateDeliveryName(int businessIndex, const QString& manDeliveryName);
    Q_INVOKABLE bool remove(int index);

    Q_INVOKABLE BusinessItem* getBusinessItem(int indx) const;
    Q_INVOKABLE BusinessItem* getBusinessFromID(const QString& ID) const;
    Q_INVOKABLE int getIndexFromID(const QString& ID) const;
    Q_INVOKABLE QString getIDFromIndex(int index) const;

    // For storing fetched rows under their account: no change signal, the screen is not told.
    void useAccountQuietly(const QString& account) { m_suppAccnt = account; }

public slots:
    bool set_suppAccnt(const QString& suppAccnt);
    bool set_error(const QString& error);

signals:
    void suppAccntChanged(QString suppAccnt);
    void errorChanged(QString error);
    void delAddressListChanged(QStringList delAddressList);

private:
    QQmlObjectListModel<BusinessItem>* m_model = nullptr;
    QString m_suppAccnt;
    QString m_error;
    QStringList m_delAddressList;
};
