#pragma once

#include <QString>

// Values that differ per deployment (cipher key, credentials, hosts). They come from an INI file
// named by VLO_DEPLOYMENT, else deployment.ini in the application's configuration folder; they
// are never built in, logged or shown. Missing values are empty.
namespace DeploymentConfig {
QString filePath();
QString value(const QString& key);
bool has(const QString& key);
// Re-reads the file on the next access (tests switch files).
void reset();
}
