#include "cloud/cloudcomms.h"

#include "foundation/appsettings.h"
#include "foundation/deploymentconfig.h"
#include "foundation/utils.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QSettings>

CloudComms* cloudComms_p = nullptr;

namespace {
const QString kNotConnected = QStringLiteral("Not connected to the online services.");
const QString kNoInternet = QStringLiteral("You are not connected to the Internet");
const QString kNoLogs = QStringLiteral("No logs to send");
}

CloudComms::CloudComms(VeskOrder* order) : QObject(nullptr), m_order(order)
{
    connect(this, &CloudComms::orderPosted, this, &CloudComms::_postNextOrder,
            Qt::QueuedConnection);
    m_credentials = DeploymentConfig::value(QStringLiteral("credentials")).toLatin1();
    m_mailchkKey = Utils::settings->value(QStringLiteral("mailchkKey"), QString()).toString();
    m_accountPrefix = Utils::settings->value(QStringLiteral("regem_s"), QString()).toString();
}

CloudComms::~CloudComms() = default;

QString CloudComms::notConnectedText()
{
    return kNotConnected;
}

void CloudComms::updateSettings()
{
    const QString values = Utils::cfgFolder + QStringLiteral("/values.cfg");
    if (QFileInfo::exists(values)) {
        QSettings cfg(values, QSettings::IniFormat);
        const QStringList keys = cfg.allKeys();
        for (const QString& key : keys) {
            const QVariant v = cfg.value(key);
            const QString text = v.toString();
            if (text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
                Utils::settings->setValue(key, true);
            else if (text.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
                Utils::settings->setValue(key, false);
            else
                Utils::settings->setValue(key, v);
        }
    }
    Utils::sortedProductTypes.clear();

    const QString edi = Utils::cfgFolder + QStringLiteral("/edi.cfg");
    if (QFileInfo::exists(edi)) {
        QSettings cfg(edi, QSettings::IniFormat);
        const QString enabled = cfg.value(QStringLiteral("ediEnabled")).toString();
        const bool on = !(enabled.isEmpty() || enabled == QLatin1String("0")
                          || enabled.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
        Utils::settings->setValue(QStringLiteral("ediEnabled"), on);
        Utils::settings->setValue(QStringLiteral("ediRemote"),
                                  cfg.value(QStringLiteral("ediRemote")).toString());
    } else {
        Utils::settings->remove(QStringLiteral("ediEnabled"));
        Utils::settings->remove(QStringLiteral("ediRemote"));
    }
}

void CloudComms::readUids() {}

void CloudComms::checkFor_cfgUpdates(bool force)
{
    Q_UNUSED(force)
}

void CloudComms::asyncPostOrders()
{
    m_stop = false;
    m_lastMessage.clear();
    // Without a connection the run ends here, as when the internet cannot be reached.
}

void CloudComms::stopPosting()
{
    m_stop = true;
}

void CloudComms::asyncGetTransfers()
{
    emit asyncResult(kNoInternet);
}

bool CloudComms::checkInternet()
{
    qInfo() << "checkInternet:" << kNotConnected;
    return false;
}

bool CloudComms::sendLogs()
{
    if (!QFileInfo::exists(Utils::appDataFolder + QStringLiteral("/logs/diag1.txt"))) {
        m_lastMessage = kNoLogs;
        return false;
    }
    m_lastMessage = kNotConnected;
    return false;
}

void CloudComms::unregister(bool exitApp)
{
    if (exitApp) {
        qInfo() << "Unregister account " << m_accountPrefix;
        Utils::settings->clear();
        Utils::settings->sync();
        Utils::iniSettings->clear();
        Utils::iniSettings->sync();
        QCoreApplication::exit(0);
        return;
    }
    m_accountPrefix.clear();
    Utils::settings->clear();
    Utils::iniSettings->clear();
}

QString CloudComms::resetPassword(const QString& current, const QString& newPassword,
                                  bool forceLogin)
{
    Q_UNUSED(current)
    Q_UNUSED(newPassword)
    Q_UNUSED(forceLogin)
    return kNotConnected;
}

QString CloudComms::forgotPassword(const QString& email)
{
    Q_UNUSED(email)
    return kNotConnected;
}

void CloudComms::_postNextOrder() {}
