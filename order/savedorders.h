#pragma once

#include <QObject>

class ComboBoxModel;
class QGuiApplication;
class QQmlApplicationEngine;
class SavdOrderSortFilterProxyModel;
class SavedItem;
template <class T>
class QQmlObjectListModel;

// The saved-order lists of the five order states.
class SavedOrders : public QObject
{
    Q_OBJECT
public:
    explicit SavedOrders(QObject* parent = nullptr);

    void createModels(QQmlApplicationEngine& engine, QGuiApplication* app);
    Q_INVOKABLE void setUserList();

private:
    struct List {
        QQmlObjectListModel<SavedItem>* model = nullptr;
        SavdOrderSortFilterProxyModel* proxy = nullptr;
    };
    List m_received, m_inProgress, m_toPost, m_posted, m_backup;
    ComboBoxModel* m_usersCBModel = nullptr;
    bool m_descending = false;
};
