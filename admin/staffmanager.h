#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class StaffItem;
template <class T>
class QQmlObjectListModel;

// The account's staff members and their access codes.
class StaffManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList staffList READ staffList NOTIFY staffListChanged)
public:
    explicit StaffManager(QObject* parent = nullptr);
    ~StaffManager() override;

    // Rewrites the native `uidList` and `users` from the shared staff records.
    static void setUserNames();

    QStringList staffList() const { return m_staffList; }
    Q_INVOKABLE QString fullNameFromShortName(const QString& shortName) const;

signals:
    void staffListChanged(QStringList staffList);

private:
    QQmlObjectListModel<StaffItem>* m_model = nullptr;
    QStringList m_staffList;
};
