// The HTML order document: golden files of both forms, the entries that decide its lines,
// escaping of hostile orders and the one-off address lines.
#include "foundation/appsettings.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/optiongroup.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"
#include "output/documents.h"
#include "tests/pricing/pricingtest.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QtTest>

#include <memory>

namespace {

// Checks the HTML text that Documents builds from a stored order, in a full form and in a supplier
// form that leaves parts out. Set-up writes account and delivery names to the settings and copies
// these fixture orders; after that a test loads an order into the one VeskOrder held by m_app,
// changes it where its row says so, renders it and compares the text. As that order is shared, it
// is cleared after every row, and a text must be rendered before the next load. The dropAddress
// rows need no fixture and work on a bare property map.
const QStringList kFixtures{"240305-DOC-1", "240305-DOC-2", "240305-DOC-3", "240305-HOS-1",
                            "240305-HOS-2"};
// The plain name is the hostile one with every markup character replaced by x, so both have the
// same length and words. hostile() uses such pairs to compare the number of tags in two documents.
const QString kHostileName = QStringLiteral("<b>Evil</b> & \"Co\"");
const QString kPlainName = QStringLiteral("xbxEvilx/bx x xCox");

}

// Qt Test runs the private slots in the order declared here. A slot whose name ends in _data fills
// a table, and its twin then runs once for each row of it. initTestCase and cleanup are names that
// Qt Test itself looks for, so renaming them would turn them into ordinary tests.
class TestDocuments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void golden_data();
    void golden();
    void documentHtml_data();
    void documentHtml();
    void entries_data();
    void entries();
    void itemRules_data();
    void itemRules();
    void hostile_data();
    void hostile();
    void dropAddress_data();
    void dropAddress();

private:
    // Returns a reference to the order in m_app, not a copy: a second call works on the same
    // object as the first.
    VeskOrder& load(const QString& id);

    // Empty until initTestCase runs. As a member of the test object it is destroyed before the
    // QGuiApplication in main, which was constructed earlier.
    std::unique_ptr<PricingTest::App> m_app;
};

void TestDocuments::initTestCase()
{
    m_app = std::make_unique<PricingTest::App>();
    // Under the comma locale the system's month names differ, so the sent date is a real check.
    if (qEnvironmentVariableIntValue("VLO_COMMA_LOCALE") == 1)
        QCOMPARE(QLocale::system().monthName(3, QLocale::ShortFormat), QStringLiteral("März"));

    appSettings* ini = Utils::iniSettings;
    // The key holds the account ID and the value its name, while an order names its account by
    // name, so the document has to search the values to print the ID.
    ini->setValue(QStringLiteral("busNames/C222222"), QStringLiteral("Beta Ltd"));
    ini->setValue(QStringLiteral("busNames/C111111"), QStringLiteral("Alpha Ltd"));
    ini->setValue(QStringLiteral("busNames/C333333"), kHostileName);
    ini->setValue(QStringLiteral("busNames/C444444"), kPlainName);
    ini->setValue(QStringLiteral("C111111/Main Yard"), QStringLiteral("L001"));
    ini->setValue(QStringLiteral("C111111/Depot"), QStringLiteral("L002"));
    // In the groups ending in _m the value is the delivery name as an order stores it and the key
    // is the name to print: an order with "Head office" prints "Main Yard".
    ini->setValue(QStringLiteral("C111111_m/Main Yard"), QStringLiteral("Head office"));
    ini->setValue(QStringLiteral("C333333_m/Yard \"<u>\" & co"), QStringLiteral("Yard <i>"));
    // Twin of the line above with x for each markup character, read for the order that uses the
    // plain account name.
    ini->setValue(QStringLiteral("C444444_m/Yard xxuxx x co"), QStringLiteral("Yard xix"));
    ini->sync();
    for (const QString& id : kFixtures)
        PricingTest::copyOrder(id);
}

void TestDocuments::cleanup()
{
    // Qt Test calls this after each data row, also when the row has failed, so a half-changed
    // order does not reach the next one.
    m_app->order().clear();
}

VeskOrder& TestDocuments::load(const QString& id)
{
    VeskOrder& order = m_app->order();
    // QVERIFY cannot be used here, since on failure it returns without a value from a function
    // that must return a reference. qFatal ends the whole run instead.
    if (!order.loadOrder(id, VeskOrder::InProgress, false))
        qFatal("fixture order %s does not load", qPrintable(id));
    return order;
}

void TestDocuments::golden_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("full");
    // 240305-HOS-2 has no golden file here, as it serves as the harmless twin in hostile(). Four
    // orders in two forms make eight rows.
    for (const char* id : {"240305-DOC-1", "240305-DOC-2", "240305-DOC-3", "240305-HOS-1"}) {
        QTest::addRow("%s full", id) << QString::fromLatin1(id) << true;
        QTest::addRow("%s supplier", id) << QString::fromLatin1(id) << false;
    }
}

void TestDocuments::golden()
{
    QFETCH(QString, id);
    QFETCH(bool, full);
    // For example, 240305-DOC-1 with full false is compared with
    // documents/240305-DOC-1_supplier.html.
    const QString name =
        id + (full ? QStringLiteral("_full.html") : QStringLiteral("_supplier.html"));
    const QByteArray expected = TestSupport::readFile(TestSupport::fixture("documents/" + name));
    // Without this check an empty golden text would match an empty document and the row would
    // pass.
    QVERIFY(!expected.isEmpty());
    const QByteArray actual = Documents(&load(id)).orderDetails(full).toUtf8();
    // The comparison is byte for byte. On a difference the whole text is written out under the
    // golden file's own name, so that the two files can be compared directly; a test message would
    // be too long to read.
    if (actual != expected) {
        const QString written = QStringLiteral(VLO_ACTUAL_DIR "/") + name;
        TestSupport::writeFile(written, actual);
        QFAIL(
            qPrintable(QStringLiteral("differs from the golden file; actual text in ") + written));
    }
}

void TestDocuments::documentHtml_data()
{
    QTest::addColumn<QString>("id");
    for (const QString& id : kFixtures)
        QTest::newRow(qPrintable(id)) << id;
}

void TestDocuments::documentHtml()
{
    QFETCH(QString, id);
    VeskOrder& order = load(id);
    // Starts from a known unchanged state, so that the last check shows that rendering alone does
    // not mark the order as changed.
    order.set_changed(false);
    QCOMPARE(order.documentHTML(2), Documents(&order).orderDetails(true));
    // Types 0 and 2 must both give the full form.
    QCOMPARE(order.documentHTML(0), order.documentHTML(2));
    QCOMPARE(order.changed(), false);
}

void TestDocuments::entries_data()
{
    // Values in fields are set as Qt properties of the order, while those in props go into its
    // property map. Every text in present must occur in the document and no text in absent may;
    // both are matched with regard to case.
    QTest::addColumn<QString>("id");
    QTest::addColumn<QVariantMap>("fields");
    QTest::addColumn<QVariantMap>("props");
    QTest::addColumn<bool>("full");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    const QVariantMap none;
    // The month must be the English "Mar" under any system locale, which is what the run under the
    // comma locale puts to the test.
    QTest::newRow("sent date")
        << "240305-DOC-1" << none << none << true
        << QStringList{"<br><i><b>Sent to Supplier: 05 Mar 2024 02:30 pm</i></b><br><br>"}
        << QStringList{};
    // Midnight on the twelve-hour clock: 00:05 has to print as 12:05 am, not as 00:05 or 0:05. The
    // UTC hour is expected as it stands.
    QTest::newRow("sent after midnight")
        << "240305-DOC-1"
        << QVariantMap{{"sentDate", QDateTime(QDate(2024, 12, 1), QTime(0, 5), Qt::UTC)}} << none
        << false << QStringList{"Sent to Supplier: 01 Dec 2024 12:05 am</i>"} << QStringList{};
    QTest::newRow("not sent") << "240305-DOC-2" << none << none << true << QStringList{}
                              << QStringList{"Sent to Supplier"};
    // An empty reference still gets its label, whereas the next row expects no such line at all
    // when the reference only repeats the ID.
    QTest::newRow("empty ref") << "240305-DOC-2" << none << none << false
                               << QStringList{"<br>Order Ref: <br>Order ID: 240305-DOC-2<br>"}
                               << QStringList{};
    QTest::newRow("ref equal to the ID")
        << "240305-DOC-3" << none << none << true << QStringList{} << QStringList{"Order Ref"};
    // The absent text "Deliver" covers both "Deliver To:" and "Deliver to:", so neither the
    // account's address nor the one-off address may show on an order to be collected.
    QTest::newRow("COLLECT with the one-off address")
        << "240305-DOC-1" << none << QVariantMap{{"list1sel_s", "COLLECT"}} << true
        << QStringList{"Alpha Ltd<br>COLLECT<br>Option: STILES ONLY"}
        << QStringList{"Deliver", "Not shown"};
    QTest::newRow("Collect from branch")
        << "240305-DOC-1" << none << none << false
        << QStringList{"Alpha Ltd<br>Collect from branch<br>"} << QStringList{"Deliver"};
    // Two lookups in the settings: "Alpha Ltd" leads to C111111, and within C111111_m the stored
    // "Head office" leads to "Main Yard".
    QTest::newRow("account and its delivery name")
        << "240305-DOC-3" << none << none << false
        << QStringList{"Quillane Account: C111111 : Alpha Ltd<br>Deliver To: Main Yard<br>"}
        << QStringList{"Head office"};
    // C111111_m has no entry with the value "Depot", so the stored name is printed unchanged.
    QTest::newRow("unmapped delivery name")
        << "240305-DOC-3" << none << QVariantMap{{"delAddr", "Depot"}} << false
        << QStringList{"<br>Deliver To: Depot<br>"} << QStringList{};
    // The account name is matched with regard to case. Without a match the ID stays empty, and
    // with no ID the delivery name is not translated either, which leaves "Head office" in the
    // text.
    QTest::newRow("account name in another case")
        << "240305-DOC-3" << none << QVariantMap{{"AccountName", "alpha ltd"}} << false
        << QStringList{"Quillane Account:  : alpha ltd<br>Deliver To: Head office"}
        << QStringList{"C111111"};
    QTest::newRow("no delivery name") << "240305-DOC-3" << none << QVariantMap{{"delAddr", ""}}
                                      << true << QStringList{} << QStringList{"Deliver"};
    // The lines of dropAddress() joined by <br>: the opening paragraph with the name, the
    // postcode, and the closing tag on a line of its own because there is no phone number. The two
    // blanks after "<p" are part of the expected text.
    QTest::newRow("one-off address")
        << "240305-DOC-2" << none << none << false
        << QStringList{"<br><b>Deliver to:</b><br><p  style='margin-left: 40px'>Site "
                       "office<br>AB1 2CD<br></p><br>"}
        << QStringList{"Deliver To"};
    QTest::newRow("stiles only as text")
        << "240305-DOC-3" << none << QVariantMap{{"stilesOnly", "true"}} << false
        << QStringList{"Main Yard<br>Option: STILES ONLY<br><br><hr>"} << QStringList{};
    QTest::newRow("supplier form without the customer")
        << "240305-DOC-1" << none << none << false
        << QStringList{"<br><br><b>Supplier Notes:</b><br>"}
        << QStringList{"<b>Customer:</b>", "Ann Smith", "Customer Order Notes", "Ring twice"};
    // The first number is the item's position and the second the sum of all multiples, 3 + 1 + 1 =
    // 5 for this order.
    QTest::newRow("full form with the excluded item")
        << "240305-DOC-2" << none << none << true
        << QStringList{"</p><hr><br><b>EXCLUDED FROM ORDER</b><br>2 of 5<br><b>Room: Lounge</b>"}
        << QStringList{};
    // The supplier form numbers the remaining items afresh. Without the excluded item the sum
    // falls to 3 + 1 = 4, and the kitchen item moves up to second place.
    QTest::newRow("supplier form without the excluded item")
        << "240305-DOC-2" << none << none << false << QStringList{"2 of 4<br><b>Room: Kitchen"}
        << QStringList{"EXCLUDED", "47mm", "of 5"};
    // The key must begin with "Extra Handles:" in this exact case, with or without a blank after
    // it, and the count must be above zero. So Red with -1 and the lower-case Blue give no line,
    // while Green counts although its 4 is text.
    QTest::newRow("extra handles")
        << "240305-DOC-1" << none
        << QVariantMap{{"Extra Handles: Red", -1},
                       {"extra handles: Blue", 3},
                       {"Extra Handles:Green", "4"}}
        << false
        << QStringList{"Dogs</p><br></b></b>Extra Handles: Brass</b> x 2<br></b></b>Extra "
                       "Handles:Green</b> x 4<br><hr>"}
        << QStringList{"Black", "Chrome", "Red", "Blue"};
    QTest::newRow("code - and name ending in -")
        << "240305-DOC-2" << none << none << true
        << QStringList{"Notes: Mind the radiator<br>Louvre"} << QStringList{"Build Out", "None"};
}

void TestDocuments::entries()
{
    QFETCH(QString, id);
    QFETCH(QVariantMap, fields);
    QFETCH(QVariantMap, props);
    QFETCH(bool, full);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    VeskOrder& order = load(id);
    // setProperty returns false for a name that is not a declared property, so a misspelt key in
    // the table fails here rather than being stored as a dynamic property.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        QVERIFY(order.setProperty(qPrintable(it.key()), it.value()));
    // Read after the fields are set, so that writing the map back below cannot bring back an
    // earlier value of one of them. The row's entries go over the order's own, and the rest of the
    // map stays as loaded.
    QVariantMap all = order.properties();
    for (auto it = props.cbegin(); it != props.cend(); ++it)
        all.insert(it.key(), it.value());
    order.set_properties(all);

    const QString text = Documents(&order).orderDetails(full);
    QVERIFY(text.startsWith(QStringLiteral("<!doctype html><html><body style=\"")));
    for (const QString& p : present)
        QVERIFY2(text.contains(p), qPrintable(p + QStringLiteral(" not in ") + text));
    for (const QString& a : absent)
        QVERIFY2(!text.contains(a), qPrintable(a + QStringLiteral(" in ") + text));
}

// Values no order file holds: multiples below 1, an auxiliary group.
void TestDocuments::itemRules_data()
{
    QTest::addColumn<int>("itemMultiple");
    QTest::addColumn<int>("groupMultiple");
    QTest::addColumn<QString>("groupName");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // A multiple below 1 counts as 1. The first item then adds 1 rather than 3 to the total, 1 + 1
    // + 1 = 3, and the line that names the multiple disappears.
    QTest::newRow("multiple 0") << 0 << 1 << "Handle Colour"
                                << QStringList{"1 of 3<br>", "2 of 3<br>", "3 of 3<br>"}
                                << QStringList{"Multiple:", "of 5"};
    QTest::newRow("multiple -1") << -1 << 1 << "Handle Colour" << QStringList{"1 of 3<br>"}
                                 << QStringList{"Multiple:"};
    // The total follows the multiple: 2 + 1 + 1 = 4.
    QTest::newRow("multiple 2") << 2 << 1 << "Handle Colour"
                                << QStringList{"1 of 4<br>", "Multiple:  <b>x2</b> of this item"}
                                << QStringList{};
    // The same lower limit holds for a group's own count, so 0 prints as x 1.
    QTest::newRow("group multiple 0")
        << 3 << 0 << "Handle Colour" << QStringList{"<br>Handle Colour: Black: x 1<br>"}
        << QStringList{};
    QTest::newRow("group multiple 4")
        << 3 << 4 << "Handle Colour" << QStringList{"<br>Handle Colour: Black: x 4<br>"}
        << QStringList{};
    // A trailing hyphen in the group name keeps the group out of the document, even in the full
    // form.
    QTest::newRow("auxiliary group")
        << 3 << 1 << "Handle Colour-" << QStringList{} << QStringList{"Black"};
}

void TestDocuments::itemRules()
{
    QFETCH(int, itemMultiple);
    QFETCH(int, groupMultiple);
    QFETCH(QString, groupName);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    VeskOrder& order = load(QStringLiteral("240305-DOC-2"));
    order.orderItemsModel()->at(0)->set_bl_multiple(itemMultiple);
    OptionGroup* group =
        order.orderItemsModel()->at(2)->getOptionGroup(QStringLiteral("Handle Colour"));
    // Stops before the pointer is used if the fixture has lost this group, and makes sure that the
    // group is one that carries a count.
    QVERIFY(group && group->isMulti());
    group->set_multiple(groupMultiple);
    // The renaming has to come after the lookup above, which finds the group by its old name.
    group->assign_optionGroup(groupName);

    const QString text = Documents(&order).orderDetails(true);
    for (const QString& p : present)
        QVERIFY2(text.contains(p), qPrintable(p + QStringLiteral(" not in ") + text));
    for (const QString& a : absent)
        QVERIFY2(!text.contains(a), qPrintable(a + QStringLiteral(" in ") + text));
}

void TestDocuments::hostile_data()
{
    // Each plain value is its hostile partner with x for every markup character, to keep the two
    // documents alike in everything but markup.
    QTest::addColumn<QVariantMap>("hostileProps");
    QTest::addColumn<QVariantMap>("plainProps");
    QTest::addColumn<QString>("escaped");

    // Needs no properties of its own, because the address comes from the fixture order.
    QTest::newRow("one-off address")
        << QVariantMap{} << QVariantMap{}
        << "&lt;img src=x onerror=&quot;document.title='owned'&quot;&gt;";
    QTest::newRow("collect text") << QVariantMap{{"list1sel_s", "Collect <b>x</b>"}}
                                  << QVariantMap{{"list1sel_s", "Collect xbxxx/bx"}}
                                  << "<br>Collect &lt;b&gt;x&lt;/b&gt;<br>";
    // Turning da_used off makes the document print the delivery name in place of the one-off
    // address. The expected name is a key from the settings, so text from there has to be escaped
    // as well.
    QTest::newRow("delivery name")
        << QVariantMap{{"da_used", false}} << QVariantMap{{"da_used", false}}
        << "<br>Deliver To: Yard &quot;&lt;u&gt;&quot; &amp; co<br>";
}

void TestDocuments::hostile()
{
    QFETCH(QVariantMap, hostileProps);
    QFETCH(QVariantMap, plainProps);
    QFETCH(QString, escaped);

    // Hands back the text by value, so the first document stays intact when the second call loads
    // another order into the same object.
    const auto document = [this](const QString& id, const QVariantMap& props, bool full) {
        VeskOrder& order = load(id);
        QVariantMap all = order.properties();
        for (auto it = props.cbegin(); it != props.cend(); ++it)
            all.insert(it.key(), it.value());
        order.set_properties(all);
        return Documents(&order).orderDetails(full);
    };
    for (const bool full : {true, false}) {
        const QString text = document(QStringLiteral("240305-HOS-1"), hostileProps, full);
        const QString plain = document(QStringLiteral("240305-HOS-2"), plainProps, full);
        // The document has <b> tags of its own, so these pieces include the first letter of the
        // hostile text. A bare <i> can be listed only as long as the fixture has no sent date,
        // since that line brings its own <i>.
        for (const char* raw :
             {"<script", "<img", "onerror=\"", "<b>m", "<b>x", "<b>Evil", "<i>", "<u>", "\"q\""})
            QVERIFY2(!text.contains(QLatin1String(raw)), raw);
        // Catches tags that the list above does not name: a single unescaped one would give the
        // hostile document more opening brackets than its plain twin.
        QCOMPARE(text.count(QLatin1Char('<')), plain.count(QLatin1Char('<')));
        // The row's own text is looked for in the full form; for the supplier form every row
        // checks the same escaped piece.
        QVERIFY(text.contains(full ? escaped : QStringLiteral("&lt;b&gt;m&lt;/b&gt;")));
    }
}

void TestDocuments::dropAddress_data()
{
    QTest::addColumn<QVariantMap>("props");
    QTest::addColumn<QStringList>("lines");

    const QString p = QStringLiteral("<p  style='margin-left: 40px'>");
    // The opening tag is joined to the name and the closing tag to the phone number. Both lines
    // remain when those fields are empty, whereas other empty fields give no line.
    QTest::newRow("empty") << QVariantMap{} << QStringList{p, "</p>"};
    QTest::newRow("name and postcode")
        << QVariantMap{{"da_name", "Site office"}, {"da_postcode", "AB1 2CD"}}
        << QStringList{p + "Site office", "AB1 2CD", "</p>"};
    // Number and street share one line. The lines follow the order of a postal address, not the
    // alphabetical order of the map's keys.
    QTest::newRow("every field") << QVariantMap{{"da_name", "N"},         {"da_streetnum", "12"},
                                                {"da_street", "High St"}, {"da_buildcomp", "B"},
                                                {"da_city", "C"},         {"da_postcode", "P"},
                                                {"da_state", "S"},        {"da_country", "UK"},
                                                {"da_phone", "01"}}
                                 << QStringList{p + "N", "12 High St", "B",  "C",
                                                "P",     "S",          "UK", "01</p>"};
    // No blank may trail the number when the street is missing.
    QTest::newRow("street number alone")
        << QVariantMap{{"da_streetnum", "12"}} << QStringList{p, "12", "</p>"};
    // A bar inside a field stands for a line break, so "a|b" becomes two lines.
    QTest::newRow("a bar splits a field")
        << QVariantMap{{"da_city", "a|b"}} << QStringList{p, "a", "b", "</p>"};
    QTest::newRow("markup in every field")
        << QVariantMap{{"da_name", "<b>"},      {"da_streetnum", "&"}, {"da_street", "\"s\""},
                       {"da_buildcomp", "<i>"}, {"da_city", "<c>"},    {"da_postcode", "<p>"},
                       {"da_state", "<s>"},     {"da_country", "<u>"}, {"da_phone", "<t>"}}
        << QStringList{p + "&lt;b&gt;", "&amp; &quot;s&quot;", "&lt;i&gt;", "&lt;c&gt;",
                       "&lt;p&gt;",     "&lt;s&gt;",           "&lt;u&gt;", "&lt;t&gt;</p>"};
}

void TestDocuments::dropAddress()
{
    QFETCH(QVariantMap, props);
    QFETCH(QStringList, lines);
    QCOMPARE(Documents::dropAddress(props), lines);
    // The member function must give the same lines from the order's own map as the static one does
    // from the map passed to it.
    m_app->order().set_properties(props);
    QCOMPARE(m_app->order().dropAddress(), lines);
}

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    TestDocuments test;
    // qExec returns the number of failed tests, which makes the exit code non-zero when something
    // fails. The application object has to exist before the tests run.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_documents.moc"
