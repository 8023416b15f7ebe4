#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "tests/support/testsupport.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QTest>
#include <QUrl>
#include <memory>

using TestSupport::MessageCapture;

namespace {

// An order file of exactly `size` bytes when size is given (padded in the notes), else compact.
QByteArray orderBytes(const QJsonValue& id,
                      const QString& customer = QStringLiteral("Mr Import\n1 Lane"),
                      const QString& notes = QStringLiteral("imported"), int size = 0)
{
    QJsonObject o{{"custAddr", customer}, {"orderNotes", notes}};
    if (!id.isUndefined())
        o.insert("orderID", id);
    QByteArray bytes = QJsonDocument(o).toJson(QJsonDocument::Compact);
    if (size > 0 && bytes.size() < size) {
        o.insert("orderNotes", notes + QString(size - bytes.size(), QLatin1Char('x')));
        bytes = QJsonDocument(o).toJson(QJsonDocument::Compact);
    }
    return bytes;
}

// Every file under the data folder with its size, to show that nothing changed.
QStringList listing()
{
    QStringList out;
    QDirIterator it(Utils::appDataFolder,
                    QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        out << it.filePath() + QLatin1Char(' ') + QString::number(it.fileInfo().size());
    }
    out.sort();
    return out;
}

}

class tst_OrderImport : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<VeskOrder> m_order;
    QStringList m_signals;
    QString m_dir;

    void record()
    {
        m_signals.clear();
        connect(m_order.get(), &VeskOrder::closeOrder, this, [this] { m_signals << "closeOrder"; });
        connect(m_order.get(), &VeskOrder::openOrder, this,
                [this](const QString& id) { m_signals << "openOrder " + id; });
        connect(m_order.get(), &VeskOrder::openOrderExist, this,
                [this](const QString& id, const QString& path, int state, const QString& msg) {
                    m_signals << QStringLiteral("openOrderExist %1|%2|%3|%4")
                                     .arg(id, path)
                                     .arg(state)
                                     .arg(msg);
                });
    }

    QString importFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir + QLatin1Char('/') + name;
        if (!TestSupport::writeFile(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    static QString root(const QString& id) { return Utils::ordersFolder + id; }

private slots:
    void initTestCase()
    {
        TestSupport::initApplicationFolders();
        m_dir = QDir::homePath() + QStringLiteral("/Downloads");
        QDir().mkpath(m_dir);
        m_engine = std::make_unique<QQmlEngine>();
        m_order = std::make_unique<VeskOrder>();
        m_order->createModels(*m_engine, qobject_cast<QGuiApplication*>(qApp));
        record();
    }

    void init()
    {
        m_order->clear();
        QDir(Utils::ordersFolder).removeRecursively();
        Utils::init();
        QDir(m_dir).removeRecursively();
        QDir().mkpath(m_dir);
        m_signals.clear();
        Utils::settings->setValue(QStringLiteral("imp"), QStringLiteral("/somewhere/x.vlo"));
    }

    void cleanup() { QVERIFY(!Utils::settings->contains(QStringLiteral("imp"))); }

    void cleanupTestCase()
    {
        // As at shutdown: the order goes before the models' parent.
        m_order.reset();
        m_engine.reset();
    }

    void paths_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("log");
        QTest::newRow("percent-encoded file URL") << "a#b c.vlo"
                                                  << "url" << 0 << "";
        QTest::newRow("plain path") << "order.vlo"
                                    << "plain" << 0 << "";
        QTest::newRow("100 bytes accepted") << "order.vlo"
                                            << "plain" << 100 << "";
        QTest::newRow("99 bytes refused")
            << "order.vlo"
            << "plain" << 99 << "Invalid import order file, too small";
        QTest::newRow("http URL refused") << "order.vlo"
                                          << "http" << 0 << "not a local file";
        QTest::newRow("missing file") << "order.vlo"
                                      << "missing" << 0 << "does not exist";
    }
    void paths()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, form);
        QFETCH(int, size);
        QFETCH(QString, log);
        const QString id = QStringLiteral("240305-3AB-12");
        const QByteArray bytes =
            orderBytes(id, QStringLiteral("Mr Import"), QString(), size > 0 ? size : 150);
        if (size > 0)
            QCOMPARE(bytes.size(), size);
        const QString path = importFile(fileName, bytes);
        QString arg = path;
        if (form == "url")
            arg = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
        else if (form == "http")
            arg = QStringLiteral("http://127.0.0.1:9/") + fileName;
        else if (form == "missing")
            arg = path + QStringLiteral(".gone");
        if (form == "url")
            QVERIFY(arg.contains("a%23b%20c.vlo"));

        const QStringList before = listing();
        MessageCapture capture;
        m_order->incomingOrderFile(arg);
        if (!log.isEmpty()) {
            QVERIFY2(capture.contains(log), qPrintable(capture.messages().join('\n')));
            QCOMPARE(m_signals, QStringList());
            QCOMPARE(listing(), before);
            return;
        }
        QCOMPARE(m_signals, (QStringList{"closeOrder", "openOrder " + id}));
        QCOMPARE(m_order->orderID(), id);
        QCOMPARE(TestSupport::readFile(root(id)), bytes);
        QCOMPARE(QFileInfo(root(id)).permissions() & 0x7077,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                     | QFileDevice::ReadOther);
        // Nothing is saved by the import: the copy is the stored file.
        QVERIFY(!m_order->changed());
    }

    void refusedContent_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << QByteArray(150, 'z');
        QTest::newRow("no orderID") << orderBytes(QJsonValue::Undefined, "x", "y", 120);
        QTest::newRow("numeric orderID") << orderBytes(12, "x", "y", 120);
        for (const char* id : {"../../evil", "post/x", "a;b", "a.b", ".", "", "..", "a\\b"})
            QTest::newRow(qPrintable(QStringLiteral("ID \"%1\"").arg(QLatin1String(id))))
                << orderBytes(QString::fromLatin1(id), "x", "y", 120);
    }
    void refusedContent()
    {
        QFETCH(QByteArray, bytes);
        const QString path = importFile("hostile.vlo", bytes);
        const QStringList before = listing();
        MessageCapture capture;
        m_order->incomingOrderFile(path);
        QVERIFY(capture.contains("Failed to read orderID from"));
        QCOMPARE(m_signals, QStringList());
        QCOMPARE(listing(), before);
    }

    void existing_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("caption");
        QTest::newRow("received") << "in/" << 1 << "Received";
        QTest::newRow("in progress") << "" << 2 << "In Progress";
        QTest::newRow("queued") << "post/" << 3 << "Queued for sending";
        QTest::newRow("sent") << "posted/" << 4 << "Sent";
        QTest::newRow("queued for transfer") << "xfer/" << 5 << "Queued for sending";
    }
    void existing()
    {
        QFETCH(QString, folder);
        QFETCH(int, state);
        QFETCH(QString, caption);
        const QString id = QStringLiteral("EX1");
        const QByteArray existing = orderBytes(id, "Mr Device", "device", 120);
        QVERIFY(TestSupport::writeFile(Utils::ordersFolder + folder + id, existing));
        const QString path =
            importFile("ex.vlo", orderBytes(id, "<img src=x>\nsecond line", "imported", 120));
        m_order->incomingOrderFile(path);
        QCOMPARE(m_signals,
                 QStringList{QStringLiteral("openOrderExist EX1|%1|%2|This order for customer: "
                                            "<b>&lt;img src=x&gt;</b><br> already exists in "
                                            "your <b>%3</b> list")
                                 .arg(path)
                                 .arg(state)
                                 .arg(caption)});
        QCOMPARE(TestSupport::readFile(Utils::ordersFolder + folder + id), existing);
        if (!folder.isEmpty())
            QVERIFY(!QFileInfo::exists(root(id)));
    }

    void emptyCustomerAndBackupOnly()
    {
        const QString id = QStringLiteral("BK1");
        QVERIFY(TestSupport::writeFile(Utils::ordersFolder + "b/BK1-b", orderBytes(id)));
        QVERIFY(TestSupport::writeFile(Utils::ordersFolder + "b/BK1", orderBytes(id)));
        m_order->incomingOrderFile(importFile("bk.vlo", orderBytes(id, "", "n", 120)));
        QCOMPARE(m_signals, (QStringList{"closeOrder", "openOrder BK1"}));
        QVERIFY(QFileInfo::exists(root(id)));

        m_signals.clear();
        m_order->incomingOrderFile(importFile("bk2.vlo", orderBytes(id, "", "n", 120)));
        QCOMPARE(m_signals.size(), 1);
        QVERIFY(m_signals.first().contains("customer: <b></b><br>"));
    }

    // The three choices of the main window's dialog, run on the order.
    void replace()
    {
        const QString id = QStringLiteral("RP1");
        const QByteArray old = orderBytes(id, "Mr Old", "old", 120);
        QVERIFY(TestSupport::writeFile(root(id), old));
        const QString path = importFile("rp.vlo", orderBytes(id, "Mr New", "new", 120));
        m_order->incomingOrderFile(path);
        QCOMPARE(m_signals.size(), 1);
        QVERIFY(m_order->replaceOrder(id, path, VeskOrder::InProgress));
        QCOMPARE(m_order->orderNotes().left(3), QStringLiteral("new"));
        QCOMPARE(QFileInfo(root(id)).permissions() & 0x7077,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                     | QFileDevice::ReadOther);

        m_order->clear();
        QVERIFY(m_order->loadOrder(id, VeskOrder::InProgress, false));
        QCOMPARE(m_order->orderNotes().left(3), QStringLiteral("new"));
        QCOMPARE(TestSupport::readFile(Utils::ordersFolder + "b/RP1-b"), old);
    }

    void replaceFailures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("import does not load") << "unloadable";
        QTest::newRow("import cannot be stored") << "store";
    }
    void replaceFailures()
    {
        QFETCH(QString, failure);
        const QString id = QStringLiteral("RP2");
        const QByteArray old = orderBytes(id, "Mr Old", "old", 120);
        QString existing = failure == "store" ? Utils::ordersFolder + "in/" + id : root(id);
        int state = failure == "store" ? VeskOrder::Received : VeskOrder::InProgress;
        QVERIFY(TestSupport::writeFile(existing, old));
        const QString path = importFile("rp.vlo", orderBytes(id, "Mr New", "new", 120));
        m_order->incomingOrderFile(path);
        QCOMPARE(m_signals.size(), 1);
        if (failure == "unloadable") {
            QVERIFY(TestSupport::writeFile(path, QByteArray(200, 'z')));
        } else {
            // A root file of that ID makes the copy fail after the received one was removed.
            QVERIFY(TestSupport::writeFile(root(id), "blocker"));
        }
        MessageCapture capture;
        QVERIFY(!m_order->replaceOrder(id, path, state));
        if (failure == "unloadable") {
            QCOMPARE(TestSupport::readFile(existing), old);
        } else {
            QVERIFY(capture.contains("Failed to import order "));
            QCOMPARE(TestSupport::readFile(Utils::ordersFolder + "b/RP2-b"), old);
            // Cleared, so no autosave can write the import over anything.
            QCOMPARE(m_order->orderID(), QString());
            QVERIFY(!m_order->saveOrder(0));
            QCOMPARE(TestSupport::readFile(root(id)), QByteArray("blocker"));
        }
    }

    void copy()
    {
        const QString id = QStringLiteral("CP1");
        QVERIFY(TestSupport::writeFile(root(id), orderBytes(id, "Mr Old", "old", 120)));
        const QString path = importFile("cp.vlo", orderBytes(id, "Mr New", "new", 120));
        m_order->incomingOrderFile(path);
        QVERIFY(m_order->loadOrder(id + ";" + path, VeskOrder::Import, false));
        m_order->copyOrder();
        const QString copyID = m_order->orderID();
        QVERIFY(copyID != id);
        QVERIFY(QFileInfo::exists(root(copyID)));
        m_order->clear();
        QVERIFY(m_order->loadOrder(copyID, VeskOrder::InProgress, false));
        QVERIFY(m_order->orderNotes().endsWith("Copy of: " + id));
    }

    void open()
    {
        const QString id = QStringLiteral("OP1");
        QVERIFY(TestSupport::writeFile(Utils::ordersFolder + "post/" + id,
                                       orderBytes(id, "Mr Device", "device", 120)));
        const QString path = importFile("op.vlo", orderBytes(id, "Mr New", "new", 120));
        m_order->incomingOrderFile(path);
        QVERIFY(m_order->loadOrder(id, VeskOrder::ForPosting, true));
        QCOMPARE(m_order->orderNotes().left(6), QStringLiteral("device"));
    }
};

QTEST_MAIN(tst_OrderImport)
#include "tst_order_import.moc"
