/*
 * Settles the form factor and system name once, at construction, from the build target and two
 * environment variables. The device texts follow the form factor, but Mac or PC and android()
 * follow the build alone, so VLO_OS changes only os().
 */
#include "foundation/platform.h"

#include <QByteArray>
#include <QtGlobal>

namespace {
bool touchBuild()
{
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    return true;
#else
    return false;
#endif
}

// Android is tested before Linux because Qt defines Q_OS_LINUX there too.
QString buildOs()
{
#if defined(Q_OS_ANDROID)
    return QStringLiteral("android");
#elif defined(Q_OS_IOS)
    return QStringLiteral("ios");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("osx");
#elif defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    return QStringLiteral("unix");
#endif
}
}

Platform::Platform(QObject* parent)
    : QObject(parent),
      m_touch(touchBuild() || qgetenv("VLO_FORM_FACTOR") == "touch"),
      m_os(qEnvironmentVariableIsEmpty("VLO_OS") ? buildOs() : qEnvironmentVariable("VLO_OS"))
{}

QString Platform::deviceType() const
{
    if (m_touch)
        return QStringLiteral("device");
#ifdef Q_OS_MACOS
    return QStringLiteral("Mac");
#else
    return QStringLiteral("PC");
#endif
}

QString Platform::deviceLabel() const
{
    return m_touch ? QStringLiteral("tablet/phone") : deviceType();
}

bool Platform::android() const
{
#ifdef Q_OS_ANDROID
    return true;
#else
    return false;
#endif
}
