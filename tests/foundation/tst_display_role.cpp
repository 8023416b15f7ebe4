#include "foundation/qqmlobjectlistmodel.h"
#include "tests/foundation/modelrecorder.h"
#include "tests/foundation/testitem.h"

#include <QAbstractItemModelTester>
#include <QSortFilterProxyModel>
#include <QTest>

#include <memory>

using Model = QQmlObjectListModel<TestItem>;

// Changing the display role at run time, as the review list does to sort by another property.
class TestDisplayRole : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void switchesRoleZero();
    void sameNameOrNoRows();
    void proxySortsByNewRole();

private:
    static QStringList column(const QAbstractItemModel& model, int role);

    std::unique_ptr<QObject> m_holder;
    std::unique_ptr<Model> m_model;
};

void TestDisplayRole::init()
{
    QTest::ignoreMessage(QtWarningMsg,
                         "Can't have \"model\" as a role name in QQmlObjectListModel<TestItem>");
    m_holder = std::make_unique<QObject>();
    m_model = std::make_unique<Model>(nullptr, "a");
    new QAbstractItemModelTester(
        m_model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal, m_model.get());
    const QList<QPair<QString, QString>> values{{"1", "z"}, {"2", "x"}, {"3", "y"}};
    for (const auto& v : values) {
        auto* item = new TestItem(v.first, m_holder.get());
        item->setProperty("a", v.first);
        item->setProperty("b", v.second);
        m_model->append(item);
    }
}

void TestDisplayRole::cleanup()
{
    m_model.reset();
    m_holder.reset();
}

QStringList TestDisplayRole::column(const QAbstractItemModel& model, int role)
{
    QStringList values;
    for (int r = 0; r < model.rowCount(); ++r)
        values.append(model.data(model.index(r, 0), role).toString());
    return values;
}

void TestDisplayRole::switchesRoleZero()
{
    const QHash<int, QByteArray> roles = m_model->roleNames();
    auto* rec = new ModelRecorder(m_model.get());
    m_model->setDisplayRoleName("b");
    QCOMPARE(rec->log, QStringList{"dataChanged 0 2 0"});
    QCOMPARE(column(*m_model, Qt::DisplayRole), (QStringList{"z", "x", "y"}));
    QCOMPARE(m_model->roleNames(), roles);

    rec->log.clear();
    m_model->at(1)->setProperty("b", "w");
    m_model->at(1)->setProperty("a", "9");
    QCOMPARE(rec->log, (QStringList{"dataChanged 1 1 259,0", "dataChanged 1 1 258"}));
}

void TestDisplayRole::sameNameOrNoRows()
{
    auto* rec = new ModelRecorder(m_model.get());
    m_model->setDisplayRoleName("a");
    m_model->clear();
    rec->log.clear();
    m_model->setDisplayRoleName("b");
    QCOMPARE(rec->log, QStringList{});
    QCOMPARE(m_model->displayRoleName(), QByteArray("b"));
}

void TestDisplayRole::proxySortsByNewRole()
{
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(m_model.get());
    proxy.sort(0, Qt::AscendingOrder);
    QCOMPARE(column(proxy, 257), (QStringList{"1", "2", "3"}));
    m_model->setDisplayRoleName("b");
    proxy.invalidate();
    proxy.sort(0, Qt::AscendingOrder);
    QCOMPARE(column(proxy, 257), (QStringList{"2", "3", "1"}));
}

QTEST_GUILESS_MAIN(TestDisplayRole)
#include "tst_display_role.moc"
