#pragma once

#include <QUrl>

class CloudComms;
class QObject;
class QQmlContext;
class VeskOrder;

// Registers every QML type under its final name; start-up and the QML tests call it.
void registerQmlTypes();

// The long-lived objects the screens reach by name.
struct ContextObjects
{
    CloudComms* cloud;
    VeskOrder* order;
    QObject* platform;
    QObject* platformServices;
    QObject* btdevice;
};

// Sets every context property of the main window; start-up and the screen tests call it.
void publishContextProperties(QQmlContext* context, const ContextObjects& objects);

// The whole start-up, event loop and shutdown with `mainQml` as the main window.
int runApplication(int& argc, char** argv, const QUrl& mainQml);
