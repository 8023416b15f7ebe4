#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class BusinessItem;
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

    static QStringList busNames();

    QString suppAccnt() const { return m_suppAccnt; }
    QStringList delAddressList() const { return m_delAddressList; }
    QString error() const { return m_error; }

    Q_INVOKABLE void initController();
    void selectAccount(const QString& account);
    Q_INVOKABLE void setSuppAccnt(const QString& accountID);
    void makeAddressNameList();
    Q_INVOKABLE void fetchAccountAddresses(const QString& accountID);
    Q_INVOKABLE QQmlObjectListModelBase* getBusinessItems() const;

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
