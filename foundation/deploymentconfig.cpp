/*
 * Looks up deployment settings in an INI file opened on first use. The path is worked out then, so
 * a changed environment variable counts only after reset().
 */
#include "foundation/deploymentconfig.h"

#include <QSettings>
#include <QStandardPaths>
#include <memory>

namespace {
std::unique_ptr<QSettings>& store()
{
    static std::unique_ptr<QSettings> s;
    if (!s)
        s = std::make_unique<QSettings>(DeploymentConfig::filePath(), QSettings::IniFormat);
    return s;
}
}

namespace DeploymentConfig {

QString filePath()
{
    const QString env = qEnvironmentVariable("VLO_DEPLOYMENT");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/deployment.ini");
}

QString value(const QString& key)
{
    return store()->value(key).toString();
}

bool has(const QString& key)
{
    // A key that is present but empty counts as missing.
    return !value(key).isEmpty();
}

void reset()
{
    store().reset();
}

}
