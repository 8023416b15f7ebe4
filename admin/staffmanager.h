#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QQmlObjectListModelBase;
class StaffItem;
template <class T>
class QQmlObjectListModel;

// The account's staff members, loaded from the shared store.
class StaffManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList allTeams READ allTeams WRITE set_allTeams NOTIFY allTeamsChanged)
    Q_PROPERTY(QString error READ error WRITE set_error NOTIFY errorChanged)
    Q_PROPERTY(QStringList staffList READ staffList NOTIFY staffListChanged)
    Q_PROPERTY(QStringList staffIDList READ staffIDList NOTIFY staffIDListChanged)
public:
    explicit StaffManager(QObject* parent = nullptr);
    ~StaffManager() override;

    // Rewrites the native `uidList` and `users` from the shared staff records.
    static void setUserNames();

    QStringList allTeams() const { return m_allTeams; }
    QString error() const { return m_error; }
    QStringList staffList() const { return m_staffList; }
    QStringList staffIDList() const { return m_staffIDList; }

    Q_INVOKABLE StaffItem* getStaffItem(int indx) const;
    Q_INVOKABLE QQmlObjectListModelBase* getStaffItems() const;
    Q_INVOKABLE QString nameFromID(const QString& staffID) const;
    Q_INVOKABLE QString fullNameFromShortName(const QString& shortName) const;

    bool assign_staffList(const QStringList& list);
    bool assign_staffIDList(const QStringList& list);

public slots:
    bool set_error(const QString& error);
    bool set_allTeams(const QStringList& allTeams);

signals:
    void allTeamsChanged(QStringList allTeams);
    void errorChanged(QString error);
    void staffListChanged(QStringList staffList);
    void staffIDListChanged(QStringList staffIDList);

private:
    void init();

    QQmlObjectListModel<StaffItem>* m_model = nullptr;
    QStringList m_allTeams;
    QString m_error;
    QStringList m_staffList;
    QStringList m_staffIDList;
};
