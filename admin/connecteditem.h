#pragma once

#include <QObject>
#include <QString>

// One help link (literature, video or tutorial): its display text and where it points.
class ConnectedItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString link READ link CONSTANT)
public:
    explicit ConnectedItem(QObject* parent = nullptr) : QObject(parent) {}
    ConnectedItem(const QString& text, const QString& link, QObject* parent)
        : QObject(parent), m_text(text), m_link(link)
    {}

    QString text() const { return m_text; }
    QString link() const { return m_link; }

private:
    QString m_text;
    QString m_link;
};
