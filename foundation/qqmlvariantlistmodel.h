#pragma once

#include <QAbstractListModel>
#include <QVariantList>

// Skeleton: a list model of plain values with the one role "qtVariant".
class QQmlVariantListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit QQmlVariantListModel(QObject* parent = nullptr);

    int count() const { return int(m_items.size()); }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

signals:
    void countChanged(int count);

private:
    QVariantList m_items;
};
