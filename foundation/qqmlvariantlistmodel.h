#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QVariant>
#include <QVariantList>

// A list model of plain values; role 256 "qtVariant" is the value of a row.
class QQmlVariantListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit QQmlVariantListModel(QObject* parent = nullptr);
    // Empties the list first, so that connected views see the rows go.
    ~QQmlVariantListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QHash<int, QByteArray> roleNames() const override;

public slots:
    void clear();
    int count() const;
    bool isEmpty() const;
    void append(const QVariant& item);
    void prepend(const QVariant& item);
    void insert(int idx, const QVariant& item);
    void appendList(const QVariantList& itemList);
    void prependList(const QVariantList& itemList);
    void replace(int pos, const QVariant& item);
    void insertList(int idx, const QVariantList& itemList);
    void move(int idx, int pos);
    void remove(int idx);
    QVariant get(int idx) const;
    QVariantList list() const;

signals:
    void countChanged(int count);

private:
    static int valueRole() { return Qt::UserRole; }
    void _updateCounter();

    // The count last announced; it follows the list once a row notification has ended.
    int m_count = 0;
    QVariantList m_items;
    QHash<int, QByteArray> m_roles;
};
