#pragma once

#include <QObject>

// One shutter of the order.
class VeskOrderItem : public QObject
{
    Q_OBJECT
public:
    explicit VeskOrderItem(QObject* parent = nullptr) : QObject(parent) {}
};
