#pragma once

#include <QObject>
#include <QString>

class ConnectedItem;
class QGuiApplication;
class QQmlApplicationEngine;
class QSettings;
template <class T>
class QQmlObjectListModel;

// The three help-link lists, read from connections.ini in the configuration folder.
class ConnectedItems : public QObject
{
    Q_OBJECT
public:
    explicit ConnectedItems(QObject* parent = nullptr) : QObject(parent) {}

    void createModels(QQmlApplicationEngine& engine, QGuiApplication* app);
    // Reloads all three lists; does nothing before createModels has made them.
    Q_INVOKABLE void getItems();

private:
    void populateModel(QQmlObjectListModel<ConnectedItem>* model, QSettings& settings,
                       const QString& group);

    QQmlObjectListModel<ConnectedItem>* m_literature = nullptr;
    QQmlObjectListModel<ConnectedItem>* m_videos = nullptr;
    QQmlObjectListModel<ConnectedItem>* m_tutorials = nullptr;
};

// True when lhs starts with "Vesk", otherwise when lhs sorts before rhs.
bool compareItems(const QString& lhs, const QString& rhs);
