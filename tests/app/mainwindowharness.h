#pragma once

#include "cloud/cloudcomms.h"
#include "cloud/dcloudcomms.h"
#include "tests/support/fakemeasuringdevice.h"
#include "tests/support/recordingplatformservices.h"

#include <QFileSelector>
#include <QHash>
#include <QObject>
#include <QQmlAbstractUrlInterceptor>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>

class ConnectedItems;
class QQmlApplicationEngine;
class QQuickWindow;
class SavedOrders;
class VeskOrder;

// Calls of the fakes below, in the order they happened, shared by all of them.
QStringList& recordedCalls();

// Published to test stubs as "testRecorder".
class CallRecorder : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void record(const QString& call) { recordedCalls().append(call); }
};

// The cloud object, published as "veskData" and "cloudComms", with the update check recorded.
class RecordingCloudComms : public CloudComms
{
    Q_OBJECT
public:
    using CloudComms::CloudComms;
    Q_INVOKABLE void checkFor_cfgUpdates(bool force = false);

    // Recorded with their arguments. An invalid scripted result leaves the answer to the real
    // not-connected object; unregister never clears the stores or ends the loop here.
    Q_INVOKABLE QString resetPassword(const QString& current, const QString& newPassword,
                                      bool forceLogin);
    Q_INVOKABLE QString forgotPassword(const QString& email);
    Q_INVOKABLE bool sendLogs();
    Q_INVOKABLE void unregister(bool exitApp);

    QVariant scriptedReset;
    QVariant scriptedForgot;
    QVariant scriptedSendLogs;
    // Runs inside sendLogs, where the real one waits for the mail service.
    std::function<void()> duringSendLogs;
};

// Registered as "DCloudComms" in "itsvesk.drive" in place of the real one; its result text is
// what the test puts into `scriptedSyncResult`.
class RecordingDCloudComms : public DCloudComms
{
    Q_OBJECT
    Q_PROPERTY(QString syncResult READ syncResult NOTIFY syncResultChanged)
public:
    explicit RecordingDCloudComms(QObject* parent = nullptr);
    QString syncResult() const { return scriptedSyncResult; }
    Q_INVOKABLE void syncSettings();

    static QString scriptedSyncResult;

signals:
    void syncResultChanged(QString syncResult);
};

// Applies the "US" file selector, as start-up does, and swaps chosen files for test stubs.
class StubbingInterceptor : public QQmlAbstractUrlInterceptor
{
public:
    StubbingInterceptor();
    QUrl intercept(const QUrl& url, DataType type) override;
    QHash<QUrl, QUrl> stubs;

private:
    QFileSelector m_selector;
};

// The main window on the real order, order store, saved-order lists and settings stores of
// a fresh data folder, with recording fakes for the cloud, the desktop and the measuring
// device. Any QML warning fails the running test unless it contains an allowed text.
class MainWindowHarness
{
public:
    MainWindowHarness();
    ~MainWindowHarness();

    // Stubs for the web views (on by default) and for any other file of the resource tree.
    void stubWebViews(bool on);
    void stub(const QString& qrcPath, const QString& stubFile);
    // A warning that contains `text` is expected; an empty text is refused and fails the test.
    void allowWarning(const QString& text);

    // Loads "qrc:/main.qml"; false when it did not make a window.
    bool load(const QUrl& url = QUrl(QStringLiteral("qrc:/main.qml")));

    QQuickWindow* window() const { return m_window; }
    QObject* find(const QString& objectName) const;
    QVariant read(const QString& objectName, const char* property) const;
    QString state() const;
    void setState(const QString& state);
    QVariant callMain(const char* function, const QVariant& arg = QVariant(), bool withArg = false);
    // Waits until the timers of the window have run (the sync timer fires after 10 ms).
    static void settle(int ms = 60);
    QStringList warnings() const;

    VeskOrder* order() const { return m_order.get(); }
    RecordingCloudComms* cloud() const { return m_cloud.get(); }
    QQmlApplicationEngine* engine() const { return m_engine.get(); }
    RecordingPlatformServices& services() { return m_services; }
    FakeMeasuringDevice& device() { return *m_device; }

    static QString stubFile(const QString& name);

private:
    std::unique_ptr<VeskOrder> m_order;
    std::unique_ptr<RecordingCloudComms> m_cloud;
    std::unique_ptr<SavedOrders> m_saved;
    std::unique_ptr<ConnectedItems> m_connected;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    StubbingInterceptor m_interceptor;
    RecordingPlatformServices m_services;
    FakeMeasuringDevice* m_device = nullptr;
    QObject* m_platform = nullptr;
    CallRecorder m_recorder;
    QQuickWindow* m_window = nullptr;
    QtMessageHandler m_previous = nullptr;
};

// Sets up the process as start-up does before the application object exists.
void prepareProcess();
