#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class CodePeer;
class Platform;
class QQmlEngine;

// Published to the staff screen tests as "staffTest": shared staff records in, stored records
// out, and the access-code draw scripted.
class StaffTestTools : public QObject
{
    Q_OBJECT
public:
    StaffTestTools();
    ~StaffTestTools() override;

    // Replaces the shared staff records with `records` (staff ID -> record).
    Q_INVOKABLE void seed(const QVariantMap& records);
    Q_INVOKABLE QString stored(const QString& staffID) const;
    // The next access codes drawn; an empty list restores the random draw.
    Q_INVOKABLE void setDraws(const QStringList& codes);
    Q_INVOKABLE QString today() const;
    // A fresh cloud object against the peer: "working", or "missingCodes" (no codes bucket).
    Q_INVOKABLE bool useCloud(const QString& variant);
    // Why the object-storage peers cannot be used here; empty when they can.
    Q_INVOKABLE QString peersMissing() const { return m_missing; }

    std::unique_ptr<CodePeer> peers;
    QString m_missing;
};

// The staff screen on the real manager, stores and cloud services object.
class StaffSetup : public QObject
{
    Q_OBJECT
public:
    StaffSetup();
    ~StaffSetup() override;

public slots:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine* engine);
    void cleanupTestCase();

private:
    std::unique_ptr<Platform> m_platform;
    StaffTestTools m_tools;
};
