#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class Platform;
class QQmlEngine;

// Stands in for the cloud services object on the registration screen: records each call with
// its arguments, answers as scripted and signals `calling` just before it returns, while the
// screen still waits for it.
class RecordingRegisterCloud : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE QString registerAtVLO(const QString& email, const QString& customerNum,
                                      const QString& passwd, bool loginCurrent,
                                      bool veskUser = false);
    Q_INVOKABLE QString confirmedBusiness(const QString& email, const QString& customerNum,
                                          const QString& passwd);
    Q_INVOKABLE QString registerStaff(const QString& code);
    Q_INVOKABLE QString forgotPassword(const QString& email);
    Q_INVOKABLE void unregister(bool quit = false);

    // The answer of the next calls of `operation`; calls and answers are cleared by reset().
    Q_INVOKABLE void script(const QString& operation, const QString& answer);
    Q_INVOKABLE QStringList takeCalls();
    Q_INVOKABLE void reset();
    // Empties both settings stores.
    Q_INVOKABLE void clearStores();

signals:
    void calling(QString operation);

private:
    QString _answer(const QString& operation, const QString& call);

    QStringList m_calls;
    QVariantMap m_answers;
};

// The registration screen on the real settings stores with the recording cloud object.
class RegisterSetup : public QObject
{
    Q_OBJECT
public:
    RegisterSetup();
    ~RegisterSetup() override;

public slots:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine* engine);

private:
    std::unique_ptr<Platform> m_platform;
    RecordingRegisterCloud m_cloud;
};
