#pragma once

#include <QString>

// Calls into the desktop that differ by platform. Tests install a recording fake through
// setInstance(), so nothing opens on the test machine.
class PlatformServices
{
public:
    virtual ~PlatformServices();

    // Shows the folder in the platform's file manager.
    virtual void revealFolder(const QString& path);

    static PlatformServices* instance();
    // Installs `services` (not owned; nullptr brings back the real ones) and returns the
    // previous instance.
    static PlatformServices* setInstance(PlatformServices* services);

    // The AppleScript lines that reveal `path` in the Finder and bring the Finder forward.
    static QString finderRevealScript(const QString& path);
    static QString finderActivateScript();
};
