/*
 * Carries the data needed to reach a supplier, with a getter and a change signal for each
 * property. EdiConfig::fill writes the name and the EDI fields through the assign_ methods, which
 * are neither slots nor invokable. The info text is the one property that can be written through
 * the property system.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The supplier's EDI record: where and as whom orders are uploaded. It carries the deciphered
// password, so it is never published to QML and none of its texts is logged.
class SupplierItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QStringList emails READ emails NOTIFY emailsChanged)
    Q_PROPERTY(QStringList phones READ phones NOTIFY phonesChanged)
    Q_PROPERTY(QString portal READ portal NOTIFY portalChanged)
    Q_PROPERTY(QString info READ info WRITE set_info NOTIFY infoChanged)
    Q_PROPERTY(QString ediUrl READ ediUrl NOTIFY ediUrlChanged)
    Q_PROPERTY(QString ediScheme READ ediScheme NOTIFY ediSchemeChanged)
    Q_PROPERTY(QString ediUser READ ediUser NOTIFY ediUserChanged)
    Q_PROPERTY(QString ediPass READ ediPass NOTIFY ediPassChanged)
    Q_PROPERTY(QString accntCode READ accntCode NOTIFY accntCodeChanged)
    Q_PROPERTY(QString accntName READ accntName NOTIFY accntNameChanged)
public:
    explicit SupplierItem(QObject* parent = nullptr);
    ~SupplierItem() override;

    QString name() const { return m_name; }
    QStringList emails() const { return m_emails; }
    QStringList phones() const { return m_phones; }
    QString portal() const { return m_portal; }
    QString info() const { return m_info; }
    // Filled with the host alone, not a full URL; scheme, user and password have their own fields,
    // and EdiConfig::supplierUrl takes such parts separately.
    QString ediUrl() const { return m_ediUrl; }
    QString ediScheme() const { return m_ediScheme; }
    QString ediUser() const { return m_ediUser; }
    QString ediPass() const { return m_ediPass; }
    QString accntCode() const { return m_accntCode; }
    QString accntName() const { return m_accntName; }

    bool assign_name(const QString& v);
    bool assign_ediUrl(const QString& v);
    bool assign_ediScheme(const QString& v);
    bool assign_ediUser(const QString& v);
    // Expects the deciphered text: EdiConfig::fill runs the stored value through decodePassword
    // first.
    bool assign_ediPass(const QString& v);

public slots:
    bool set_info(const QString& v);

signals:
    void nameChanged(QString name);
    void emailsChanged(QStringList emails);
    void phonesChanged(QStringList phones);
    void portalChanged(QString portal);
    void infoChanged(QString info);
    void ediUrlChanged(QString ediUrl);
    void ediSchemeChanged(QString ediScheme);
    void ediUserChanged(QString ediUser);
    // The argument is the password in plain text, so the rule against logging holds for handlers
    // of this signal as well.
    void ediPassChanged(QString ediPass);
    void accntCodeChanged(QString accntCode);
    void accntNameChanged(QString accntName);

private:
    QString m_name;
    QStringList m_emails;
    QStringList m_phones;
    QString m_portal;
    QString m_info;
    // When this is empty after EdiConfig::fill, the scheme, user and password were not loaded and
    // must not be relied on.
    QString m_ediUrl;
    QString m_ediScheme;
    QString m_ediUser;
    // Also empty when the stored password could not be deciphered, which looks the same as having
    // none.
    QString m_ediPass;
    QString m_accntCode;
    QString m_accntName;
};
