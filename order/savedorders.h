#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class ComboBoxModel;
class QGuiApplication;
class QQmlEngine;
class SavdOrderSortFilterProxyModel;
class SavedItem;
template <class T>
class QQmlObjectListModel;

// The saved-order lists of the saved-orders screen, one per group of state folders, brought up
// to date with the order files on every refresh; also the staff names offered for passing an
// order on. A refresh reads only the files that changed since the last one.
class SavedOrders : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int toPost READ toPost NOTIFY toPostChanged)
public:
    explicit SavedOrders(QObject* parent = nullptr);
    ~SavedOrders() override;

    // Makes and publishes the five lists and the users list; called once, before the QML loads.
    void createModels(QQmlEngine& engine, QGuiApplication* app);

    int toPost() const { return m_toPost; }

    Q_INVOKABLE void getReceived();
    Q_INVOKABLE void getInProgress();
    Q_INVOKABLE void getToPost();
    Q_INVOKABLE void getPosted();
    Q_INVOKABLE void getBackup();
    Q_INVOKABLE void setUserList();
    Q_INVOKABLE QString infoText(QString orderID, int orderState);
    Q_INVOKABLE void sortLists(bool ascending);
    Q_INVOKABLE void search(QString filter);
    Q_INVOKABLE void postedFilter(int filterType);
    // Removes an order file from the root, "post/" or "posted/" without a backup.
    Q_INVOKABLE bool deleteOrder(QString orderID);

    // Removes sent orders and backups past their retention days.
    void deleteOldPosted();
    void deleteOldBackups();

    // Native access for the shutdown and tests.
    QQmlObjectListModel<SavedItem>* receivedModel() const { return m_received.model; }
    QQmlObjectListModel<SavedItem>* inProgressModel() const { return m_inProgress.model; }
    QQmlObjectListModel<SavedItem>* toPostModel() const { return m_queued.model; }
    QQmlObjectListModel<SavedItem>* postedModel() const { return m_posted.model; }
    QQmlObjectListModel<SavedItem>* backupModel() const { return m_backup.model; }
    SavdOrderSortFilterProxyModel* receivedProxy() const { return m_received.proxy; }
    SavdOrderSortFilterProxyModel* inProgressProxy() const { return m_inProgress.proxy; }
    SavdOrderSortFilterProxyModel* toPostProxy() const { return m_queued.proxy; }
    SavdOrderSortFilterProxyModel* postedProxy() const { return m_posted.proxy; }
    SavdOrderSortFilterProxyModel* backupProxy() const { return m_backup.proxy; }
    ComboBoxModel* usersCBModel() const { return m_usersCBModel; }
    bool descending() const { return m_descending; }

signals:
    void toPostChanged(int toPost);

private:
    struct List
    {
        SavdOrderSortFilterProxyModel* proxy = nullptr;
        QQmlObjectListModel<SavedItem>* model = nullptr;
    };

    // The values of a row kept between refreshes, and what its file was like when read.
    struct Kept
    {
        qint64 size = -1;
        QDateTime modified;
        QDateTime changed;
        SavedItem* values = nullptr;
    };

    // Appends new rows for one folder to `rows`, reading only the files that changed.
    void _getSavedItems(const QString& folder, int state, QList<SavedItem*>& rows);
    void _sort(const List& list) const;
    static void _deleteOldFiles(const QString& folder, int days);

    int m_toPost = 0;
    List m_received, m_inProgress, m_queued, m_posted, m_backup;
    ComboBoxModel* m_usersCBModel = nullptr;
    bool m_descending = false;
    // By folder, then file name; the values are this object's, the rows shown the models'.
    QHash<QString, QHash<QString, Kept>> m_kept;
};
