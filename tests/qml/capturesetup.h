#pragma once

#include <QObject>
#include <QStringList>

class QQmlEngine;

// Published to the tests as "testLog": every warning or worse logged since the last take.
class WarningLog : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE QStringList take();
};

// Sets up the process and the engine for the capture tests.
class CaptureSetup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine* engine);

private:
    WarningLog m_log;
};
