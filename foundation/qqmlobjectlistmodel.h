#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QModelIndex>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <QtGlobal>

// What QML sees of every object list model. moc cannot process the template below, so every
// QML-callable operation is declared here and implemented there.
class QQmlObjectListModelBase : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit QQmlObjectListModelBase(QObject* parent = nullptr);
    ~QQmlObjectListModelBase() override;

public slots:
    virtual int size() const = 0;
    virtual int count() const = 0;
    virtual bool isEmpty() const = 0;
    virtual bool contains(QObject* item) const = 0;
    virtual int indexOf(QObject* item) const = 0;
    virtual int roleForName(const QByteArray& name) const = 0;
    virtual void clear() = 0;
    virtual void append(QObject* item) = 0;
    virtual void prepend(QObject* item) = 0;
    virtual void insert(int idx, QObject* item) = 0;
    virtual void move(int idx, int pos) = 0;
    virtual void remove(QObject* item) = 0;
    virtual void remove(int idx) = 0;
    virtual QObject* get(int idx) const = 0;
    virtual QObject* get(const QString& uid) const = 0;
    virtual QObject* getFirst() const = 0;
    virtual QObject* getLast() const = 0;
    virtual QVariantList toVarArray() const = 0;

signals:
    void countChanged();

protected:
    friend class QQmlObjectListRelay;
    // A notify signal of `item` fired; `rowHint` is where the item was last found.
    virtual void itemNotified(QObject* item, int signalIndex, int& rowHint) = 0;
};

// Receives one item's notify signals for its model. The model learns which item and signal
// fired from the relay, which sees only its own item's connections: asking the model's own
// sender would walk every connection of every row on each notification.
class QQmlObjectListRelay : public QObject
{
    Q_OBJECT
public:
    explicit QQmlObjectListRelay(QQmlObjectListModelBase* model) : m_model(model) {}

    static int handlerIndex();

    // Follows `item`'s signals from now on: one connection to all of them (index -1) rather
    // than one per notify signal, as making and freeing a dozen connections per row dominated
    // adding a block of rows. The handler takes no arguments, so any signal fits.
    void follow(QObject* item)
    {
        m_item = item;
        m_row = -1;
        m_connection = QMetaObject::connect(item, -1, this, handlerIndex());
    }
    // Through the connection's handle, so an item already destroyed is never touched.
    void release()
    {
        QObject::disconnect(m_connection);
        m_connection = {};
        m_item = nullptr;
    }

public slots:
    void onChanged();

private:
    QQmlObjectListModelBase* m_model;
    QObject* m_item = nullptr;
    int m_row = -1;
    QMetaObject::Connection m_connection;
};

// A list model over QObject items of class T whose roles are T's properties: 256 "qtObject" is
// the item itself, 257 + i is property i of T (inherited ones included), and 0 "display" is
// present when a display-role property is named. A change of a notifying property updates that
// one cell. Items without a parent are adopted; the model deletes (later) only what it adopted.
template <class T>
class QQmlObjectListModel : public QQmlObjectListModelBase
{
public:
    explicit QQmlObjectListModel(QObject* parent = nullptr, const QByteArray& displayRole = {},
                                 const QByteArray& uidRole = {})
        : QQmlObjectListModelBase(parent), m_uidRoleName(uidRole), m_dispRoleName(displayRole)
    {
        if (!m_dispRoleName.isEmpty())
            m_roles.insert(Qt::DisplayRole, QByteArrayLiteral("display"));
        m_roles.insert(baseRole(), QByteArrayLiteral("qtObject"));
        const QMetaObject& meta = T::staticMetaObject;
        for (int i = 0; i < meta.propertyCount(); ++i) {
            const int role = baseRole() + 1 + i;
            const QMetaProperty prop = meta.property(i);
            const QByteArray name(prop.name());
            if (roleNamesBlacklist().contains(name)) {
                // Built by hand: QDebug would quote the class name as well.
                qWarning("%s",
                         qUtf8Printable(QStringLiteral("Can't have \"%1\" as a role name in %2")
                                            .arg(QString::fromUtf8(name), className())));
                continue;
            }
            m_roles.insert(role, name);
            if (prop.hasNotifySignal()) {
                m_signalRoles.insert(prop.notifySignalIndex(), role);
                m_notifies = true;
            }
        }
    }

    // Releases the tables and relays only: at shutdown the listed items may already be gone.
    ~QQmlObjectListModel() override
    {
        qDeleteAll(m_relays);
        qDeleteAll(m_spareRelays);
    }

    static int baseRole() { return Qt::UserRole; }
    static const QString& className()
    {
        static const QString name = QStringLiteral("QQmlObjectListModel<%1>")
                                        .arg(QString::fromLatin1(T::staticMetaObject.className()));
        return name;
    }

    // Native access; neither changes the model. at() is null outside the rows.
    T* at(int row) const { return row >= 0 && row < m_items.size() ? m_items.at(row) : nullptr; }
    const QList<T*>& items() const { return m_items; }

    QByteArray displayRoleName() const { return m_dispRoleName; }
    // Makes role 0 read another property from now on; the roles table stays as built.
    void setDisplayRoleName(const QByteArray& name)
    {
        if (name == m_dispRoleName)
            return;
        m_dispRoleName = name;
        if (!m_items.isEmpty())
            emit dataChanged(index(0, 0, noParent()), index(m_items.size() - 1, 0, noParent()),
                             {Qt::DisplayRole});
    }

    void append(T* item) { _insertItem(m_items.size(), item); }
    void prepend(T* item) { _insertItem(0, item); }
    void insert(int idx, T* item) { _insertItem(idx, item); }
    // One block of rows; null entries are stored but not referenced.
    void append(const QList<T*>& itemList)
    {
        if (itemList.isEmpty())
            return;
        const int first = m_items.size();
        beginInsertRows(noParent(), first, first + itemList.size() - 1);
        m_items.reserve(first + itemList.size());
        m_items.append(itemList);
        for (T* item : itemList) {
            if (item)
                _referenceItem(item);
        }
        endInsertRows();
        _updateCounter();
    }

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // A valid parent has no children in a flat list.
        return parent.isValid() ? 0 : m_items.size();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        T* item = at(index.row());
        const QByteArray name = _roleName(role);
        if (!item || name.isEmpty())
            return {};
        if (role == baseRole())
            return QVariant::fromValue(static_cast<QObject*>(item));
        return item->property(name.constData());
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        T* item = at(index.row());
        const QByteArray name = _roleName(role);
        if (!item || role == baseRole() || name.isEmpty())
            return false;
        return item->setProperty(name.constData(), value);
    }
    QHash<int, QByteArray> roleNames() const override { return m_roles; }

    // QML-callable operations
    int size() const override { return m_count; }
    int count() const override { return m_count; }
    bool isEmpty() const override { return m_items.isEmpty(); }
    bool contains(QObject* item) const override
    {
        T* t = qobject_cast<T*>(item);
        return t && m_items.contains(t);
    }
    int indexOf(QObject* item) const override
    {
        T* t = qobject_cast<T*>(item);
        return t ? m_items.indexOf(t) : -1;
    }
    int roleForName(const QByteArray& name) const override { return m_roles.key(name, -1); }
    void clear() override
    {
        if (m_items.isEmpty())
            return;
        beginRemoveRows(noParent(), 0, m_items.size() - 1);
        // An item listed twice is let go once.
        QSet<T*> released;
        released.reserve(m_items.size());
        for (T* item : qAsConst(m_items)) {
            if (!item || released.contains(item))
                continue;
            released.insert(item);
            _dereferenceItem(item);
        }
        m_items.clear();
        m_uidIndex.clear();
        m_uidOf.clear();
        endRemoveRows();
        _updateCounter();
    }
    void append(QObject* item) override { append(qobject_cast<T*>(item)); }
    void prepend(QObject* item) override { prepend(qobject_cast<T*>(item)); }
    void insert(int idx, QObject* item) override { insert(idx, qobject_cast<T*>(item)); }
    // The row at the larger index moves to the smaller one, whichever argument names it.
    void move(int idx, int pos) override
    {
        const int n = m_items.size();
        if (idx == pos || idx < 0 || pos < 0 || idx >= n || pos >= n)
            return;
        const int high = qMax(idx, pos);
        const int low = qMin(idx, pos);
        if (!beginMoveRows(noParent(), high, high, noParent(), low))
            return;
        m_items.move(high, low);
        endMoveRows();
    }
    void remove(QObject* item) override
    {
        T* t = qobject_cast<T*>(item);
        if (t)
            remove(m_items.indexOf(t));
    }
    void remove(int idx) override
    {
        if (idx < 0 || idx >= m_items.size())
            return;
        beginRemoveRows(noParent(), idx, idx);
        T* item = m_items.takeAt(idx);
        // Still listed elsewhere: that row keeps its updates and its item.
        if (item && !m_items.contains(item))
            _dereferenceItem(item);
        endRemoveRows();
        _updateCounter();
    }
    QObject* get(int idx) const override { return at(idx); }
    QObject* get(const QString& uid) const override { return m_uidIndex.value(uid, nullptr); }
    QObject* getFirst() const override { return m_items.isEmpty() ? nullptr : m_items.first(); }
    QObject* getLast() const override { return m_items.isEmpty() ? nullptr : m_items.last(); }
    QVariantList toVarArray() const override
    {
        QVariantList list;
        list.reserve(m_items.size());
        for (T* item : m_items)
            list.append(QVariant::fromValue(item));
        return list;
    }

protected:
    void itemNotified(QObject* object, int signalIndex, int& rowHint) override
    {
        // Every signal of the item arrives here, its destroyed() too: only a notify signal is
        // looked at further.
        const int role = m_signalRoles.value(signalIndex, -1);
        if (role < 0)
            return;
        T* item = static_cast<T*>(object);
        if (m_items.value(rowHint) != item)
            rowHint = m_items.indexOf(item);
        const int row = rowHint;
        if (row >= 0) {
            QVector<int> roles{role};
            if (!m_dispRoleName.isEmpty() && m_roles.value(role) == m_dispRoleName)
                roles.append(Qt::DisplayRole);
            const QModelIndex cell = index(row, 0, noParent());
            emit dataChanged(cell, cell, roles);
        }
        if (item && !m_uidRoleName.isEmpty() && m_roles.value(role) == m_uidRoleName)
            _indexUid(item);
    }

private:
    static const QSet<QByteArray>& roleNamesBlacklist()
    {
        static const QSet<QByteArray> names{"id", "index", "class", "model", "modelData"};
        return names;
    }
    static const QModelIndex& noParent()
    {
        static const QModelIndex none;
        return none;
    }

    QByteArray _roleName(int role) const
    {
        return role == Qt::DisplayRole ? m_dispRoleName : m_roles.value(role);
    }

    void _insertItem(int idx, T* item)
    {
        if (!item || idx < 0 || idx > m_items.size())
            return;
        beginInsertRows(noParent(), idx, idx);
        m_items.insert(idx, item);
        _referenceItem(item);
        endInsertRows();
        _updateCounter();
    }

    void _referenceItem(T* item)
    {
        if (!item->parent())
            item->setParent(this);
        // An item listed twice has one relay, so one notification per change.
        QQmlObjectListRelay*& relay = m_relays[item];
        if (!relay && m_notifies) {
            // A relay freed with an earlier row serves again: making and deleting one object
            // per row cost more than its connection.
            relay =
                m_spareRelays.isEmpty() ? new QQmlObjectListRelay(this) : m_spareRelays.takeLast();
            relay->follow(item);
        }
        if (!m_uidRoleName.isEmpty())
            _indexUid(item);
    }

    // For an item whose last row has gone.
    void _dereferenceItem(T* item)
    {
        if (!item)
            return;
        QObject::disconnect(this, nullptr, item, nullptr);
        if (QQmlObjectListRelay* relay = m_relays.take(item)) {
            relay->release();
            m_spareRelays.append(relay);
        }
        if (!m_uidRoleName.isEmpty())
            _dropUid(item);
        if (item->parent() == this)
            item->deleteLater();
    }

    void _dropUid(T* item)
    {
        const auto it = m_uidOf.find(item);
        if (it == m_uidOf.end())
            return;
        const auto entry = m_uidIndex.find(it.value());
        if (entry != m_uidIndex.end() && entry.value() == item)
            m_uidIndex.erase(entry);
        m_uidOf.erase(it);
    }

    void _indexUid(T* item)
    {
        _dropUid(item);
        const QString uid = item->property(m_uidRoleName.constData()).toString();
        if (uid.isEmpty())
            return;
        // A uid holds one item: the one indexed last.
        if (T* previous = m_uidIndex.value(uid, nullptr))
            m_uidOf.remove(previous);
        m_uidIndex.insert(uid, item);
        m_uidOf.insert(item, uid);
    }

    void _updateCounter()
    {
        if (m_count == m_items.size())
            return;
        m_count = m_items.size();
        emit countChanged();
    }

    int m_count = 0;
    QByteArray m_uidRoleName;
    QByteArray m_dispRoleName;
    QHash<int, QByteArray> m_roles;
    QHash<int, int> m_signalRoles;
    bool m_notifies = false; // some property has a notify signal
    QList<T*> m_items;
    QHash<T*, QQmlObjectListRelay*> m_relays;
    // Relays of rows gone, kept for rows to come; at most as many as the most rows listed.
    QVector<QQmlObjectListRelay*> m_spareRelays;
    QHash<QString, T*> m_uidIndex;
    QHash<T*, QString> m_uidOf;
};
