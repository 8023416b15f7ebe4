#pragma once

#include <QObject>
#include <QString>

// The form-factor questions the screens ask. VLO_FORM_FACTOR=touch gives the touch answers on
// a desktop, so both branches of the screens can run anywhere; VLO_OS names another operating
// system for the choices that depend on it.
class Platform : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool desktop READ desktop CONSTANT)
    Q_PROPERTY(bool touchScreen READ touchScreen CONSTANT)
    Q_PROPERTY(QString deviceType READ deviceType CONSTANT)
    Q_PROPERTY(QString deviceLabel READ deviceLabel CONSTANT)
    Q_PROPERTY(bool android READ android CONSTANT)
    Q_PROPERTY(QString os READ os CONSTANT)
public:
    explicit Platform(QObject* parent = nullptr);

    bool desktop() const { return !m_touch; }
    bool touchScreen() const { return m_touch; }
    // "PC", "Mac" or "device".
    QString deviceType() const;
    // "PC", "Mac" or "tablet/phone".
    QString deviceLabel() const;
    bool android() const;
    // The operating system by Qt's names: "osx", "windows", "ios", "android", "linux"...
    QString os() const { return m_os; }

private:
    bool m_touch;
    QString m_os;
};
