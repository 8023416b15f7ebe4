#pragma once

#include <QObject>
#include <QString>

// A list-model item: two notifying properties, a notifying one whose name cannot be a role, and a
// plain one after it.
class TestItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString a MEMBER m_a NOTIFY aChanged)
    Q_PROPERTY(QString b MEMBER m_b NOTIFY bChanged)
    Q_PROPERTY(QString model MEMBER m_model NOTIFY modelChanged)
    Q_PROPERTY(QString note MEMBER m_note)
public:
    explicit TestItem(const QString& name = {}, QObject* parent = nullptr) : QObject(parent)
    {
        setObjectName(name);
    }

signals:
    void aChanged();
    void bChanged();
    void modelChanged();

private:
    QString m_a;
    QString m_b;
    QString m_model;
    QString m_note;
};

// Another class, which the TestItem models must refuse.
class OtherItem : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};
