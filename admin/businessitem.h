#pragma once

#include <QObject>

// One delivery address of a retail account.
class BusinessItem : public QObject
{
    Q_OBJECT
public:
    explicit BusinessItem(QObject* parent = nullptr) : QObject(parent) {}
};
