// Times a refill of an object list model (clear, then append of the whole list) against the
// floor of making and breaking one connection per row to all of its signals, without a model.
// Smoke run by default (small sizes, no target check); VLO_BENCH_FULL=1 runs the full sizes and
// fails when the refill is over its target multiple of the floor. The broken run expects one
// insertion too many.
#include "bench/benchsupport.h"
#include "foundation/qqmlobjectlistmodel.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <cstdio>

// A saved-order row has about this many notifying properties.
class BenchItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int p1 MEMBER m_p1 NOTIFY p1Changed)
    Q_PROPERTY(int p2 MEMBER m_p2 NOTIFY p2Changed)
    Q_PROPERTY(int p3 MEMBER m_p3 NOTIFY p3Changed)
    Q_PROPERTY(int p4 MEMBER m_p4 NOTIFY p4Changed)
    Q_PROPERTY(int p5 MEMBER m_p5 NOTIFY p5Changed)
    Q_PROPERTY(int p6 MEMBER m_p6 NOTIFY p6Changed)
    Q_PROPERTY(int p7 MEMBER m_p7 NOTIFY p7Changed)
    Q_PROPERTY(int p8 MEMBER m_p8 NOTIFY p8Changed)
    Q_PROPERTY(int p9 MEMBER m_p9 NOTIFY p9Changed)
    Q_PROPERTY(int p10 MEMBER m_p10 NOTIFY p10Changed)
    Q_PROPERTY(int p11 MEMBER m_p11 NOTIFY p11Changed)
    Q_PROPERTY(int p12 MEMBER m_p12 NOTIFY p12Changed)
public:
    using QObject::QObject;

signals:
    void p1Changed();
    void p2Changed();
    void p3Changed();
    void p4Changed();
    void p5Changed();
    void p6Changed();
    void p7Changed();
    void p8Changed();
    void p9Changed();
    void p10Changed();
    void p11Changed();
    void p12Changed();

private:
    int m_p1 = 0;
    int m_p2 = 0;
    int m_p3 = 0;
    int m_p4 = 0;
    int m_p5 = 0;
    int m_p6 = 0;
    int m_p7 = 0;
    int m_p8 = 0;
    int m_p9 = 0;
    int m_p10 = 0;
    int m_p11 = 0;
    int m_p12 = 0;
};

// The floor's receiver: a plain slot, no model.
class Receiver : public QObject
{
    Q_OBJECT
public slots:
    void onChanged() {}
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = int(Bench::scaled(2000));
    const int passes = Bench::rounds();

    QObject maker;
    QList<BenchItem*> items;
    for (int i = 0; i < rows; ++i)
        items.append(new BenchItem(&maker));

    int notifying = 0;
    const QMetaObject& meta = BenchItem::staticMetaObject;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        notifying += meta.property(i).hasNotifySignal() ? 1 : 0;
    Receiver receiver;
    const int slot = receiver.metaObject()->indexOfSlot("onChanged()");
    // The floor follows every row's notifications the cheapest way Qt has: one connection per
    // row to all of its signals (index -1), made and broken.
    auto floorWork = [&] {
        for (BenchItem* item : qAsConst(items))
            QMetaObject::connect(item, -1, &receiver, slot);
        for (BenchItem* item : qAsConst(items))
            QObject::disconnect(item, nullptr, &receiver, nullptr);
    };

    QQmlObjectListModel<BenchItem> model;
    model.append(items);
    int removals = 0;
    int insertions = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { ++removals; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
    const Bench::Pair refill = Bench::bestPair(
        passes,
        [&] {
            model.clear();
            model.append(items);
        },
        floorWork);

    // A change of one property of one row is one cell of that row.
    int changedRow = -1;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& cell) { changedRow = cell.row(); });
    items.at(rows / 2)->setProperty("p7", 7);
    Q_EMIT items.at(rows / 2)->p7Changed();

    std::printf("%d rows of %d notifying properties\n", rows, notifying);
    // A refill is one removal and one insertion, whatever the size; the broken run expects one
    // insertion too many.
    const int expected = passes + (Bench::broken() ? 1 : 0);
    Bench::check(removals == passes && insertions == expected && model.count() == rows,
                 "one removal and one insertion a refill");
    Bench::check(changedRow == rows / 2, "the row of a notifying item");
    Bench::reportRatio("object list model refill", refill.measured, refill.floor, 3.0);
    return Bench::exitCode();
}

#include "bench_models.moc"
