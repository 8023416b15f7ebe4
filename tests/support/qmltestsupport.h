#pragma once

#include "app/startup.h"

#include <QObject>
#include <QStringList>

#include <functional>

#include <memory>

class QMessageLogContext;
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
    // Only warnings from QML: the engine's, console.warn/console.error and any message logged
    // from a QML or JavaScript file (the native code logs its own refusals at warning level too).
    Qml,
};

// Records the unexpected messages of `scope` from now on and passes every message on. Qt Quick
// Test puts its own handler in front whenever a test file starts and forwards nothing, so each
// test file arms its watch again once it runs; calling it twice in a row is harmless.
void watchWarnings(WarningScope scope = WarningScope::All);
// A message that contains `text` is expected. An empty text would match every message: it is
// refused (false) and the refusal itself is logged as an unexpected message.
bool allowWarning(const QString& text);
void clearAllowedWarnings();
// Called with each unexpected message as it arrives; C++ tests fail there and then.
void onUnexpectedWarning(std::function<void(const QString&, const QMessageLogContext&)> fail);
// Also keeps the QML warnings `engine` reports, whoever handles the log.
void watchEngineWarnings(QQmlEngine* engine);
// Every unexpected message since the last take.
QStringList takeWarnings();

// Published to each Quick Test file as "warningWatch". A test file arms it in initTestCase and
// takes it empty in cleanup; the run fails as well when a file never armed it or left
// messages untaken.
class WarningWatch : public QObject
{
    Q_OBJECT
public:
    WarningWatch(WarningScope scope, QObject* parent);
    ~WarningWatch() override;

    // Starts watching for this test file; `allowed` names the exact texts it expects.
    Q_INVOKABLE void arm(const QStringList& allowed = {});
    Q_INVOKABLE QStringList take();

private:
    WarningScope m_scope;
    bool m_armed = false;
};

// Publishes a fresh watch and the engine's own warnings to one test file's engine; call it from
// qmlEngineAvailable.
void publishWatch(QQmlEngine* engine, WarningScope scope = WarningScope::All);
// Runs the Quick Tests of `sourceDir` (or -input) with `setup`, and fails the run when a test
// file did not arm its watch or messages arrived after its last take.
int runQuickTests(int argc, char** argv, const char* name, const char* sourceDir, QObject* setup);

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
