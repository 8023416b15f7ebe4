#pragma once

#include <QObject>

// Registered for QML under its final name; it holds no download code yet.
class DownloadManager : public QObject
{
    Q_OBJECT
public:
    explicit DownloadManager(QObject* parent = nullptr) : QObject(parent) {}
};
