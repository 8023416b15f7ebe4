/*
 * Loads the top-level keys of edi.cfg into a map once, then answers from that map. fill copies the
 * values into a SupplierItem, deciphering the password on the way, and supplierUrl assembles an
 * upload address from separate parts. The port does not come from edi.cfg: port looks it up in
 * Utils::settings on each call.
 */
#include "admin/ediconfig.h"

#include "admin/supplieritem.h"
#include "foundation/appsettings.h"
#include "foundation/utils.h"

#include <QDebug>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace {

// A settings key and the port to use when that setting is missing or unusable.
struct PortSetting
{
    const char* key;
    int fallback;
};

// Writes `setting` only when it returns true, so the caller must test the result before reading
// it. The comparison is case-sensitive: "FTP" is an unknown scheme.
bool portSetting(const QString& scheme, PortSetting& setting)
{
    if (scheme == QLatin1String("ftp")) {
        setting = {"ftpPort_i", 21};
        return true;
    }
    if (scheme == QLatin1String("https")) {
        setting = {"httpsPort_i", 443};
        return true;
    }
    return false;
}

}

EdiConfig::EdiConfig() : EdiConfig(path()) {}

EdiConfig::EdiConfig(const QString& path)
{
    // isFile is false for a directory too, which then counts as a missing configuration.
    m_exists = QFileInfo(path).isFile();
    if (!m_exists)
        return;
    QSettings cfg(path, QSettings::IniFormat);
    const QStringList keys = cfg.childKeys();
    for (const QString& key : keys)
        m_values.insert(key, cfg.value(key));
}

QString EdiConfig::path()
{
    return Utils::cfgFolder + QStringLiteral("/edi.cfg");
}

bool EdiConfig::enabled() const
{
    return QVariant(text(QStringLiteral("ediEnabled"))).toBool();
}

QString EdiConfig::text(const QString& key) const
{
    const QVariant value = m_values.value(key);
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QLatin1String(", "));
    return value.toString();
}

void EdiConfig::fill(SupplierItem& record) const
{
    record.assign_name(text(QStringLiteral("ediRemote")));
    record.assign_ediUrl(text(QStringLiteral("ediAddress")));
    // Without a host the scheme, user and password of the record keep the values they had before
    // the call.
    if (record.ediUrl().isEmpty())
        return;
    record.assign_ediScheme(text(QStringLiteral("ediScheme")));
    record.assign_ediUser(text(QStringLiteral("ediUserName")));
    record.assign_ediPass(decodePassword(text(QStringLiteral("ediUserPass"))));
}

QString EdiConfig::decodePassword(const QString& stored)
{
    // fromBase64 skips what is no Base64; the decipher's integrity check rejects garbage.
    const QByteArray cipherText = QByteArray::fromBase64(stored.toLatin1());
    QByteArray plain;
    if (!Utils::readEncData(cipherText, plain))
        return QString();
    // A zero byte ends the password: the bytes "abc", zero, zero give "abc". Without one, the
    // whole text counts.
    const int zero = plain.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? plain : plain.left(zero));
}

int EdiConfig::port(const QString& scheme)
{
    PortSetting setting;
    if (!portSetting(scheme, setting))
        return -1;
    const QString key = QLatin1String(setting.key);
    if (!Utils::settings || !Utils::settings->contains(key))
        return setting.fallback;
    const QString value = Utils::settings->value(key).toString();
    bool ok = false;
    const int port = value.toInt(&ok, 10);
    // "0", "70000", "21a" and an empty text all end here and give the fallback.
    if (!ok || port < 1 || port > 65535) {
        qWarning().noquote() << key << "is no port number:" << value << "- using"
                             << setting.fallback;
        return setting.fallback;
    }
    return port;
}

QUrl EdiConfig::supplierUrl(const QString& scheme, const QString& host, const QString& user,
                            const QString& password, const QString& path)
{
    QUrl url;
    url.setScheme(scheme);
    url.setHost(host, QUrl::DecodedMode);
    const int p = port(scheme);
    // For an unknown scheme port returns -1, and the URL then carries no port.
    if (p > 0)
        url.setPort(p);
    url.setPath(path, QUrl::DecodedMode);
    if (!user.isEmpty())
        url.setUserName(user, QUrl::DecodedMode);
    // In decoded mode the password "a%40b" keeps its five characters and does not turn into "a@b".
    if (!password.isEmpty())
        url.setPassword(password, QUrl::DecodedMode);
    return url;
}
