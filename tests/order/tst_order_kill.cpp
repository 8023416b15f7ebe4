// A process killed at any moment of saving an order leaves the order whole, at its old or new
// revision, listed once, and its backup the previous good one or the new one.
#include "foundation/appsettings.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/savdordersortfilterproxymodel.h"
#include "order/savedorders.h"
#include "order/veskorder.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlEngine>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <memory>

namespace {

// Runs one executable in two roles. The test process stores revision 0, then fifty times starts
// itself with `--edit`, waits for the child's ready line, kills it after a random pause and
// inspects what is on disk. The child loads that same order, then saves and backs up rising
// revisions until it is killed. The order file and its backup carry the state from one kill to the
// next.
const QString kID = QStringLiteral("240305-1");

// The item count must match the 100 that revision() demands, and the note must keep its `rev N`
// form, as both processes read the number back from it.
QByteArray orderWithItems(int revision)
{
    QJsonArray items;
    for (int i = 0; i < 100; ++i)
        items.append(QJsonObject{{"room", QStringLiteral("Room %1").arg(i % 7)},
                                 {"width", 600 + i},
                                 {"drop", 1200 + i},
                                 {"notes", QStringLiteral("item %1 of the survey").arg(i)}});
    return QJsonDocument(QJsonObject{{"orderID", kID},
                                     {"custAddr", "Mr Kill\n1 Street"},
                                     {"orderNotes", QStringLiteral("rev %1").arg(revision)},
                                     {"items", items}})
        .toJson(QJsonDocument::Compact);
}

// The revision an order file holds, or -1 when it is no whole order of 100 items.
int revision(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QJsonObject o = Utils::readOrderDocument(file).object();
    if (o.value("orderID").toString() != kID || o.value("items").toArray().size() != 100)
        return -1;
    // Without `ok`, a note with no number would convert to 0 and pass as the genuine revision 0.
    // With it, `rev 12` loses its first four characters and gives 12, while a note without a
    // number gives -1.
    bool ok = false;
    const int rev = o.value("orderNotes").toString().mid(4).toInt(&ok);
    return ok ? rev : -1;
}

// The child: edits and saves the order, then backs it up, for ever.
int editForEver()
{
    TestSupport::initApplicationFolders();
    QQmlEngine engine;
    VeskOrder order;
    order.createModels(engine, qobject_cast<QGuiApplication*>(qApp));
    if (!order.loadOrder(kID, VeskOrder::InProgress, false))
        return 2;
    int rev = order.orderNotes().mid(4).toInt();
    // A kill may have fallen between the last save and its backup.
    if (!Utils::backupFile(VeskOrder::orderPath(kID, VeskOrder::InProgress), QString()))
        return 3;
    // The parent starts its pause before the kill at this line. Stdout is a pipe here, so without
    // the flush the text would sit in the buffer and the parent would time out.
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (;;) {
        order.set_orderNotes(QStringLiteral("rev %1").arg(++rev));
        order.set_changed(true);
        if (!order.saveOrder(0)
            || !Utils::backupFile(VeskOrder::orderPath(kID, VeskOrder::InProgress), QString()))
            return 3;
    }
}

}

class tst_OrderKill : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileSaving()
    {
        TestSupport::initApplicationFolders();
        const QString path = VeskOrder::orderPath(kID, VeskOrder::InProgress);
        const QString backup = Utils::ordersFolder + "b/" + kID + "-b";
        QVERIFY(TestSupport::writeFile(path, orderWithItems(0)));
        QVERIFY(Utils::backupFile(path, QString()));

        QQmlEngine engine;
        SavedOrders lists;
        lists.createModels(engine, qobject_cast<QGuiApplication*>(qApp));
        const int idRole = lists.inProgressProxy()->roleNames().key("orderID", -1);

        int last = 0;
        for (int kill = 0; kill < 50; ++kill) {
            QProcess child;
            child.setProcessChannelMode(QProcess::SeparateChannels);
            child.setStandardErrorFile(QProcess::nullDevice());
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--edit")});
            QVERIFY(child.waitForReadyRead(20000));
            QCOMPARE(child.readLine(), QByteArray("ready\n"));
            QThread::usleep(QRandomGenerator::global()->bounded(1000, 60000));
            QCOMPARE(child.state(), QProcess::Running);
            // kill() gives the child no chance to tidy up; waiting for its end makes sure it is no
            // longer writing when the files are checked.
            child.kill();
            QVERIFY(child.waitForFinished(10000));

            Utils::removeUnfinishedSaves(); // as start-up does
            const int rev = revision(path);
            // A missing or damaged order reads as -1, below any `last`, so this also catches loss.
            // Equality is allowed, since the kill can land before the child completes a new save.
            QVERIFY2(
                rev >= last,
                qPrintable(
                    QStringLiteral("kill %1: revision %2 after %3").arg(kill).arg(rev).arg(last)));
            const int backed = revision(backup);
            // Killed between saving revision 8 and backing it up, the child leaves order 8 with
            // backup 7. The next child backs up 8 before it saves 9, so the gap never grows to
            // two.
            QVERIFY2(backed == rev || backed == rev - 1,
                     qPrintable(QStringLiteral("kill %1: backup %2 of order %3")
                                    .arg(kill)
                                    .arg(backed)
                                    .arg(rev)));
            lists.getInProgress();
            QCOMPARE(lists.inProgressProxy()->rowCount(), 1);
            QCOMPARE(lists.inProgressProxy()->index(0, 0).data(idRole).toString(), kID);
            last = rev;
        }
        // The kills fell among saves, not before the first.
        QVERIFY(last > 50);
    }
};

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--edit") == 0)
        return editForEver();
    tst_OrderKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_order_kill.moc"
