#pragma once

#include <QObject>

class ConnectedItem;
class QGuiApplication;
class QQmlApplicationEngine;
template <class T>
class QQmlObjectListModel;

// The three help-link lists.
class ConnectedItems : public QObject
{
    Q_OBJECT
public:
    explicit ConnectedItems(QObject* parent = nullptr) : QObject(parent) {}

    void createModels(QQmlApplicationEngine& engine, QGuiApplication* app);
    Q_INVOKABLE void getItems();

private:
    QQmlObjectListModel<ConnectedItem>* m_literature = nullptr;
    QQmlObjectListModel<ConnectedItem>* m_videos = nullptr;
    QQmlObjectListModel<ConnectedItem>* m_tutorials = nullptr;
};
