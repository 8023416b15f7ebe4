#pragma once

#include "foundation/platformservices.h"

#include <QList>
#include <QPair>
#include <QString>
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

    QList<QPair<QString, QString>> calls;

protected:
    void openUrl(const QUrl& url) override
    {
        calls.append({QStringLiteral("openUrl"), url.toString()});
    }

private:
    PlatformServices* m_previous;
};
