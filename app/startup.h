#pragma once

#include <QUrl>

// Registers every QML type under its final name; start-up and the QML tests call it.
void registerQmlTypes();

// The whole start-up, event loop and shutdown with `mainQml` as the main window.
int runApplication(int& argc, char** argv, const QUrl& mainQml);
