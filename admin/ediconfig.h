#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

class SupplierItem;

// The account's EDI configuration, edi.cfg in the configuration folder: INI with top-level keys.
// Read once at construction; a missing file reads as empty.
class EdiConfig
{
public:
    EdiConfig();
    explicit EdiConfig(const QString& path);

    static QString path();

    bool exists() const { return m_exists; }
    // False for a missing key, "", "0" and "false" in any case; true for any other text.
    bool enabled() const;
    // A key's text. INI reads an unquoted comma as a list separator; the list is joined back.
    QString text(const QString& key) const;

    // Fills `record` from the file: name and host, then, only when the host is not empty, the
    // scheme, the user and the deciphered password.
    void fill(SupplierItem& record) const;

    // Base64, then the application cipher, then UTF-8 up to the first zero byte; empty on any
    // failure. Neither the value nor the result is ever logged.
    static QString decodePassword(const QString& stored);

    // The supplier's URL, each part set on its own so nothing in a value (a "%", a "@") is read
    // as URL syntax. The port comes from ftpPort_i or httpsPort_i; another scheme gets none.
    static QUrl supplierUrl(const QString& scheme, const QString& host, const QString& user,
                            const QString& password, const QString& path);
    // The port setting for "ftp" (default 21) or "https" (default 443); -1 for another scheme.
    static int port(const QString& scheme);

private:
    QVariantMap m_values;
    bool m_exists = false;
};
