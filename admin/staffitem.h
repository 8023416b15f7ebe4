#pragma once

#include <QObject>

// One staff member of the account.
class StaffItem : public QObject
{
    Q_OBJECT
public:
    explicit StaffItem(QObject* parent = nullptr) : QObject(parent) {}
};
