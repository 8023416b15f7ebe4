/*
 * Checks the lists of saved orders against real files: a test writes order files below
 * Utils::ordersFolder, has SavedOrders read them through its get functions, and compares the
 * models, the sorted proxies or the returned text. init() gives each test and data row empty
 * folders, an engine and a new SavedOrders, and cleanup() takes them down in a fixed order. The
 * clock is pinned, so file ages and formatted dates don't depend on the day of the run. A file has
 * to be written before the get call that should see it. Fatal model testers watch the models and
 * proxies of the fixture during each test.
 */
#include "admin/staffmanager.h"
#include "foundation/appsettings.h"
#include "foundation/comboboxmodel.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/savdordersortfilterproxymodel.h"
#include "order/saveditem.h"
#include "order/savedorders.h"
#include "tests/support/testsupport.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <vector>

using TestSupport::MessageCapture;

namespace {

// Ages and expected dates count back from this moment, so a file written with an age of 3 days
// carries 7 March, 12:00.
const QDateTime kNow(QDate(2024, 3, 10), QTime(12, 0));

// The parts are joined as they are, so ordersFolder has to end with a separator. "in/A1" names a
// file in a subfolder, while "R1" lies in the orders folder itself, where the orders in progress
// are.
QString ordersPath(const QString& sub)
{
    return Utils::ordersFolder + sub;
}

// Writes a compact order file and gives it a modification time `age` days before the clock.
void writeOrder(const QString& path, const QJsonObject& obj, int ageDays = 1)
{
    // A failing QVERIFY returns from this helper alone: the test is marked as failed, but its own
    // function runs on.
    QVERIFY(TestSupport::writeFile(path, QJsonDocument(obj).toJson(QJsonDocument::Compact)));
    QFile f(path);
    // setFileTime() needs an open file. ReadWrite keeps the content just written, whereas
    // WriteOnly by itself would truncate it.
    QVERIFY(f.open(QIODevice::ReadWrite));
    // Set after the content, because writing gives the file the real current time. Sorting, the
    // heading date and the retention limits rest on this value.
    QVERIFY(f.setFileTime(kNow.addDays(-ageDays), QFileDevice::FileModificationTime));
}

// Without an appointment the key is left out altogether, which makes the row sort by its file's
// time.
QJsonObject order(const QString& id, const QString& apmnt = QString())
{
    QJsonObject o{{"orderID", id},
                  {"custAddr", QStringLiteral("Mr %1\n1 Street\nAB1 2CD").arg(id)}};
    if (!apmnt.isEmpty())
        o.insert("apmnt", apmnt);
    return o;
}

// Returns one role as text in the model's own row order, so a proxy yields its sorted and filtered
// view and a source model its raw order.
QStringList column(const QAbstractItemModel* model, const char* role)
{
    // The fallback is -1 because a plain key() would return 0 for an unknown name, and 0 is the
    // display role.
    const int r = model->roleNames().key(role, -1);
    QStringList out;
    for (int i = 0; i < model->rowCount(); ++i)
        out << model->index(i, 0).data(r).toString();
    return out;
}

}

// One object serves the whole run, so whatever a test may change is rebuilt in init(). A slot
// ending in _data supplies the rows for the slot of the same name, and init() and cleanup() run
// around every row.
class tst_SavedLists : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SavedOrders> m_lists;
    std::unique_ptr<QQmlEngine> m_engine;
    // Kept apart from m_lists because cleanup() still needs these pointers once the lists object
    // is gone. The fixture owns the models.
    std::vector<QAbstractItemModel*> m_models;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;

    // Same order as m_models: received, in progress, to post, posted, backup. It asks m_lists at
    // each call, so it can't be used after cleanup() has reset it.
    QList<QAbstractItemModel*> proxies() const
    {
        return {m_lists->receivedProxy(), m_lists->inProgressProxy(), m_lists->toPostProxy(),
                m_lists->postedProxy(), m_lists->backupProxy()};
    }

private slots:
    void initTestCase()
    {
        TestSupport::initApplicationFolders();
        // Set once, since no test moves the clock. retention() needs it: its file ages are counted
        // from kNow and not from the real date.
        Utils::setNow(kNow);
    }

    void init()
    {
        // A file left by an earlier test would turn up as a row in the next one, so the whole tree
        // goes and is made afresh.
        QDir(Utils::ordersFolder).removeRecursively();
        for (const char* sub : {"in", "post", "posted", "xfer", "b"})
            QDir().mkpath(ordersPath(QLatin1String(sub)));
        // Settings outlive a test. Removing these keys brings back the defaults for the sort
        // direction, the days that backups and posted orders are kept, and the staff list, before
        // SavedOrders is built.
        Utils::settings->remove(QStringLiteral("srtOrder_b"));
        Utils::settings->remove(QStringLiteral("d2rb_i"));
        Utils::iniSettings->remove(QStringLiteral("d2r_i"));
        Utils::iniSettings->remove(QStringLiteral("staff"));

        // The engine comes first because createModels() puts its objects into the engine's root
        // context, where contextNames() looks for them.
        m_engine = std::make_unique<QQmlEngine>();
        m_lists = std::make_unique<SavedOrders>();
        m_lists->createModels(*m_engine, qobject_cast<QGuiApplication*>(qApp));
        m_models = {m_lists->receivedModel(), m_lists->inProgressModel(), m_lists->toPostModel(),
                    m_lists->postedModel(), m_lists->backupModel()};
        // The testers are attached while the models are still empty, so they see every later
        // insertion and removal. Fatal mode aborts the run at the first broken model rule.
        for (QAbstractItemModel* m : m_models)
            m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
                m, QAbstractItemModelTester::FailureReportingMode::Fatal));
        // A proxy emits signals and maps rows of its own, so it gets a tester besides the one on
        // its source.
        for (QAbstractItemModel* m : proxies())
            m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
                m, QAbstractItemModelTester::FailureReportingMode::Fatal));
    }

    void cleanup()
    {
        // The testers observe the models, so they go before anything they watch is destroyed.
        m_testers.clear();
        // As at shutdown: the lists object goes first, the models with the application later.
        m_lists.reset();
        m_engine.reset();
        // Neither the lists object nor the engine frees the models, so they are deleted here,
        // after both are gone.
        for (QAbstractItemModel* m : m_models)
            delete m;
        m_models.clear();
    }

    void contextNames()
    {
        const QStringList names{"savedOrders",
                                "usersCBModel",
                                "receivedOrdersProxyModel",
                                "inProgressOrdersProxyModel",
                                "toPostOrdersModel",
                                "toPostOrdersProxyModel",
                                "postedOrdersModel",
                                "postedOrdersProxyModel",
                                "backupOrdersModel",
                                "backupOrdersProxyModel"};
        // An unknown name and a value that is no QObject both give a null pointer here, and the
        // message then names the entry that failed.
        for (const QString& n : names)
            QVERIFY2(m_engine->rootContext()->contextProperty(n).value<QObject*>(), qPrintable(n));
        // QML reaches the received orders through their proxy. An invalid variant is what the
        // context returns for a name it doesn't hold.
        QVERIFY(!m_engine->rootContext()->contextProperty("receivedOrdersModel").isValid());
        for (QAbstractItemModel* m : m_models)
            QCOMPARE(m->rowCount(), 0);
        // srtOrder_b defaults to oldest first.
        QVERIFY(!m_lists->descending());
        QCOMPARE(m_lists->toPost(), 0);
    }

    void listsFromFolders()
    {
        writeOrder(ordersPath("in/A1"), order("A1"));
        writeOrder(ordersPath("R1"), order("R1"));
        writeOrder(ordersPath("R2.vlo"), order("R2"));
        // Neither this dot file nor the subfolder made next may become a row. The folders in/,
        // post/ and the others also lie inside the one that getInProgress() reads.
        writeOrder(ordersPath(".hidden"), order("H"));
        QDir().mkpath(ordersPath("folder"));
        writeOrder(ordersPath("post/P1"), order("P1"));
        writeOrder(ordersPath("xfer/X1"), order("X1"));
        writeOrder(ordersPath("posted/S1"), order("S1"));
        // The file name and the orderID inside differ on purpose. The backup row is expected to be
        // called "R1-b", so the ID comes from the file name.
        writeOrder(ordersPath("b/R1-b"), order("R1"));
        // Unreadable content is logged and left out, and the valid orders beside it are still
        // listed.
        QVERIFY(TestSupport::writeFile(ordersPath("junk"), "not an order"));

        MessageCapture capture;
        m_lists->getReceived();
        m_lists->getInProgress();
        m_lists->getToPost();
        m_lists->getPosted();
        m_lists->getBackup();
        QVERIFY(capture.contains("!Invalid file, getSavedItems() loadDoc.isNull"));

        // This test is about which orders belong to a list. The files share one age, so the names
        // are sorted to keep the order of ties out of the comparison.
        auto ids = [](QAbstractItemModel* m) {
            QStringList l = column(m, "orderID");
            l.sort();
            return l;
        };
        QCOMPARE(ids(m_lists->receivedProxy()), QStringList{"A1"});
        // "R2.vlo" is no order ID: a row named "R2" could never be opened.
        QCOMPARE(ids(m_lists->inProgressProxy()), QStringList{"R1"});
        // Two folders feed this one list, post/ and xfer/.
        QCOMPARE(ids(m_lists->toPostProxy()), (QStringList{"P1", "X1"}));
        QCOMPARE(ids(m_lists->postedProxy()), QStringList{"S1"});
        QCOMPARE(ids(m_lists->backupProxy()), QStringList{"R1-b"});

        auto* queued = m_lists->toPostModel();
        QCOMPARE(queued->count(), 2);
        // post/ is read first, then xfer/.
        QCOMPARE(queued->at(0)->orderID(), QStringLiteral("P1"));
        // The state follows from the folder: in/ gives 1, the orders folder itself 2, post/ 3,
        // posted/ 4, xfer/ 5 and b/ 7. In this shared list it tells a P1 from an X1.
        QCOMPARE(queued->at(0)->orderState(), 3);
        QCOMPARE(queued->at(1)->orderState(), 5);
        QCOMPARE(m_lists->receivedModel()->at(0)->orderState(), 1);
        QCOMPARE(m_lists->inProgressModel()->at(0)->orderState(), 2);
        QCOMPARE(m_lists->postedModel()->at(0)->orderState(), 4);
        QCOMPARE(m_lists->backupModel()->at(0)->orderState(), 7);
    }

    void rowFields()
    {
        QJsonObject o{{"orderID", "F1"},
                      {"manOrderID", "Smith kitchen"},
                      {"custAddr", "Mrs Smith\n2 Road\nZZ1 1ZZ"},
                      {"custPhone", "01234 567 890"},
                      {"custEmail", "smith@example.com"},
                      {"apmnt", "2024-03-12T14:30:00.000"},
                      {"apType", "Fitting"},
                      {"confirm", true},
                      {"xfrom", "js"},
                      {"xto", "kb"},
                      {"supplierRcpt", "R-77"},
                      {"props", QJsonObject{{"pif", true}}}};
        writeOrder(ordersPath("F1"), o);
        // F2 lacks nearly every field and is two days older than F1, so it covers the defaults and
        // the fallback to the file's time.
        writeOrder(ordersPath("F2"), QJsonObject{{"orderID", "F2"}, {"apType", "survey"}}, 3);
        m_lists->getInProgress();
        auto* model = m_lists->inProgressModel();
        QCOMPARE(model->count(), 2);
        const SavedItem* a = model->at(1); // name descending: F2 first
        QCOMPARE(a->orderID(), QStringLiteral("F1"));
        QCOMPARE(a->manOrderID(), QStringLiteral("Smith kitchen"));
        // Each line break of the address becomes a comma without a blank, which puts the block on
        // one line.
        QCOMPARE(a->custAddr(), QStringLiteral("Mrs Smith,2 Road,ZZ1 1ZZ"));
        // Blanks are taken out of the number, which is why search() can find a phone typed without
        // them.
        QCOMPARE(a->custPhone(), QStringLiteral("01234567890"));
        QCOMPARE(a->custEmail(), QStringLiteral("smith@example.com"));
        QVERIFY(a->fitting());
        QVERIFY(a->confirmed());
        // This flag is read from the nested "props" object and not from the top level of the
        // order.
        QVERIFY(a->pif());
        QCOMPARE(a->xfrom(), QStringLiteral("js"));
        QCOMPARE(a->xto(), QStringLiteral("kb"));
        QCOMPARE(a->supplierRcpt(), QStringLiteral("R-77"));
        QCOMPARE(a->sortDate(), QDateTime(QDate(2024, 3, 12), QTime(14, 30)));
        QCOMPARE(a->sortDate_s(), QStringLiteral("Tue 12 Mar"));
        QCOMPARE(a->appTime(), QStringLiteral("2:30 pm"));

        // Without an appointment the file's time sorts and heads the row.
        const SavedItem* b = model->at(0);
        QVERIFY(!b->fitting());
        QVERIFY(!b->confirmed());
        QVERIFY(!b->pif());
        // The file's time stands in for the date alone. It is no appointment, so the time of day
        // stays empty.
        QCOMPARE(b->appTime(), QString());
        QCOMPARE(b->sortDate(), kNow.addDays(-3));
        QCOMPARE(b->sortDate_s(), QStringLiteral("Thu 7 Mar"));
        // Roles are read-only values: every property is constant.
        const QMetaObject& meta = SavedItem::staticMetaObject;
        // Starting at propertyOffset() skips what is inherited from QObject, whose objectName is
        // not constant. As constant properties announce no change, a changed order needs a new row
        // object, which refillFreesRows() checks.
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
            QVERIFY2(meta.property(i).isConstant(), meta.property(i).name());
    }

    // The direction turns the days round but not the times within a day: on 5 March, 9:00 stands
    // before 14:00 both ways. D0 is on 4 March, and N falls on 8 March, two days before the clock.
    void sortWithinDay_data()
    {
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("oldest first") << true << QStringList{"D0", "M9", "M14", "N"};
        QTest::newRow("newest first") << false << QStringList{"N", "M9", "M14", "D0"};
    }
    void sortWithinDay()
    {
        QFETCH(bool, ascending);
        QFETCH(QStringList, expected);
        // Neither the order of writing nor the names give the expected result, since M14 comes
        // before M9 in both. It has to come from the times.
        writeOrder(ordersPath("M14"), order("M14", "2024-03-05T14:00:00"));
        writeOrder(ordersPath("M9"), order("M9", "2024-03-05T09:00:00"));
        writeOrder(ordersPath("D0"), order("D0", "2024-03-04T18:00:00"));
        // No appointment: its file time (two days ago) places it.
        writeOrder(ordersPath("N"), order("N"), 2);
        m_lists->sortLists(ascending);
        m_lists->getInProgress();
        QCOMPARE(column(m_lists->inProgressProxy(), "orderID"), expected);
        // A change of direction re-sorts the list in place.
        m_lists->sortLists(!ascending);
        QStringList other = expected;
        // The first and last rows are alone on their days, so swapping the two ends gives the
        // opposite direction while M9 and M14 keep their places.
        std::swap(other[0], other[3]);
        QCOMPARE(column(m_lists->inProgressProxy(), "orderID"), other);
    }

    void search_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("phone typed without blanks") << "07700900123" << QStringList{"S2"};
        QTest::newRow("customer block any case") << "mrs jONES" << QStringList{"S2"};
        QTest::newRow("e-mail") << "jones@" << QStringList{"S2"};
        // A pattern is a regular expression, so the anchors pick exactly this ID. Case is ignored,
        // as "loft" finding "Loft" shows.
        QTest::newRow("order ID") << "^S1$" << QStringList{"S1"};
        QTest::newRow("manual reference") << "loft" << QStringList{"S1"};
        QTest::newRow("empty removes the search") << "" << QStringList{"S1", "S2"};
        QTest::newRow("no match") << "nobody" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, pattern);
        QFETCH(QStringList, expected);
        // S1 has no phone, e-mail or address: a missing field just doesn't match. Being a day
        // older than S2, it comes first in the default order.
        writeOrder(ordersPath("S1"), QJsonObject{{"orderID", "S1"}, {"manOrderID", "Loft"}}, 2);
        writeOrder(ordersPath("S2"),
                   QJsonObject{{"orderID", "S2"},
                               {"custAddr", "Mrs Jones\nHigh St"},
                               {"custPhone", "07700 900 123"},
                               {"custEmail", "jones@example.com"}},
                   1);
        m_lists->getInProgress();
        m_lists->search(pattern);
        QCOMPARE(column(m_lists->inProgressProxy(), "orderID"), expected);
    }

    // A pattern that doesn't compile hides every row instead of showing them all, and an empty
    // search brings them back. With one order in each list, the row counts 0 and 1 tell the two
    // cases apart on all five proxies.
    void invalidPatternEmptiesEveryList()
    {
        writeOrder(ordersPath("in/A"), order("A"));
        writeOrder(ordersPath("R"), order("R"));
        writeOrder(ordersPath("post/P"), order("P"));
        writeOrder(ordersPath("posted/S"), order("S"));
        writeOrder(ordersPath("b/B"), order("B"));
        m_lists->getReceived();
        m_lists->getInProgress();
        m_lists->getToPost();
        m_lists->getPosted();
        m_lists->getBackup();
        m_lists->search("(");
        for (QAbstractItemModel* p : proxies())
            QCOMPARE(p->rowCount(), 0);
        m_lists->search(QString());
        for (QAbstractItemModel* p : proxies())
            QCOMPARE(p->rowCount(), 1);
    }

    // Type 0 lets everything through, 1 keeps the rows with a supplier receipt, and 2 those passed
    // to another user. "green" alone matches T2 and U2; together with type 2 just T2 is left, so a
    // row has to pass both conditions.
    void sentFilter_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all") << 0 << "" << QStringList{"T1", "T2", "U1", "U2"};
        QTest::newRow("supplier") << 1 << "" << QStringList{"U1", "U2"};
        QTest::newRow("other user") << 2 << "" << QStringList{"T1", "T2"};
        QTest::newRow("other user and search") << 2 << "green" << QStringList{"T2"};
    }
    void sentFilter()
    {
        QFETCH(int, type);
        QFETCH(QString, pattern);
        QFETCH(QStringList, expected);
        // These orders hold no orderID, so the expected names come from the files. Ages of 4, 3, 2
        // and 1 days give the order T1, T2, U1, U2.
        writeOrder(ordersPath("posted/T1"), QJsonObject{{"xto", "kb"}, {"custAddr", "Red"}}, 4);
        writeOrder(ordersPath("posted/T2"), QJsonObject{{"xto", "kb"}, {"custAddr", "Green"}}, 3);
        writeOrder(ordersPath("posted/U1"),
                   QJsonObject{{"supplierRcpt", "1"}, {"custAddr", "Blue"}}, 2);
        writeOrder(ordersPath("posted/U2"),
                   QJsonObject{{"supplierRcpt", "2"}, {"custAddr", "Green"}}, 1);
        m_lists->getPosted();
        m_lists->search(pattern);
        // Set after the search, so it has to add to the search text and not replace it.
        m_lists->postedFilter(type);
        QCOMPARE(column(m_lists->postedProxy(), "orderID"), expected);
    }

    void users_data()
    {
        QTest::addColumn<QStringList>("staff");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no staff") << QStringList{} << QStringList{};
        // The second field of an entry is the name shown. With staff present the list opens with
        // an empty choice, while without staff it stays empty altogether.
        QTest::newRow("two staff") << QStringList{"ab:Ann Bell:1234:1", "cd:Carl Dunn:5678:2"}
                                   << QStringList{"", "Ann Bell", "Carl Dunn"};
    }
    void users()
    {
        QFETCH(QStringList, staff);
        QFETCH(QStringList, expected);
        for (int i = 0; i < staff.size(); ++i)
            Utils::iniSettings->setValue(QStringLiteral("staff/%1").arg(i), staff.at(i));
        m_lists->setUserList();
        QCOMPARE(m_lists->usersCBModel()->comboList(), expected);
        // An equal list is not announced again.
        QSignalSpy spy(m_lists->usersCBModel(), &ComboBoxModel::comboListChanged);
        m_lists->setUserList();
        QCOMPARE(spy.count(), 0);
    }

    // The limit itself is still kept: at 60 days a file aged 60 stays and one aged 61 goes. Values
    // below 3 count as 3. Posted orders default to 60 days and backups to 40, and a value that is
    // no number falls back to the default.
    void retention_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QVariant>("days");
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("kept");
        const QVariant none;
        QTest::newRow("60: 61 days goes") << "posted/" << QVariant(60) << 61 << false;
        QTest::newRow("60: 60 days stays") << "posted/" << QVariant(60) << 60 << true;
        QTest::newRow("1 counts as 3: 3 days stays") << "posted/" << QVariant(1) << 3 << true;
        QTest::newRow("1 counts as 3: 4 days goes") << "posted/" << QVariant(1) << 4 << false;
        QTest::newRow("empty: default keeps 10 days") << "posted/" << QVariant("") << 10 << true;
        QTest::newRow("letters: default keeps 10 days")
            << "posted/" << QVariant("abc") << 10 << true;
        QTest::newRow("absent: default 60") << "posted/" << none << 61 << false;
        QTest::newRow("backup absent: 41 days goes") << "b/" << none << 41 << false;
        QTest::newRow("backup absent: 40 days stays") << "b/" << none << 40 << true;
        QTest::newRow("backup 5: 6 days goes") << "b/" << QVariant(5) << 6 << false;
    }
    void retention()
    {
        QFETCH(QString, folder);
        QFETCH(QVariant, days);
        QFETCH(int, age);
        QFETCH(bool, kept);
        // The two limits live in different stores: backups in the settings, posted orders in the
        // ini settings.
        appSettings* store = folder == "b/" ? Utils::settings : Utils::iniSettings;
        const QString key = folder == "b/" ? QStringLiteral("d2rb_i") : QStringLiteral("d2r_i");
        // An invalid variant stands for an absent key, which init() has already removed.
        if (days.isValid())
            store->setValue(key, days);
        const QString path = ordersPath(folder + "OLD");
        writeOrder(path, order("OLD"), age);
        MessageCapture capture;
        // Reading the list is what applies the limit: an outdated order is deleted from the disk,
        // not merely left out of the model.
        if (folder == "b/")
            m_lists->getBackup();
        else
            m_lists->getPosted();
        QCOMPARE(QFileInfo::exists(path), kept);
        QCOMPARE(capture.contains("delete "), !kept);
        auto* model = folder == "b/" ? m_lists->backupModel() : m_lists->postedModel();
        QCOMPARE(model->count(), kept ? 1 : 0);
    }

    // Above an hour, full and half hours are written as a decimal number, so 150 minutes give 2.5
    // hrs. Other lengths are split, so 75 becomes 1 hour and 15 mins. Below an hour just the
    // minutes are shown.
    void infoDuration_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("duration");
        QTest::newRow("90") << 90 << " [1.5 hrs]<br>";
        QTest::newRow("75") << 75 << " [1 hour15 mins]<br>";
        QTest::newRow("120") << 120 << " [2 hrs]<br>";
        QTest::newRow("150") << 150 << " [2.5 hrs]<br>";
        QTest::newRow("45") << 45 << " [45 mins]<br>";
        QTest::newRow("0") << 0 << "";
    }
    void infoDuration()
    {
        QFETCH(int, minutes);
        QFETCH(QString, duration);
        QJsonObject o{{"orderID", "I1"}, {"apmnt", "2024-03-12T09:05:00"}, {"apType", "Survey"}};
        // The row with 0 leaves the key out, so it covers an appointment of unknown length, which
        // gets neither brackets nor a line break.
        if (minutes)
            o.insert("apmins", minutes);
        writeOrder(ordersPath("I1"), o);
        // infoText() opens the file by ID and state, so no list has to be read first. The customer
        // heading is expected even though the order has no customer data.
        QCOMPARE(m_lists->infoText("I1", 2),
                 QStringLiteral("<h6>I1</h6><font color=\"#404142\" size=\"3\">"
                                "<h5><u>Survey Appointment</u></h5>Tue 12 Mar 9:05%1"
                                "<h5><u>Customer</u></h5></font>")
                     .arg(duration));
    }

    void infoText_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("state");
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("expected");
        const QString font = "<font color=\"#404142\" size=\"3\">";
        // Markup is escaped first and line breaks become tags afterwards: "x\n<img" gives "x", a
        // real break and "&lt;img". The other way round, the inserted break would be escaped as
        // well.
        QTest::newRow("escaped customer and notes")
            << "E1" << 2
            << QJsonObject{{"custAddr", "<b>x\n<img src=x>"},
                           {"custPhone", "0 1"},
                           {"custEmail", "a&b@c"},
                           {"orderNotes", "one\ntwo"}}
            << "<h6>E1</h6>" + font
                + "<h5><u>Customer</u></h5>&lt;b&gt;x<br>&lt;img src=x&gt;<br>0 1<br>a&amp;b@c"
                  "<h5><u>Notes</u></h5>one<br>two</font>";
        // "zz" is first in uidList, so the first entry of users is shown, and that name is escaped
        // too.
        QTest::newRow("confirmed, from a user")
            << "E2" << 1 << QJsonObject{{"confirm", true}, {"xfrom", "zz"}}
            << "<h6>E2 <font color=\"blue\" >Confirmed Order</font></h6>" + font
                + "From: Zed &lt;Z&gt;<h5><u>Customer</u></h5></font>";
        QTest::newRow("passed on: transfer heading before confirmed, receiver's name")
            << "E6" << 5 << QJsonObject{{"confirm", true}, {"xfrom", "zz"}, {"xto", "yy"}}
            << "<h6> <font color=\"black\" > Order</font></h6>" + font
                + "<br>To: Yan<h5><u>Customer</u></h5></font>";
        // The ID "qq" is in no user list and is therefore shown as it stands. The receipt number
        // forms part of the heading.
        QTest::newRow("receipt") << "E3" << 4
                                 << QJsonObject{{"supplierRcpt", "R9"},
                                                {"manOrderID", "<i>"},
                                                {"xto", "qq"}}
                                 << "<h6>&lt;i&gt; <font color=\"teal\" >R9 Order</font></h6>"
                + font + "<br>To: qq<h5><u>Customer</u></h5></font>";
        QTest::newRow("transfer") << "E4" << 5 << QJsonObject{{"manOrderID", "M"}, {"xto", "yy"}}
                                  << "<h6>M <font color=\"black\" > Order</font></h6>" + font
                + "<br>To: Yan<h5><u>Customer</u></h5></font>";
        QTest::newRow("UUID drops the heading")
            << "in-0f8fad5b-d9cb-469f-a165-70867728950e" << 1 << QJsonObject{}
            << "<h5><u>Customer</u></h5></font>";
        QTest::newRow("apmins without appointment ignored")
            << "E5" << 0 << QJsonObject{{"apmins", 90}}
            << "<h6>E5</h6>" + font + "<h5><u>Customer</u></h5></font>";
    }
    void infoText()
    {
        QFETCH(QString, id);
        QFETCH(int, state);
        QFETCH(QJsonObject, json);
        QFETCH(QString, expected);
        // The two lists belong together by position: "zz" is "Zed <Z>" and "yy" is "Yan".
        Utils::settings->setValue("uidList", QStringList{"zz", "yy"});
        Utils::settings->setValue("users", QStringList{"Zed <Z>", "Yan"});
        // The folder comes from the same state that infoText() receives, so the file lies where it
        // will look.
        writeOrder(Utils::ordersFolder + Utils::orderState2Folder.at(state) + id, json);
        QCOMPARE(m_lists->infoText(id, state), expected);
    }

    void infoTextRefusals_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("log");
        QTest::newRow("state 9") << "Z1" << 9 << "Invalid orderState. ";
        QTest::newRow("state -1") << "Z1" << -1 << "Invalid orderState. ";
        QTest::newRow("missing file") << "NONE" << 2 << "Couldn't open order.";
        QTest::newRow("not JSON") << "JUNK" << 2 << "!Invalid file, infoText() loadDoc.isNull";
        // If the orders folder is called Orders, this path leads to the very Z1 written by the
        // test. The refusal then rests on the ID and not on a missing file.
        QTest::newRow("path in the ID") << "../Orders/Z1" << 2 << "Couldn't open order.";
    }
    void infoTextRefusals()
    {
        QFETCH(QString, id);
        QFETCH(int, state);
        QFETCH(QString, log);
        // Z1 exists for every row, so the two rows with a bad state fail for the state alone.
        writeOrder(ordersPath("Z1"), order("Z1"));
        QVERIFY(TestSupport::writeFile(ordersPath("JUNK"), "{{{"));
        MessageCapture capture;
        QCOMPARE(m_lists->infoText(id, state), QString());
        QVERIFY2(capture.contains(log), qPrintable(capture.messages().join('\n')));
    }

    // The order is looked up by ID across the folders, but a backup with the same ID is left
    // alone. The list has to be read first, as the test also checks that the row vanishes without
    // another read.
    void deleteOrder()
    {
        writeOrder(ordersPath("post/D1"), order("D1"));
        writeOrder(ordersPath("b/D1"), order("D1"));
        m_lists->getToPost();
        QCOMPARE(m_lists->toPostModel()->count(), 1);
        QVERIFY(m_lists->deleteOrder("D1"));
        QVERIFY(!QFileInfo::exists(ordersPath("post/D1")));
        QVERIFY(QFileInfo::exists(ordersPath("b/D1")));
        QCOMPARE(m_lists->toPostModel()->count(), 0);

        MessageCapture capture;
        // By now just the backup is left, and that doesn't count as found.
        QVERIFY(!m_lists->deleteOrder("D1"));
        QVERIFY(capture.contains("Failed to find order in any folder"));
        // A path that leads to the backup is refused like an unknown ID, and the file must
        // survive.
        QVERIFY(!m_lists->deleteOrder("../Orders/b/D1"));
        QVERIFY(QFileInfo::exists(ordersPath("b/D1")));
    }

    // A refresh after adds, removals and rewrites, one row at a time or filled anew, gives the
    // rows and order a new lists object gives, ties of the sort date included.
    void refreshMatchesNewLists_data()
    {
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<int>("changes");
        QTest::newRow("oldest first, a few changes") << true << 5;
        QTest::newRow("newest first, a few changes") << false << 5;
        // Sixty changes mean 20 removals, 20 rewrites and 20 new files against the first 120. Five
        // changes mean 2, 2 and 1.
        QTest::newRow("oldest first, filled anew") << true << 60;
        QTest::newRow("newest first, filled anew") << false << 60;
    }
    void refreshMatchesNewLists()
    {
        QFETCH(bool, ascending);
        QFETCH(int, changes);
        // Few distinct times, so that many rows tie; every fifth has no appointment and sorts
        // by its file's time, shared by several.
        auto place = [](int i, int variant) {
            QJsonObject o = order(QStringLiteral("T%1").arg(i));
            // For i = 7 and variant 0 the text is 5 March, 10:00. Since 7 leaves 1 when divided by
            // 3, day and hour move together, and just three different appointments occur.
            if (i % 5 != 0) {
                o.insert("apmnt",
                         QStringLiteral("2024-03-%1T%2:00:00")
                             .arg(4 + (i + variant) % 3, 2, 10, QLatin1Char('0'))
                             .arg(9 + (i * 7 + variant) % 3));
            }
            // Orders without an appointment would otherwise be rewritten with identical content.
            o.insert("custPhone", QStringLiteral("v%1").arg(variant));
            // The age depends on i alone, so a rewritten file has the same modification time as
            // before.
            writeOrder(ordersPath(QStringLiteral("T%1").arg(i)), o, 1 + i % 2);
        };
        for (int i = 0; i < 120; ++i)
            place(i, 0);
        m_lists->sortLists(ascending);
        m_lists->getInProgress();
        for (int c = 0; c < changes; ++c) {
            // 37 and 120 share no factor, so the indexes 0, 37, 74, 111, 28 and so on don't repeat
            // within a run. A repeat could try to remove a file that is already gone.
            const int i = (c * 37) % 120;
            switch (c % 3) {
            case 0:
                QVERIFY(QFile::remove(ordersPath(QStringLiteral("T%1").arg(i))));
                break;
            case 1:
                // Here c is 1, 4, 7 and so on, so the variant is 2, 5, 8. That moves each
                // appointment to another of the three times.
                place(i, 1 + c);
                break;
            default:
                // Numbers from 202 upwards can't collide with the first 120 files.
                place(200 + c, c);
                break;
            }
        }
        m_lists->getInProgress();

        // Declared before the lists object, so it is destroyed after it, the same order that
        // cleanup() keeps.
        QQmlEngine engine;
        SavedOrders fresh;
        fresh.createModels(engine, qobject_cast<QGuiApplication*>(qApp));
        fresh.sortLists(ascending);
        fresh.getInProgress();
        for (const char* role : {"orderID", "sortDate_s", "appTime", "custAddr"})
            QCOMPARE(column(m_lists->inProgressProxy(), role),
                     column(fresh.inProgressProxy(), role));
        // The source order is compared as well, because a stable sort leaves tied rows in the
        // order of the source.
        QCOMPARE(column(m_lists->inProgressModel(), "orderID"),
                 column(fresh.inProgressModel(), "orderID"));
        // m_models holds the models of the fixture, so those of this second object are freed here.
        for (const QAbstractItemModel* m :
             {fresh.receivedModel(), fresh.inProgressModel(), fresh.toPostModel(),
              fresh.postedModel(), fresh.backupModel()})
            delete m;
    }

    // Nothing changed on disk: the models and their sorted views are left as they are.
    void unchangedRefreshLeavesModels()
    {
        writeOrder(ordersPath("in/A1"), order("A1"));
        writeOrder(ordersPath("R1"), order("R1", "2024-03-05T09:00:00"));
        writeOrder(ordersPath("post/P1"), order("P1"));
        writeOrder(ordersPath("xfer/X1"), order("X1"));
        writeOrder(ordersPath("posted/S1"), order("S1"));
        writeOrder(ordersPath("b/B1"), order("B1"));
        auto refresh = [this] {
            m_lists->getReceived();
            m_lists->getInProgress();
            m_lists->getToPost();
            m_lists->getPosted();
            m_lists->getBackup();
        };
        // The first fill happens before the spies exist, so its insertions aren't counted.
        refresh();
        // A signal spy can record the arguments of layoutChanged when their types are known to the
        // meta-type system.
        qRegisterMetaType<QList<QPersistentModelIndex>>();
        qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        QList<QAbstractItemModel*> all = proxies();
        for (QAbstractItemModel* m : m_models)
            all.append(m);
        for (QAbstractItemModel* m : all) {
            // The order of these five is used below: a spy's index modulo 5 tells its signal, 0
            // for a reset and 1 for an insertion.
            spies.push_back(std::make_unique<QSignalSpy>(m, &QAbstractItemModel::modelReset));
            spies.push_back(std::make_unique<QSignalSpy>(m, &QAbstractItemModel::rowsInserted));
            spies.push_back(std::make_unique<QSignalSpy>(m, &QAbstractItemModel::rowsRemoved));
            spies.push_back(std::make_unique<QSignalSpy>(m, &QAbstractItemModel::layoutChanged));
            spies.push_back(std::make_unique<QSignalSpy>(m, &QAbstractItemModel::dataChanged));
        }
        refresh();
        for (const auto& spy : spies)
            QCOMPARE(spy->count(), 0);
        // One file more: one row inserted, nothing reset.
        writeOrder(ordersPath("R2"), order("R2"));
        refresh();
        int inserted = 0;
        int resets = 0;
        // The ten models have 50 spies. The new order should be seen by spy 6, on the in-progress
        // proxy, and spy 31, on its source model.
        for (size_t i = 0; i < spies.size(); ++i) {
            if (i % 5 == 0)
                resets += spies[i]->count();
            if (i % 5 == 1)
                inserted += spies[i]->count();
        }
        QCOMPARE(resets, 0);
        // Into the in-progress model and its sorted view.
        QCOMPARE(inserted, 2);
        QCOMPARE(m_lists->inProgressModel()->count(), 2);
    }

    void refillFreesRows()
    {
        writeOrder(ordersPath("R1"), order("R1"));
        m_lists->getInProgress();
        // The guarded pointer turns null when the row is destroyed, which is how the test sees
        // that it was freed.
        QPointer<SavedItem> first = m_lists->inProgressModel()->at(0);
        QVERIFY(first);
        // An unchanged file keeps its row; a changed one gets a new row, and the old is freed.
        m_lists->getInProgress();
        // Rows released with deleteLater() go when this event is delivered, and no event loop runs
        // in between. Delivering it here shows that the unchanged row wasn't scheduled for
        // deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(m_lists->inProgressModel()->at(0), first.data());
        // The content is the same and just the file's time moves back by a day, which is enough to
        // count as a change.
        writeOrder(ordersPath("R1"), order("R1"), 2);
        m_lists->getInProgress();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        QCOMPARE(m_lists->inProgressModel()->count(), 1);
    }
};

// With Qt Gui in the build this creates a GUI application, without which the cast of qApp in
// init() would give null.
QTEST_MAIN(tst_SavedLists)
#include "tst_saved_lists.moc"
