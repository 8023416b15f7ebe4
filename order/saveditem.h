#pragma once

#include <QObject>

// One row of a saved-order list.
class SavedItem : public QObject
{
    Q_OBJECT
public:
    explicit SavedItem(QObject* parent = nullptr) : QObject(parent) {}
};
