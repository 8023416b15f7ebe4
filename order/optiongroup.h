#pragma once

#include <QObject>

// One option group of an order item.
class OptionGroup : public QObject
{
    Q_OBJECT
public:
    explicit OptionGroup(QObject* parent = nullptr) : QObject(parent) {}
};
