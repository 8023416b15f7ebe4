#pragma once

#include "app/startup.h"

#include <QStringList>

#include <memory>

class QQmlApplicationEngine;
class QQmlContext;
class QQmlEngine;
class SavedOrders;
class VeskOrder;

// Support shared by the Qt Quick Test runners.
namespace QmlTestSupport {

// Which logged messages the warning watch keeps.
enum class WarningScope {
    // Every warning or worse.
    All,
    // Only warnings from QML (the native code logs its own refusals at warning level too);
    // a warning that arrives both through the log and from an engine is kept once.
    Qml,
};

// Records the messages of `scope` from now on and passes every message on. Qt Quick Test puts
// its own handler in front whenever a test file starts and forwards nothing, so a test file
// that counts warnings calls this again once it runs; calling it twice in a row is harmless.
void watchWarnings(WarningScope scope = WarningScope::All);
// Also keeps the QML warnings `engine` reports, whoever handles the log.
void watchEngineWarnings(QQmlEngine* engine);
// Every kept warning since the last take.
QStringList takeWarnings();

// The real order (and saved-order lists) publish their models on an application engine, as at
// start-up; this holds that engine so each test engine can get the same context properties.
class PublishedModels
{
public:
    explicit PublishedModels(VeskOrder* order, SavedOrders* saved = nullptr);
    ~PublishedModels();

    // Sets every published model on `context`.
    void publishTo(QQmlContext* context) const;
    // The models, then every context property start-up sets on the main window.
    void publishTo(QQmlContext* context, const ContextObjects& objects) const;

private:
    std::unique_ptr<QQmlApplicationEngine> m_engine;
};

}
