/*
 * Holds one staff record and shows it to QML. The two names can be written from QML through the
 * set_ slots, while the access code and its day are changed from C++ through the assign_ methods.
 * StaffManager creates these objects and stores the last four fields as one text separated by ':',
 * so a colon in a field would break the stored record.
 */
#pragma once

#include <QObject>
#include <QString>

// One staff member of the account.
class StaffItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString staffID READ staffID CONSTANT)
    Q_PROPERTY(QString shortName READ shortName WRITE set_shortName NOTIFY shortNameChanged)
    Q_PROPERTY(QString fullName READ fullName WRITE set_fullName NOTIFY fullNameChanged)
    Q_PROPERTY(QString accessCode READ accessCode NOTIFY accessCodeChanged)
    Q_PROPERTY(QString jday READ jday NOTIFY jdayChanged)
public:
    explicit StaffItem(QObject* parent = nullptr) : QObject(parent) {}
    StaffItem(const QString& staffID, const QString& shortName, const QString& fullName,
              const QString& accessCode, const QString& jday, QObject* parent);

    QString staffID() const { return m_staffID; }
    QString shortName() const { return m_shortName; }
    QString fullName() const { return m_fullName; }
    QString accessCode() const { return m_accessCode; }
    QString jday() const { return m_jday; }

    bool assign_accessCode(const QString& v);
    bool assign_jday(const QString& v);

public slots:
    bool set_shortName(const QString& v);
    bool set_fullName(const QString& v);

signals:
    void shortNameChanged(QString shortName);
    void fullNameChanged(QString fullName);
    void accessCodeChanged(QString accessCode);
    void jdayChanged(QString jday);

private:
    QString m_staffID;
    QString m_shortName;
    QString m_fullName;
    // A letter and four digits when drawn at random; empty while no code has been issued.
    QString m_accessCode;
    // The Julian day number, as text, on which the access code was issued; empty without a code.
    QString m_jday;
};
