#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QUrl;

// Calls into the desktop that differ by platform, published to QML as "platformServices".
// Tests install a recording fake through setInstance(), so nothing opens on the test machine.
class PlatformServices : public QObject
{
    Q_OBJECT
public:
    PlatformServices() = default;
    ~PlatformServices() override;

    // Shows the folder in the platform's file manager.
    Q_INVOKABLE virtual void revealFolder(const QString& path);
    // The file endings of the installer packages this platform can start; none on Linux.
    virtual QStringList installerSuffixes() const;
    // Starts a downloaded installer (its digest already checked); false when it did not start.
    virtual bool startInstaller(const QString& path);

    // Opens an http or https address in the browser. Addresses come from settings and the
    // cloud, so every other scheme is refused with a warning in the log.
    Q_INVOKABLE bool openExternally(const QString& url);
    // Opens an existing local file (a file URL or an absolute path) in its default application.
    Q_INVOKABLE bool openDocument(const QString& url);

    static PlatformServices* instance();
    // Installs `services` (not owned; nullptr brings back the real ones) and returns the
    // previous instance.
    static PlatformServices* setInstance(PlatformServices* services);

    // The AppleScript lines that reveal `path` in the Finder and bring the Finder forward.
    static QString finderRevealScript(const QString& path);
    static QString finderActivateScript();

protected:
    // Hands an address that passed the checks to the desktop.
    virtual void openUrl(const QUrl& url);
};
