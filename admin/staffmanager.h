#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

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

    // Adds a member (index -1) or edits row `staffIndex`, whose ID must be `staffID`.
    Q_INVOKABLE bool updateStaff(int staffIndex, const QString& staffID, const QString& shortName,
                                 const QString& fullName);
    Q_INVOKABLE void saveStaff(StaffItem* staffItem);
    Q_INVOKABLE void saveAllStaff();
    Q_INVOKABLE bool removeStaff(int staffIndex, const QString& staffID);
    // Issues a one-day access code for row `staffI`: the message to show, or a failure text.
    Q_INVOKABLE QString staffConnectCode(int staffI);

    Q_INVOKABLE StaffItem* getStaffItem(int indx) const;
    Q_INVOKABLE QQmlObjectListModelBase* getStaffItems() const;
    Q_INVOKABLE QString nameFromID(const QString& staffID) const;
    Q_INVOKABLE QString fullNameFromShortName(const QString& shortName) const;

    QString idFromName(const QString& shortName) const;
    StaffItem* getStaffItemFromID(const QString& staffID) const;

    // One access code from the secure random source; tests put a scripted sequence in place
    // of the source (an empty function restores it).
    static QString drawAccessCode();
    static void setCodeSource(std::function<QString()> source);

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
    bool _fail(const QString& error);
    void _writeUserLists() const;
    void _deleteCode(const StaffItem& item);
    static void _codeNotDeleted(const StaffItem& item, const QString& why);
    // "staff ID,short name,account e-mail", as the code login reads it.
    static QByteArray _codeRecord(const StaffItem& item);

    QQmlObjectListModel<StaffItem>* m_model = nullptr;
    QStringList m_allTeams;
    QString m_error;
    QStringList m_staffList;
    QStringList m_staffIDList;
};
