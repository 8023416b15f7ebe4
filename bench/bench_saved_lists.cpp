// Times the saved-order lists against plain floors measured in the same run: a refresh of the
// five lists against reading the same files' bytes, a second refresh with nothing changed
// against the same floor, a search against one frame, and the sent-order purge against reading
// the files' modification times. Smoke run by default (1/100 of the sizes, no target check);
// VLO_BENCH_FULL=1 runs the full sizes and checks the targets. The broken run has no orders
// folder at all.
#include "bench/benchorders.h"
#include "bench/benchsupport.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/savdordersortfilterproxymodel.h"
#include "order/savedorders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {
// At least six orders even in the smoke run, so every folder has one.
int scaledOrders(int n)
{
    return std::max(6, int(Bench::scaled(n)));
}

const QStringList& folders()
{
    static const QStringList list{"in/", "", "post/", "xfer/", "posted/", "b/"};
    return list;
}

void writeOrders(int n)
{
    QDir(Utils::ordersFolder).removeRecursively();
    Utils::init();
    for (const QString& f : folders())
        QDir().mkpath(Utils::ordersFolder + f);
    for (int i = 0; i < n; ++i) {
        QFile file(Utils::ordersFolder + folders().at(i % folders().size())
                   + QStringLiteral("B%1").arg(i));
        if (!file.open(QIODevice::WriteOnly) || file.write(BenchOrders::orderFile(i)) < 0)
            Bench::check(false, "order file written");
    }
    // No orders folder at all: every list comes out empty.
    if (Bench::broken())
        QDir(Utils::ordersFolder).removeRecursively();
}

// The floor of a refresh: the same files' bytes read into memory.
qint64 readAllBytes()
{
    qint64 bytes = 0;
    for (const QString& f : folders()) {
        QDirIterator it(Utils::ordersFolder + f, QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll().size();
        }
    }
    return bytes;
}

int rowsOf(const SavedOrders& lists)
{
    return lists.receivedModel()->count() + lists.inProgressModel()->count()
        + lists.toPostModel()->count() + lists.postedModel()->count()
        + lists.backupModel()->count();
}

int shownOf(const SavedOrders& lists)
{
    return lists.receivedProxy()->rowCount() + lists.inProgressProxy()->rowCount()
        + lists.toPostProxy()->rowCount() + lists.postedProxy()->rowCount()
        + lists.backupProxy()->rowCount();
}
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vesk"));
    QCoreApplication::setApplicationName(QStringLiteral("Vlo"));
    Utils::init();

    QQmlEngine engine;
    SavedOrders lists;
    lists.createModels(engine, &app);
    auto refreshAll = [&] {
        lists.getReceived();
        lists.getInProgress();
        lists.getToPost();
        lists.getPosted();
        lists.getBackup();
    };

    {
        const int n = scaledOrders(10000);
        writeOrders(n);
        readAllBytes(); // both timings then read from a warm cache
        qint64 bytes = 0;
        // Each round starts from new lists, so every file is read again.
        std::unique_ptr<SavedOrders> fresh;
        int seen = n;
        auto drop = [&] {
            if (!fresh)
                return;
            const QList<QObject*> models{fresh->receivedModel(), fresh->inProgressModel(),
                                         fresh->toPostModel(), fresh->postedModel(),
                                         fresh->backupModel()};
            fresh.reset();
            qDeleteAll(models);
        };
        const Bench::Pair first = Bench::bestPair(
            Bench::rounds(),
            [&] {
                fresh->getReceived();
                fresh->getInProgress();
                fresh->getToPost();
                fresh->getPosted();
                fresh->getBackup();
                seen = std::min(seen, rowsOf(*fresh));
            },
            [&] { bytes = readAllBytes(); },
            [&] {
                if (fresh && rowsOf(*fresh) == 0)
                    return;
                drop();
                fresh = std::make_unique<SavedOrders>();
                fresh->createModels(engine, &app);
            });
        Bench::check(seen == n, "rows of the five lists");
        drop();
        refreshAll();
        std::printf("%d orders, %lld bytes\n", n, qlonglong(bytes));
        Bench::reportRatio("refresh five lists", first.measured, first.floor, 3.0);
        const Bench::Pair again =
            Bench::bestPair(Bench::rounds(), refreshAll, [&] { bytes = readAllBytes(); });
        Bench::check(rowsOf(lists) == n, "rows of the five lists, refreshed again");
        Bench::reportRatio("refresh again, nothing changed", again.measured, again.floor, 0.3);
    }
    {
        const int n = scaledOrders(2000);
        writeOrders(n);
        refreshAll();
        lists.search(QString());
        // Every order of a number starting "1" is a Mr Smith with such a number.
        int hits = 0;
        for (int i = 0; i < n; ++i)
            hits += QString::number(i).startsWith(QLatin1Char('1'));
        // One frame, whatever the machine: the floor is fixed at 16 ms.
        const qint64 measured =
            Bench::median(Bench::rounds(), [&](int) { lists.search(QStringLiteral("smith 1")); });
        Bench::check(shownOf(lists) == hits, "rows the search shows");
        Bench::reportRatio("search over every row", measured, 16000000, 1.0);
        lists.search(QString());
        Bench::check(shownOf(lists) == n, "rows shown once the search is cleared");
    }
    {
        QDir(Utils::ordersFolder).removeRecursively();
        Utils::init();
        const int n = int(Bench::scaled(5000));
        const QString posted = Utils::ordersFolder + QStringLiteral("posted/");
        for (int i = 0; i < n; ++i) {
            QFile f(posted + QStringLiteral("P%1").arg(i));
            if (!f.open(QIODevice::WriteOnly) || f.write("{}") != 2)
                Bench::check(false, "sent order written");
        }
        if (Bench::broken())
            QDir(Utils::ordersFolder).removeRecursively();
        qint64 sum = 0;
        const Bench::Pair purge = Bench::bestPair(
            Bench::rounds(), [&] { lists.deleteOldPosted(); },
            [&] {
                QDirIterator it(posted, QDir::Files);
                sum = 0;
                while (it.hasNext())
                    sum += QFileInfo(it.next()).lastModified().toMSecsSinceEpoch() > 0;
            });
        Bench::check(sum == n && QDir(posted).entryList(QDir::Files).size() == n,
                     "sent orders kept by the purge");
        Bench::reportRatio("purge of sent orders, none expired", purge.measured, purge.floor, 2.0);
    }
    return Bench::exitCode();
}
