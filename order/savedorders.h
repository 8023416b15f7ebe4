#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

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
    // What a listing tells of a file: enough to see that it changed since its row was made.
    struct FileKey
    {
        qint64 size = -1;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const FileKey& other) const
        {
            return size == other.size && modifiedNs == other.modifiedNs
                && changedNs == other.changedNs;
        }
    };
    // A file of a folder as listed.
    struct Listed
    {
        QString name;
        FileKey key;
        qint64 modifiedMs = 0;
    };
    // A row shown and the file it was made from.
    struct Row
    {
        FileKey key;
        SavedItem* item = nullptr;
    };
    // One state folder of a list and its rows shown, by file name.
    struct Folder
    {
        QString path;
        int state = -1;
        QHash<QString, Row> rows;
    };
    struct List
    {
        SavdOrderSortFilterProxyModel* proxy = nullptr;
        QQmlObjectListModel<SavedItem>* model = nullptr;
        QVector<Folder> folders;
        // What the model was given, in its order; rows the model holds otherwise are not kept.
        QList<SavedItem*> shown;
    };

    // A folder a list shows, and how many days its files are kept (0: for good).
    struct Source
    {
        QString path;
        int state = 0;
        int retentionDays = 0;
    };

    // Brings `list` up to date with its folders, read in this order: files that did not change
    // keep their rows, and a list with no change is left as it is.
    void _refresh(List& list, const QVector<Source>& folders);
    // The files QDir::Files lists, in no set order.
    static QVector<Listed> _listFolder(const QString& dirPath);
    // Removes the files of `files` past `days` from the folder and from `files`.
    static void _purge(const QString& folder, int days, QVector<Listed>& files);
    static SavedItem* _readRow(const QString& path, const Listed& file, int state);
    void _sort(const List& list) const;
    static void _deleteOldFiles(const QString& folder, int days);

    int m_toPost = 0;
    List m_received, m_inProgress, m_queued, m_posted, m_backup;
    ComboBoxModel* m_usersCBModel = nullptr;
    bool m_descending = false;
};
