#pragma once

#include "foundation/platformservices.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

// Installs itself as the platform services while it lives and records every call as
// (operation, argument) instead of touching the desktop.
class RecordingPlatformServices : public PlatformServices
{
public:
    RecordingPlatformServices() : m_previous(setInstance(this)) {}
    ~RecordingPlatformServices() override { setInstance(m_previous); }

    void revealFolder(const QString& path) override
    {
        calls.append({QStringLiteral("revealFolder"), path});
    }

    QStringList installerSuffixes() const override { return scriptedSuffixes; }
    bool startInstaller(const QString& path) override
    {
        calls.append({QStringLiteral("startInstaller"), path});
        return scriptedStart;
    }

    QList<QPair<QString, QString>> calls;
    // What installerSuffixes() and startInstaller() answer; none and true by default.
    QStringList scriptedSuffixes;
    bool scriptedStart = true;

protected:
    void openUrl(const QUrl& url) override
    {
        calls.append({QStringLiteral("openUrl"), url.toString()});
    }

private:
    PlatformServices* m_previous;
};
