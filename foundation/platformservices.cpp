/*
 * Carries out desktop actions through one replaceable instance. Callers go through instance(),
 * which prefers an installed object over the built-in one. Links and documents are checked first
 * and reach the virtual openUrl() only if they pass, so a subclass that overrides it still gets
 * the checks; folders and installers go straight to the system.
 */
#include "foundation/platformservices.h"

#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace {
PlatformServices* g_installed = nullptr;
}

PlatformServices::~PlatformServices() = default;

PlatformServices* PlatformServices::instance()
{
    static PlatformServices real;
    return g_installed ? g_installed : &real;
}

PlatformServices* PlatformServices::setInstance(PlatformServices* services)
{
    // Null when the built-in services were in use, so passing the result back later restores that
    // state.
    PlatformServices* const previous = g_installed;
    g_installed = services;
    return previous;
}

QString PlatformServices::finderRevealScript(const QString& path)
{
    QString literal = path;
    // Backslashes go first: a"b becomes a\"b. In the other order the backslash added for the quote
    // would be doubled, and the quote would end the AppleScript string early.
    literal.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    literal.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QStringLiteral("tell application \"Finder\" to reveal POSIX file \"%1\"").arg(literal);
}

QString PlatformServices::finderActivateScript()
{
    return QStringLiteral("tell application \"Finder\" to activate");
}

void PlatformServices::revealFolder(const QString& path)
{
#ifdef Q_OS_MACOS
    // Both results are ignored: there is nothing useful to tell the user if the Finder balks.
    const QString osascript = QStringLiteral("/usr/bin/osascript");
    // execute() waits for the script to end, so the reveal is over before the Finder is activated.
    QProcess::execute(osascript, {QStringLiteral("-e"), finderRevealScript(path)});
    QProcess::execute(osascript, {QStringLiteral("-e"), finderActivateScript()});
#else
    // The desktop's opener gets the path as one argument, never through a shell.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
}

QStringList PlatformServices::installerSuffixes() const
{
#if defined(Q_OS_MACOS)
    return {QStringLiteral(".pkg"), QStringLiteral(".dmg")};
#elif defined(Q_OS_WIN)
    return {QStringLiteral(".exe")};
#else
    return {};
#endif
}

bool PlatformServices::startInstaller(const QString& path)
{
#if defined(Q_OS_MACOS)
    // True means that the open command started, not that the package was opened.
    return QProcess::startDetached(QStringLiteral("open"), {path});
#elif defined(Q_OS_WIN)
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#else
    // No installer package of this system exists here: nothing is ever started.
    Q_UNUSED(path)
    return false;
#endif
}

bool PlatformServices::openExternally(const QString& url)
{
    const QUrl address(url.trimmed(), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || address.host().isEmpty()) {
        qWarning() << "Refused to open a link that is not http or https:" << url;
        return false;
    }
    openUrl(address);
    return true;
}

bool PlatformServices::openDocument(const QString& url)
{
    const QUrl address(url);
    QString path;
    if (address.isLocalFile())
        path = address.toLocalFile();
    else if (address.scheme().isEmpty() && QFileInfo(url).isAbsolute())
        path = url;
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        qWarning() << "Refused to open a document that is not an existing local file:" << url;
        return false;
    }
    // Rebuilt from the path, so a "#" in a plain file name stays part of the name instead of
    // starting a fragment.
    openUrl(QUrl::fromLocalFile(path));
    return true;
}

void PlatformServices::openUrl(const QUrl& url)
{
    // The desktop's opener gets the address as one argument, never through a shell.
    QDesktopServices::openUrl(url);
}
