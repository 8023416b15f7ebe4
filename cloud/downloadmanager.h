#pragma once

#include <QObject>

// Downloads and opens an application update.
class DownloadManager : public QObject
{
    Q_OBJECT
public:
    explicit DownloadManager(QObject* parent = nullptr) : QObject(parent) {}
};
