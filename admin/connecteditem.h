#pragma once

#include <QObject>

// One help link (literature, video or tutorial).
class ConnectedItem : public QObject
{
    Q_OBJECT
public:
    explicit ConnectedItem(QObject* parent = nullptr) : QObject(parent) {}
};
