// Order files that come from outside or from a crash: every way in refuses them without a copy,
// a move or a crash, and the lists show each real order exactly once.
#include "foundation/appsettings.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/savdordersortfilterproxymodel.h"
#include "order/saveditem.h"
#include "order/savedorders.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"
#include "tests/support/testsupport.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <memory>

using TestSupport::MessageCapture;

namespace {

void put32(QByteArray& out, int at, quint32 value)
{
    qToLittleEndian(value, out.data() + at);
}

// Qt binary JSON: {"orderID": id, "x": [[[...]]]} with the root at depth 1, `depth` in all.
QByteArray binaryNested(const QByteArray& id, int depth)
{
    // Nested arrays: each level's header, then the innermost, then each table of one value.
    const int arrays = depth - 1;
    QByteArray nested(12 * arrays + 4 * (arrays - 1), '\0');
    for (int i = 0; i < arrays; ++i) {
        const int at = 12 * i;
        const int size = 12 + 16 * (arrays - 1 - i);
        const bool inner = i == arrays - 1;
        put32(nested, at, quint32(size));
        put32(nested, at + 4, inner ? 0 : 1u << 1); // not an object, length 0 or 1
        put32(nested, at + 8, inner ? 12 : quint32(size - 4));
        if (!inner)
            put32(nested, at + size - 4, 4u | (12u << 5)); // an array at offset 12
    }
    const auto latin1 = [](const QByteArray& text) {
        QByteArray out(2, '\0');
        qToLittleEndian(quint16(text.size()), out.data());
        out += text;
        while (out.size() % 4)
            out += '\0';
        return out;
    };
    // The root object: its entries (value, latin-1 key), the string, the arrays, the table.
    const QByteArray idKey = latin1("orderID");
    const QByteArray xKey = latin1("x");
    const QByteArray idText = latin1(id);
    const int idEntry = 12;
    const int idString = idEntry + 4 + idKey.size();
    const int xEntry = idString + idText.size();
    const int arrayAt = xEntry + 4 + xKey.size();
    const int table = arrayAt + nested.size();
    const int size = table + 8;
    QByteArray root(size, '\0');
    put32(root, 0, quint32(size));
    put32(root, 4, 1u | (2u << 1));
    put32(root, 8, quint32(table));
    // Type 3 string, latin-1 value, latin-1 key; type 4 array, latin-1 key.
    put32(root, idEntry, 3u | 8u | 16u | (quint32(idString) << 5));
    root.replace(idEntry + 4, idKey.size(), idKey);
    root.replace(idString, idText.size(), idText);
    put32(root, xEntry, 4u | 16u | (quint32(arrayAt) << 5));
    root.replace(xEntry + 4, xKey.size(), xKey);
    root.replace(arrayAt, nested.size(), nested);
    put32(root, table, quint32(idEntry));
    put32(root, table + 4, quint32(xEntry));
    return QByteArray("qbjs\x01\0\0\0", 8) + root;
}

QByteArray textNested(const QByteArray& id, int depth)
{
    return "{\"orderID\":\"" + id + "\",\"custAddr\":\"Mr Deep\",\"x\":"
        + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + '}';
}

QByteArray withItems(const QString& id, int count)
{
    QJsonArray items;
    for (int i = 0; i < count; ++i)
        items.append(QJsonObject{{"room", "Room"}, {"width", 600 + i % 100}});
    return QJsonDocument(QJsonObject{{"orderID", id}, {"custAddr", "Mr Many"}, {"items", items}})
        .toJson(QJsonDocument::Compact);
}

QByteArray oversized(const QString& id, qint64 bytes)
{
    QByteArray out = "{\"orderID\":\"" + id.toLatin1() + "\",\"orderNotes\":\"";
    out += QByteArray(int(bytes - out.size() - 2), 'n');
    return out + "\"}";
}

QByteArray plainOrder(const QString& id, const QString& notes = QStringLiteral("good"))
{
    return QJsonDocument(QJsonObject{{"orderID", id},
                                     {"custAddr", "Mr Real\n1 Street\nAB1 2CD"},
                                     {"orderNotes", notes}})
        .toJson(QJsonDocument::Compact);
}

// Every file under the data folder with its size and content digest.
QStringList listing()
{
    QStringList out;
    QDirIterator it(Utils::ordersFolder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        out << it.filePath() + QLatin1Char(' ')
                + QString::number(qHash(TestSupport::readFile(it.filePath())));
    }
    out.sort();
    return out;
}

QStringList rowIDs(const QAbstractItemModel* model)
{
    const int role = model->roleNames().key("orderID", -1);
    QStringList out;
    for (int i = 0; i < model->rowCount(); ++i)
        out << model->index(i, 0).data(role).toString();
    out.sort();
    return out;
}

}

class tst_HostileOrders : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<VeskOrder> m_order;
    std::unique_ptr<SavedOrders> m_lists;
    QString m_dir;
    QStringList m_opened;

    QString outside(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir + QLatin1Char('/') + name;
        if (!TestSupport::writeFile(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase()
    {
        TestSupport::initApplicationFolders();
        m_dir = QDir::homePath() + QStringLiteral("/Downloads");
        m_engine = std::make_unique<QQmlEngine>();
        m_order = std::make_unique<VeskOrder>();
        m_order->createModels(*m_engine, qobject_cast<QGuiApplication*>(qApp));
        m_lists = std::make_unique<SavedOrders>();
        m_lists->createModels(*m_engine, qobject_cast<QGuiApplication*>(qApp));
        connect(m_order.get(), &VeskOrder::openOrder, this,
                [this](const QString& id) { m_opened << id; });
    }

    void init()
    {
        m_order->clear();
        QDir(Utils::ordersFolder).removeRecursively();
        QDir(m_dir).removeRecursively();
        QDir().mkpath(m_dir);
        Utils::init();
        m_opened.clear();
    }

    void cleanupTestCase()
    {
        m_lists.reset();
        m_order.reset();
        m_engine.reset();
    }

    void refused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("way");
        for (const char* kind : {"binary 65 levels", "binary 50000 levels", "text 1022 levels",
                                 "2001 items", "33 MiB"}) {
            for (const char* way : {"import", "receive", "replace", "list"})
                QTest::addRow("%s, %s", kind, way) << QString(kind) << QString(way);
        }
    }

    void refused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, way);
        const QString id = QStringLiteral("H1");
        QByteArray bytes;
        if (kind.startsWith("binary"))
            bytes = binaryNested(id.toLatin1(), kind.contains("50000") ? 50000 : 65);
        else if (kind.startsWith("text"))
            bytes = textNested(id.toLatin1(), 1022);
        else if (kind == "2001 items")
            bytes = withItems(id, 2001);
        else
            bytes = oversized(id, 33 * 1024 * 1024);

        // A real order beside it, listed once whatever happens.
        QVERIFY(TestSupport::writeFile(Utils::ordersFolder + "R1", plainOrder("R1")));
        const QByteArray existing = plainOrder(id, QStringLiteral("the existing order"));
        MessageCapture capture;
        if (way == "import") {
            const QString path = outside("hostile.vlo", bytes);
            const QStringList before = listing();
            m_order->incomingOrderFile(path);
            QVERIFY(capture.contains("Failed to read orderID from"));
            QCOMPARE(listing(), before);
            QVERIFY(m_opened.isEmpty());
        } else if (way == "receive") {
            QVERIFY(TestSupport::writeFile(Utils::ordersFolder + "in/" + id, bytes));
            const QStringList before = listing();
            m_lists->getReceived();
            QCOMPARE(rowIDs(m_lists->receivedProxy()), QStringList());
            QVERIFY(!m_order->loadOrder(id, VeskOrder::Received, true));
            QVERIFY(capture.contains("Failed to load Json doc"));
            QCOMPARE(listing(), before);
        } else if (way == "replace") {
            QVERIFY(TestSupport::writeFile(Utils::ordersFolder + id, existing));
            const QString path = outside("hostile.vlo", bytes);
            const QStringList before = listing();
            QVERIFY(!m_order->replaceOrder(id, path, VeskOrder::InProgress));
            QVERIFY(capture.contains("Failed to load Json doc"));
            QCOMPARE(listing(), before);
            QCOMPARE(TestSupport::readFile(Utils::ordersFolder + id), existing);
        } else {
            QVERIFY(TestSupport::writeFile(Utils::ordersFolder + id, bytes));
            const QStringList before = listing();
            m_lists->getInProgress();
            QVERIFY(!m_order->loadOrder(id, VeskOrder::InProgress, false));
            QVERIFY(capture.contains("Failed to load Json doc"));
            QCOMPARE(listing(), before);
        }
        // The lists name a refused file in one warning line.
        const QStringList messages = capture.messages();
        const QString file = Utils::ordersFolder + (way == "receive" ? "in/" + id : id);
        const auto named = [&](const QString& m) {
            return m.contains("getSavedItems") && m.contains(file + '"');
        };
        const int lines = int(std::count_if(messages.begin(), messages.end(), named));
        QCOMPARE(lines, way == "receive" || way == "list" ? 1 : 0);

        m_lists->getInProgress();
        QCOMPARE(rowIDs(m_lists->inProgressProxy()),
                 way == "replace" ? QStringList({"H1", "R1"}) : QStringList{"R1"});
    }

    // Up to the caps, an order still comes in.
    void largestAccepted()
    {
        MessageCapture capture;
        m_order->incomingOrderFile(outside("big.vlo", withItems("B1", 2000)));
        QCOMPARE(m_opened, QStringList{"B1"});
        QCOMPARE(m_order->orderItemsModel()->count(), 2000);
        m_lists->getInProgress();
        QCOMPARE(rowIDs(m_lists->inProgressProxy()), QStringList{"B1"});
        QVERIFY(m_order->loadOrder("B1", VeskOrder::InProgress, false));
    }

    void deepestAccepted_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("binary 64 levels") << binaryNested("D1", 64);
        QTest::newRow("text 64 levels") << textNested("D1", 64);
        // Qt writes an empty array or object with no offset table.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QTest::newRow("binary with empty containers")
            << QJsonDocument::fromJson(R"({"orderID":"D1","items":[],"props":{},"x":[[],{}]})")
                   .toBinaryData();
        QT_WARNING_POP
    }

    void deepestAccepted()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(TestSupport::writeFile(Utils::ordersFolder + "D1", bytes));
        QVERIFY(m_order->loadOrder("D1", VeskOrder::InProgress, false));
        QCOMPARE(m_order->orderID(), QStringLiteral("D1"));
    }

    // A received file whose name is no order ID stays where it is, unlisted and unopened.
    void receivedNameNotAnID()
    {
        const QString path = Utils::ordersFolder + "in/240305-1FX-82.json";
        QVERIFY(TestSupport::writeFile(path, plainOrder("240305-1FX-82")));
        MessageCapture capture;
        m_lists->getReceived();
        QCOMPARE(rowIDs(m_lists->receivedProxy()), QStringList());
        QCOMPARE(capture.messages().filter(path).size(), 1);
        QVERIFY(!m_order->loadOrder("240305-1FX-82.json", VeskOrder::Received, true));
        QVERIFY(capture.contains("Invalid order ID "));
        QVERIFY(QFile::exists(path));
        QVERIFY(!QFile::exists(Utils::ordersFolder + "240305-1FX-82.json"));
        QVERIFY(!QFile::exists(Utils::ordersFolder + "240305-1FX-82"));
        m_order->assign_orderID("240305-1FX-82.json");
        m_order->set_changed(true);
        QVERIFY(!m_order->saveOrder(0));
        QVERIFY(!QFile::exists(Utils::ordersFolder + "240305-1FX-82.json"));
    }

    // A save cut short leaves "<ID>.XXXXXX": listed never, removed at start-up, the order whole.
    void unfinishedSave_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("in progress") << QString();
        QTest::newRow("queued") << QStringLiteral("post/");
        QTest::newRow("backups") << QStringLiteral("b/");
    }

    void unfinishedSave()
    {
        QFETCH(QString, folder);
        const QString id = folder == "b/" ? QStringLiteral("R1-b") : QStringLiteral("R1");
        const QString order = Utils::ordersFolder + folder + id;
        const QByteArray good = plainOrder("R1");
        QVERIFY(TestSupport::writeFile(order, good));
        const QString stray = order + ".a1B2c3";
        QVERIFY(TestSupport::writeFile(stray, good.left(good.size() / 2)));
        // Not the pattern: kept.
        const QStringList kept{order + ".a1B2c", order + ".a1B2c3d", order + ".a1B-c3",
                               Utils::ordersFolder + folder + "R.1.a1B2c3"};
        for (const QString& k : kept)
            QVERIFY(TestSupport::writeFile(k, "x"));

        {
            MessageCapture capture;
            m_lists->getInProgress();
            m_lists->getToPost();
            m_lists->getBackup();
        }
        QAbstractItemModel* list = folder.isEmpty()
            ? static_cast<QAbstractItemModel*>(m_lists->inProgressProxy())
            : folder == "post/" ? m_lists->toPostProxy()
                                : m_lists->backupProxy();
        QCOMPARE(rowIDs(list), QStringList{id});

        MessageCapture capture;
        Utils::init();
        QVERIFY(!QFile::exists(stray));
        QCOMPARE(TestSupport::readFile(order), good);
        for (const QString& k : kept)
            QVERIFY2(QFile::exists(k), qPrintable(k));
    }
};

QTEST_MAIN(tst_HostileOrders)
#include "tst_hostile_orders.moc"
