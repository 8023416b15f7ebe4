#include "foundation/qqmlvariantlistmodel.h"
#include "tests/foundation/modelrecorder.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

QVariantList toVariants(const QStringList& texts)
{
    QVariantList values;
    for (const QString& t : texts)
        values.append(t);
    return values;
}

QStringList texts(const QQmlVariantListModel& model)
{
    QStringList t;
    for (const QVariant& v : model.list())
        t.append(v.toString());
    return t;
}

std::unique_ptr<QQmlVariantListModel> makeModel(const QStringList& values)
{
    auto model = std::make_unique<QQmlVariantListModel>();
    new QAbstractItemModelTester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal,
                                 model.get());
    model->appendList(toVariants(values));
    return model;
}

} // namespace

class TestVariantListModel : public QObject
{
    Q_OBJECT
private slots:
    void operations_data();
    void operations();
    void move_data();
    void move();
    void reads();
    void destructorClears();
};

void TestVariantListModel::operations_data()
{
    QTest::addColumn<QStringList>("initial");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("idx");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QStringList>("result");

    const QStringList xy{"X", "Y"};
    const QStringList none;
    QTest::newRow("append to empty")
        << QStringList{} << "append" << 0 << QStringList{"A"}
        << QStringList{"aboutToInsert 0 0", "inserted 0 0 count=0", "countChanged(1) count=1"}
        << QStringList{"A"};
    QTest::newRow("prepend") << xy << "prepend" << 0 << QStringList{"A"}
                             << QStringList{"aboutToInsert 0 0", "inserted 0 0 count=2",
                                            "countChanged(3) count=3"}
                             << QStringList{"A", "X", "Y"};
    QTest::newRow("insert") << xy << "insert" << 1 << QStringList{"A"}
                            << QStringList{"aboutToInsert 1 1", "inserted 1 1 count=2",
                                           "countChanged(3) count=3"}
                            << QStringList{"X", "A", "Y"};
    QTest::newRow("append list") << xy << "appendList" << 0 << QStringList{"A", "B"}
                                 << QStringList{"aboutToInsert 2 3", "inserted 2 3 count=2",
                                                "countChanged(4) count=4"}
                                 << QStringList{"X", "Y", "A", "B"};
    QTest::newRow("prepend list reverses")
        << QStringList{"C"} << "prependList" << 0 << QStringList{"A", "B"}
        << QStringList{"aboutToInsert 0 1", "inserted 0 1 count=1", "countChanged(3) count=3"}
        << QStringList{"B", "A", "C"};
    QTest::newRow("insert list") << xy << "insertList" << 1 << QStringList{"A", "B"}
                                 << QStringList{"aboutToInsert 1 2", "inserted 1 2 count=2",
                                                "countChanged(4) count=4"}
                                 << QStringList{"X", "A", "B", "Y"};
    QTest::newRow("replace") << xy << "replace" << 1 << QStringList{"Z"}
                             << QStringList{"dataChanged 1 1 256"} << QStringList{"X", "Z"};
    QTest::newRow("setData") << xy << "setData:256" << 0 << QStringList{"Z"}
                             << QStringList{"dataChanged 0 0 256"} << QStringList{"Z", "Y"};
    QTest::newRow("remove") << xy << "remove" << 0 << none
                            << QStringList{"aboutToRemove 0 0", "removed 0 0 count=2",
                                           "countChanged(1) count=1"}
                            << QStringList{"Y"};
    QTest::newRow("clear") << xy << "clear" << 0 << none
                           << QStringList{"aboutToRemove 0 1", "removed 0 1 count=2",
                                          "countChanged(0) count=0"}
                           << QStringList{};

    // Nothing changes and nothing is emitted.
    QTest::newRow("clear empty") << QStringList{} << "clear" << 0 << none << none << QStringList{};
    QTest::newRow("replace count") << xy << "replace" << 2 << QStringList{"Z"} << none << xy;
    QTest::newRow("replace -1") << xy << "replace" << -1 << QStringList{"Z"} << none << xy;
    QTest::newRow("setData role 0") << xy << "setData:0" << 0 << QStringList{"Z"} << none << xy;
    QTest::newRow("setData past end") << xy << "setData:256" << 2 << QStringList{"Z"} << none << xy;
    QTest::newRow("remove -1") << xy << "remove" << -1 << none << none << xy;
    QTest::newRow("remove count") << xy << "remove" << 2 << none << none << xy;
    QTest::newRow("insert -1") << xy << "insert" << -1 << QStringList{"A"} << none << xy;
    QTest::newRow("insert past end") << xy << "insert" << 3 << QStringList{"A"} << none << xy;
    QTest::newRow("insert list past end")
        << xy << "insertList" << 3 << QStringList{"A", "B"} << none << xy;
    QTest::newRow("insert list -1") << xy << "insertList" << -1 << QStringList{"A"} << none << xy;
    QTest::newRow("empty append list") << xy << "appendList" << 0 << none << none << xy;
    QTest::newRow("empty prepend list") << xy << "prependList" << 0 << none << none << xy;
    QTest::newRow("empty insert list") << xy << "insertList" << 0 << none << none << xy;
}

void TestVariantListModel::operations()
{
    QFETCH(QStringList, initial);
    QFETCH(QString, op);
    QFETCH(int, idx);
    QFETCH(QStringList, values);
    QFETCH(QStringList, log);
    QFETCH(QStringList, result);

    auto model = makeModel(initial);
    auto* rec = new ModelRecorder(model.get());
    const QVariant first = values.value(0);
    if (op == "append")
        model->append(first);
    else if (op == "prepend")
        model->prepend(first);
    else if (op == "insert")
        model->insert(idx, first);
    else if (op == "appendList")
        model->appendList(toVariants(values));
    else if (op == "prependList")
        model->prependList(toVariants(values));
    else if (op == "insertList")
        model->insertList(idx, toVariants(values));
    else if (op == "replace")
        model->replace(idx, first);
    else if (op.startsWith("setData:")) {
        const int role = op.mid(8).toInt();
        const bool expected = !log.isEmpty();
        QCOMPARE(model->setData(model->index(idx), first, role), expected);
    } else if (op == "remove")
        model->remove(idx);
    else if (op == "clear")
        model->clear();
    else
        QFAIL("unknown operation");

    QCOMPARE(rec->log, log);
    QCOMPARE(texts(*model), result);
    QCOMPARE(model->count(), result.size());
    QCOMPARE(model->rowCount(), result.size());
    QCOMPARE(model->isEmpty(), result.isEmpty());
}

void TestVariantListModel::move_data()
{
    QTest::addColumn<int>("idx");
    QTest::addColumn<int>("pos");
    QTest::addColumn<QStringList>("result");

    QTest::newRow("0 to 1") << 0 << 1 << QStringList{"B", "A", "C", "D"};
    QTest::newRow("0 to 2") << 0 << 2 << QStringList{"B", "C", "A", "D"};
    QTest::newRow("0 to 3") << 0 << 3 << QStringList{"B", "C", "D", "A"};
    QTest::newRow("2 to 0") << 2 << 0 << QStringList{"C", "A", "B", "D"};
    QTest::newRow("3 to 1") << 3 << 1 << QStringList{"A", "D", "B", "C"};
    QTest::newRow("1 to 1") << 1 << 1 << QStringList{"A", "B", "C", "D"};
    QTest::newRow("-1 to 0") << -1 << 0 << QStringList{"A", "B", "C", "D"};
    QTest::newRow("0 to 4") << 0 << 4 << QStringList{"A", "B", "C", "D"};
    QTest::newRow("4 to 0") << 4 << 0 << QStringList{"A", "B", "C", "D"};
}

void TestVariantListModel::move()
{
    QFETCH(int, idx);
    QFETCH(int, pos);
    QFETCH(QStringList, result);

    const QStringList initial{"A", "B", "C", "D"};
    auto model = makeModel(initial);
    QList<QPersistentModelIndex> persistent;
    for (int r = 0; r < initial.size(); ++r)
        persistent.append(QPersistentModelIndex(model->index(r)));
    auto* rec = new ModelRecorder(model.get());
    model->move(idx, pos);

    QCOMPARE(texts(*model), result);
    QCOMPARE(model->count(), 4);
    // Where Qt says each row went is where its value stands.
    for (int r = 0; r < initial.size(); ++r)
        QCOMPARE(persistent.at(r).row(), result.indexOf(initial.at(r)));
    QCOMPARE(rec->log.size(), result == initial ? 0 : 2);
}

void TestVariantListModel::reads()
{
    auto model = makeModel({"X", "Y"});
    QCOMPARE(model->roleNames(), (QHash<int, QByteArray>{{256, "qtVariant"}}));
    QCOMPARE(model->data(model->index(1), 256), QVariant("Y"));
    QCOMPARE(model->data(model->index(1), 0), QVariant());
    QCOMPARE(model->data(model->index(2), 256), QVariant());
    QCOMPARE(model->get(0), QVariant("X"));
    QCOMPARE(model->get(-1), QVariant());
    QCOMPARE(model->get(2), QVariant());
}

void TestVariantListModel::destructorClears()
{
    auto model = makeModel({"X", "Y"});
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy counted(model.get(), &QQmlVariantListModel::countChanged);
    model.reset();
    QCOMPARE(removed.count(), 1);
    QCOMPARE(counted.count(), 1);
    QCOMPARE(counted.first().first().toInt(), 0);
}

QTEST_GUILESS_MAIN(TestVariantListModel)
#include "tst_variant_list_model.moc"
