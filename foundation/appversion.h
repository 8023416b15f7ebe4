#pragma once

#include <QString>

// The application's version: start-up publishes it to QML and the supplier order file carries it.
namespace AppVersion {

constexpr int kMajor = 1;
constexpr int kMinor = 7;
constexpr int kPatch = 7;

inline QString text()
{
    return QStringLiteral("%1.%2.%3").arg(kMajor).arg(kMinor).arg(kPatch);
}

}
