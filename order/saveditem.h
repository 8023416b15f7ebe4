#pragma once

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>

class QJsonObject;

// One row of a saved-order list: a read-only summary of one order file, fixed when it is made.
class SavedItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString orderID READ orderID CONSTANT)
    Q_PROPERTY(QString manOrderID READ manOrderID CONSTANT)
    Q_PROPERTY(QString appTime READ appTime CONSTANT)
    Q_PROPERTY(bool fitting READ fitting CONSTANT)
    Q_PROPERTY(QString custAddr READ custAddr CONSTANT)
    Q_PROPERTY(bool confirmed READ confirmed CONSTANT)
    Q_PROPERTY(QString xfrom READ xfrom CONSTANT)
    Q_PROPERTY(int orderState READ orderState CONSTANT)
    Q_PROPERTY(QDateTime sortDate READ sortDate CONSTANT)
    Q_PROPERTY(QString sortDate_s READ sortDate_s CONSTANT)
    Q_PROPERTY(QString supplierRcpt READ supplierRcpt CONSTANT)
    Q_PROPERTY(bool pif READ pif CONSTANT)
public:
    explicit SavedItem(QObject* parent = nullptr);
    // A new row with the same values as `other`, for a list refilled from kept rows.
    SavedItem(const SavedItem& other, QObject* parent);
    // A row of the order file `json` named `orderID`, read from a folder of state `orderState`;
    // `modifiedMs` is the file's last modification time (milliseconds since the epoch), the sort
    // date of orders without an appointment.
    SavedItem(const QString& orderID, const QJsonObject& json, int orderState, qint64 modifiedMs,
              QObject* parent = nullptr);

    QString orderID() const { return m_orderID; }
    QString manOrderID() const { return m_manOrderID; }
    QString appTime() const { return m_appTime; }
    bool fitting() const { return m_fitting; }
    QString custAddr() const { return m_custAddr; }
    bool confirmed() const { return m_confirmed; }
    QString xfrom() const { return m_xfrom; }
    int orderState() const { return m_orderState; }
    QDateTime sortDate() const { return m_sortDate; }
    QString sortDate_s() const { return m_sortDate_s; }
    QString supplierRcpt() const { return m_supplierRcpt; }
    bool pif() const { return m_pif; }

    // Day names and times of the lists are British English whatever the system's locale, so
    // the screen's "today" heading matches the rows' sortDate_s.
    static QLocale listLocale();

    // The sort date taken apart once, so that sorting compares numbers: the instant, and the
    // local day and time of day that order rows within one day.
    qint64 sortInstant() const { return m_sortInstant; }
    qint64 sortDay() const { return m_sortDay; }
    int sortTimeOfDay() const { return m_sortTimeOfDay; }

    // Held for the search and the sent filter only.
    QString custPhone() const { return m_custPhone; }
    QString custEmail() const { return m_custEmail; }
    QString xto() const { return m_xto; }

private:
    QString m_orderID;
    QString m_manOrderID;
    QString m_appTime;
    bool m_fitting = false;
    QString m_custAddr;
    bool m_confirmed = false;
    QString m_xfrom;
    int m_orderState = 0;
    QDateTime m_sortDate;
    QString m_sortDate_s;
    QString m_supplierRcpt;
    bool m_pif = false;
    QString m_custPhone;
    QString m_custEmail;
    QString m_xto;
    qint64 m_sortInstant = 0;
    qint64 m_sortDay = 0;
    int m_sortTimeOfDay = 0;
};
