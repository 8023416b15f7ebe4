/*
 * Drives ComboBoxModel through a table of single operations and checks what each one leaves
 * behind. A row gives the starting list and index, the name of one operation with its argument,
 * and the expected list, count, index, signals and return value. operations() builds the starting
 * state before it connects its log, so the recorded signals belong to the tested operation alone.
 * A new operation needs a branch in the chain of names as well as its rows.
 */
#include "foundation/comboboxmodel.h"

#include <QTest>

class TestComboBoxModel : public QObject
{
    Q_OBJECT
private slots:
    void operations_data();
    void operations();
};

void TestComboBoxModel::operations_data()
{
    QTest::addColumn<QStringList>("initial");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("op");
    // A variant, because the operations take a string, a list or a number.
    QTest::addColumn<QVariant>("arg");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("signalLog");
    QTest::addColumn<QVariant>("result");

    const QStringList withAdd{"A", "add..."};
    const QStringList ab{"A", "B"};
    const QStringList both{"comboListChanged", "countChanged"};
    const QStringList none;
    const QVariant noResult;

    // The new entry goes in front of the closing "add...", and the index stays a plain number: 1
    // meant "add..." before the call and means "B" after it.
    QTest::newRow("add before add...")
        << withAdd << 1 << "addElement" << QVariant("B") << QStringList{"A", "B", "add..."} << 3
        << 1 << both << noResult;
    QTest::newRow("add without add...") << QStringList{"A"} << -1 << "addElement" << QVariant("B")
                                        << ab << 2 << -1 << both << noResult;
    // A text already in the list is dropped without a signal; the next row shows that "a" and "A"
    // are different texts.
    QTest::newRow("add a duplicate")
        << withAdd << 0 << "addElement" << QVariant("A") << withAdd << 2 << 0 << none << noResult;
    QTest::newRow("add in another case")
        << withAdd << -1 << "addElement" << QVariant("a") << QStringList{"A", "a", "add..."} << 3
        << -1 << both << noResult;
    // The marker is matched with its case, so "Add..." is an ordinary entry and "B" goes behind
    // it.
    QTest::newRow("Add... is not the marker")
        << QStringList{"A", "Add..."} << -1 << "addElement" << QVariant("B")
        << QStringList{"A", "Add...", "B"} << 3 << -1 << both << noResult;
    QTest::newRow("set an equal list")
        << ab << 1 << "setComboList" << QVariant(ab) << ab << 2 << 1 << none << noResult;
    // The count is 2 before and after, so only the list signal is sent.
    QTest::newRow("set a list of the same size")
        << ab << 1 << "setComboList" << QVariant(QStringList{"A", "C"}) << QStringList{"A", "C"}
        << 2 << 1 << QStringList{"comboListChanged"} << noResult;
    // The index is not fitted to the new list: 1 stays although "C" is the only entry. The same
    // holds for the removal in the next row.
    QTest::newRow("set a list of another size")
        << ab << 1 << "setComboList" << QVariant(QStringList{"C"}) << QStringList{"C"} << 1 << 1
        << both << noResult;
    QTest::newRow("remove an entry") << ab << 1 << "removeElement" << QVariant(0)
                                     << QStringList{"B"} << 1 << 1 << both << noResult;
    // With two entries the valid positions are 0 and 1; -1 and 2 lie just outside and change
    // nothing.
    QTest::newRow("remove -1") << ab << -1 << "removeElement" << QVariant(-1) << ab << 2 << -1
                               << none << noResult;
    QTest::newRow("remove count") << ab << -1 << "removeElement" << QVariant(2) << ab << 2 << -1
                                  << none << noResult;
    QTest::newRow("current text present")
        << ab << -1 << "set_currentText" << QVariant("B") << ab << 2 << 1
        << QStringList{"currentIndexChanged(1)"} << noResult;
    // "b" does not match "B", so the index goes from 1 to -1 and is announced. In the next row it
    // is -1 already, and no signal follows.
    QTest::newRow("current text absent")
        << ab << 1 << "set_currentText" << QVariant("b") << ab << 2 << -1
        << QStringList{"currentIndexChanged(-1)"} << noResult;
    QTest::newRow("current text absent, none selected")
        << ab << -1 << "set_currentText" << QVariant("Z") << ab << 2 << -1 << none << noResult;
    // The return value tells whether the index changed: true for -1 to 0 here, false for 0 to 0 in
    // the next row.
    QTest::newRow("current index") << ab << -1 << "set_currentIndex" << QVariant(0) << ab << 2 << 0
                                   << QStringList{"currentIndexChanged(0)"} << QVariant(true);
    QTest::newRow("same current index")
        << ab << 0 << "set_currentIndex" << QVariant(0) << ab << 2 << 0 << none << QVariant(false);
    // setCount() changes the number alone; the list keeps its two entries while the count reads 5.
    QTest::newRow("set count") << ab << -1 << "setCount" << QVariant(5) << ab << 5 << -1
                               << QStringList{"countChanged"} << noResult;
    QTest::newRow("same count") << ab << -1 << "setCount" << QVariant(2) << ab << 2 << -1 << none
                                << noResult;
    QTest::newRow("at") << ab << -1 << "at" << QVariant(1) << ab << 2 << -1 << none
                        << QVariant("B");
    // A position outside the list gives an empty string, which is still a result, unlike the
    // invalid variant of operations that return nothing.
    QTest::newRow("at -1") << ab << -1 << "at" << QVariant(-1) << ab << 2 << -1 << none
                           << QVariant(QString());
    QTest::newRow("at count") << ab << -1 << "at" << QVariant(2) << ab << 2 << -1 << none
                              << QVariant(QString());
    QTest::newRow("index") << ab << -1 << "index" << QVariant("B") << ab << 2 << -1 << none
                           << QVariant(1);
    QTest::newRow("index in another case")
        << ab << -1 << "index" << QVariant("b") << ab << 2 << -1 << none << QVariant(-1);
    // Qt treats a null string and an empty one as equal, so QString() finds the entry "" at 0.
    QTest::newRow("index of empty text")
        << QStringList{"", "A"} << -1 << "index" << QVariant(QString()) << QStringList{"", "A"} << 2
        << -1 << none << QVariant(0);
}

void TestComboBoxModel::operations()
{
    QFETCH(QStringList, initial);
    QFETCH(int, current);
    QFETCH(QString, op);
    QFETCH(QVariant, arg);
    QFETCH(QStringList, list);
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(QStringList, signalLog);
    QFETCH(QVariant, result);

    ComboBoxModel model;
    QCOMPARE(model.currentIndex(), -1);
    model.setComboList(initial);
    model.set_currentIndex(current);
    // The lambdas hold this log by reference. Their connections end with the local model, so no
    // row writes into the log of another.
    QStringList log;
    connect(&model, &ComboBoxModel::comboListChanged, this,
            [&] { log.append("comboListChanged"); });
    connect(&model, &ComboBoxModel::countChanged, this, [&] { log.append("countChanged"); });
    connect(&model, &ComboBoxModel::currentIndexChanged, this,
            [&](int i) { log.append(QStringLiteral("currentIndexChanged(%1)").arg(i)); });

    // Stays invalid for operations without a return value and so equals their noResult.
    QVariant got;
    if (op == "addElement")
        model.addElement(arg.toString());
    else if (op == "setComboList")
        model.setComboList(arg.toStringList());
    else if (op == "removeElement")
        model.removeElement(arg.toInt());
    else if (op == "set_currentText")
        model.set_currentText(arg.toString());
    else if (op == "set_currentIndex")
        got = model.set_currentIndex(arg.toInt());
    else if (op == "setCount")
        model.setCount(arg.toInt());
    else if (op == "at")
        got = model.at(arg.toInt());
    else if (op == "index")
        got = model.index(arg.toString());
    else
        QFAIL("unknown operation");

    QCOMPARE(model.comboList(), list);
    QCOMPARE(model.count(), count);
    QCOMPARE(model.currentIndex(), index);
    // Comparing whole lists catches a wrong order and unexpected signals as well as missing ones.
    QCOMPARE(log, signalLog);
    QCOMPARE(got, result);
}

QTEST_GUILESS_MAIN(TestComboBoxModel)
#include "tst_combo_box_model.moc"
