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
}

Platform::Platform(QObject* parent)
    : QObject(parent), m_touch(touchBuild() || qgetenv("VLO_FORM_FACTOR") == "touch")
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
