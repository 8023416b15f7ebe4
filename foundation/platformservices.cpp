#include "foundation/platformservices.h"

#include <QDesktopServices>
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
    PlatformServices* const previous = g_installed;
    g_installed = services;
    return previous;
}

QString PlatformServices::finderRevealScript(const QString& path)
{
    QString literal = path;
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
    QProcess::execute(osascript, {QStringLiteral("-e"), finderRevealScript(path)});
    QProcess::execute(osascript, {QStringLiteral("-e"), finderActivateScript()});
#else
    // The desktop's opener gets the path as one argument, never through a shell.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
}
