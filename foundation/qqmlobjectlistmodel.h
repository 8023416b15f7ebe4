#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>

// Skeleton: a list model of QObject items whose roles are the item's properties.
class QQmlObjectListModelBase : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit QQmlObjectListModelBase(QObject* parent = nullptr) : QAbstractListModel(parent) {}

public slots:
    virtual int count() const = 0;

signals:
    void countChanged();
};

template <class T>
class QQmlObjectListModel : public QQmlObjectListModelBase
{
public:
    explicit QQmlObjectListModel(QObject* parent = nullptr, const QByteArray& displayRole = {},
                                 const QByteArray& uidRole = {})
        : QQmlObjectListModelBase(parent), m_displayRole(displayRole), m_uidRole(uidRole)
    {
    }

    int count() const override { return int(m_items.size()); }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_items.size());
    }
    QVariant data(const QModelIndex&, int) const override { return {}; }

private:
    QByteArray m_displayRole;
    QByteArray m_uidRole;
    QList<T*> m_items;
};
