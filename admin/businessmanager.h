#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class BusinessItem;
template <class T>
class QQmlObjectListModel;

// The retail account's delivery addresses and the current supplier account.
class BusinessManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString suppAccnt READ suppAccnt WRITE set_suppAccnt NOTIFY suppAccntChanged)
    Q_PROPERTY(QStringList delAddressList READ delAddressList NOTIFY delAddressListChanged)
    Q_PROPERTY(QString error READ error WRITE set_error NOTIFY errorChanged)
public:
    explicit BusinessManager(QObject* parent = nullptr);
    ~BusinessManager() override;

    static QStringList busNames();

    QString suppAccnt() const { return m_suppAccnt; }
    QStringList delAddressList() const { return m_delAddressList; }
    QString error() const { return m_error; }

    Q_INVOKABLE void initController();
    Q_INVOKABLE void setSuppAccnt(const QString& accountID);
    Q_INVOKABLE void fetchAccountAddresses(const QString& accountID);

public slots:
    bool set_suppAccnt(const QString& suppAccnt);
    bool set_error(const QString& error);

signals:
    void suppAccntChanged(QString suppAccnt);
    void delAddressListChanged(QStringList delAddressList);
    void errorChanged(QString error);

private:
    QQmlObjectListModel<BusinessItem>* m_model = nullptr;
    QString m_suppAccnt;
    QStringList m_delAddressList;
    QString m_error;
};
