/*
 * Checks the lookups of BusinessManager between account numbers, business names, delivery names
 * and location ids against one ini store filled in initTestCase. A single table drives them: op
 * selects the call, first and name are its arguments, and the outcome is compared as a QVariant
 * because some calls return a list and others a text. Rows flagged critical must also log an
 * error. The two calls used by QML go through the meta-object, the others are called directly.
 */
#include "admin/businessmanager.h"
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "tests/support/testsupport.h"

#include <QMetaObject>
#include <QRegularExpression>
#include <QTest>

class TestAccountLookups : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void lookups_data();
    void lookups();
};

void TestAccountLookups::initTestCase()
{
    TestSupport::initApplicationFolders();
    appSettings* ini = Utils::iniSettings;
    ini->clear();
    // Written out of order, so the expected Alpha, Beta, Cottons comes from the sorted keys and
    // not from the order of writing.
    ini->setValue("busNames/C222222", "Beta Ltd");
    ini->setValue("busNames/C111111", "Alpha Ltd");
    // Seven characters starting with C, the same length and first letter as an account number, yet
    // it is a business name.
    ini->setValue("busNames/C333333", "Cottons");
    // The group named after the account maps each original delivery name to its location id.
    ini->setValue("C111111/Main Yard", "L001");
    ini->setValue("C111111/Depot", "L002");
    // QSettings takes the slash as a group separator, so this is stored as key "4 Yard" in
    // subgroup "Unit 3". A lookup that looked only at direct child keys would miss it.
    ini->setValue("C111111/Unit 3/4 Yard", "L003");
    // The _m group maps an original name to its display name. Depot has no entry here and so is
    // shown under its own name.
    ini->setValue("C111111_m/Main Yard", "Head office");
    ini->setValue("C111111_m/Unit 3/4 Yard", "Unit three");
    // Holds display names in list order, which is neither sorted nor the order of the keys above.
    ini->setArray("buslist/C111111", QStringList{"Head office", "Depot", "Unit three"});
    ini->setArray("buslist/C333333", QStringList{"Site"});
    ini->sync();
}

void TestAccountLookups::lookups_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("result");
    // Value of name after the call, since locationID may fill it in. The other calls do not check
    // this column.
    QTest::addColumn<QString>("nameAfter");
    QTest::addColumn<bool>("critical");

    const QString failed = QString::fromLatin1(BusinessManager::accountCodeMissingText);
    // These wrap lists and texts alike, so that one column can hold both kinds of result.
    auto list = [](const QStringList& l) { return QVariant(l); };
    auto text = [](const char* t) { return QVariant(QString::fromUtf8(t)); };

    QTest::newRow("busNames by account number")
        << "busNames"
        << ""
        << "" << list({"Alpha Ltd", "Beta Ltd", "Cottons"}) << "" << false;

    QTest::newRow("account of a name") << "accountIDforName"
                                       << "Beta Ltd"
                                       << "" << text("C222222") << "" << false;
    QTest::newRow("account name case counts") << "accountIDforName"
                                              << "beta ltd"
                                              << "" << text("") << "" << false;
    QTest::newRow("no account for an empty name") << "accountIDforName"
                                                  << ""
                                                  << "" << text("") << "" << false;

    QTest::newRow("delivery names of a number")
        << "deliveryNames"
        << "C111111"
        << "" << list({"Head office", "Depot", "Unit three"}) << "" << false;
    QTest::newRow("delivery names of a business name")
        << "deliveryNames"
        << "Alpha Ltd"
        << "" << list({"Head office", "Depot", "Unit three"}) << "" << false;
    // Must be resolved through busNames to C333333, whose list is Site. Judging by length and
    // first letter would look for a list under "Cottons" and find none.
    QTest::newRow("seven-letter business name is a name") << "deliveryNames"
                                                          << "Cottons"
                                                          << "" << list({"Site"}) << "" << false;
    // An unresolved business gives a list with one empty string, not an empty list.
    QTest::newRow("C and seven characters, not a number") << "deliveryNames"
                                                          << "CX-0001"
                                                          << "" << list({""}) << "" << false;
    QTest::newRow("unknown business") << "deliveryNames"
                                      << "Nobody Ltd"
                                      << "" << list({""}) << "" << false;
    QTest::newRow("account without a list") << "deliveryNames"
                                            << "C444444"
                                            << "" << list({""}) << "" << false;

    QTest::newRow("location of a name") << "locationID"
                                        << "C111111"
                                        << "Depot" << text("L002") << "Depot" << false;
    QTest::newRow("location name case counts") << "locationID"
                                               << "C111111"
                                               << "depot" << text("") << "depot" << false;
    QTest::newRow("location of a name with a slash")
        << "locationID"
        << "C111111"
        << "Unit 3/4 Yard" << text("L003") << "Unit 3/4 Yard" << false;
    // Keys come sorted, so Depot precedes Main Yard although it was written later. Its id L002 is
    // returned and the empty name becomes "Depot".
    QTest::newRow("empty name takes the first key") << "locationID"
                                                    << "C111111"
                                                    << "" << text("L002") << "Depot" << false;
    // With neither a name nor a key to fall back on, the error text is returned in place of an id
    // and a critical message is logged.
    QTest::newRow("account without keys") << "locationID"
                                          << "C444444"
                                          << "" << QVariant(failed) << "" << true;
    QTest::newRow("empty section, empty name") << "locationID"
                                               << ""
                                               << "" << QVariant(failed) << "" << true;
    QTest::newRow("empty section, a name") << "locationID"
                                           << ""
                                           << "Depot" << text("") << "Depot" << false;
    // A given name that is not found is an ordinary miss: an empty id, no message, and the name
    // left as it was.
    QTest::newRow("account without keys, a name") << "locationID"
                                                  << "C444444"
                                                  << "Depot" << text("") << "Depot" << false;

    // Searches the _m group by value: Head office belongs to key Main Yard, so Main Yard is the
    // original.
    QTest::newRow("display name maps back") << "original"
                                            << "C111111"
                                            << "Head office" << text("Main Yard") << "" << false;
    // The key must come back whole, slash included, and not just as its last part "4 Yard".
    QTest::newRow("display name of a nested key maps back")
        << "original"
        << "C111111"
        << "Unit three" << text("Unit 3/4 Yard") << "" << false;
    QTest::newRow("unchanged name maps to itself") << "original"
                                                   << "C111111"
                                                   << "Depot" << text("Depot") << "" << false;
    // No display name matches in this case, so the text is returned unchanged, just as for a name
    // that was never renamed.
    QTest::newRow("display name case counts")
        << "original"
        << "C111111"
        << "head office" << text("head office") << "" << false;
}

void TestAccountLookups::lookups()
{
    QFETCH(QString, op);
    QFETCH(QString, first);
    QFETCH(QString, name);
    QFETCH(QVariant, result);
    QFETCH(QString, nameAfter);
    QFETCH(bool, critical);

    // Must be announced before the call. The row then fails if the message does not appear.
    if (critical)
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression("^No account data in inisettings for section"));
    BusinessManager m;
    QVariant got;
    if (op == "busNames" || op == "deliveryNames") {
        // Both are reached from QML, so go through the meta-object as QML does.
        QStringList names;
        // Returns false when no invokable method fits the name and argument types, so a method
        // that QML could no longer reach fails here even if C++ callers still compile.
        const bool called = op == "busNames"
            ? QMetaObject::invokeMethod(&m, "busNames", Q_RETURN_ARG(QStringList, names))
            : QMetaObject::invokeMethod(&m, "deliveryNames", Q_RETURN_ARG(QStringList, names),
                                        Q_ARG(QString, first));
        QVERIFY(called);
        got = names;
    } else if (op == "accountIDforName") {
        got = BusinessManager::accountIDforName(first);
    } else if (op == "locationID") {
        got = BusinessManager::locationIDForLocationName(first, name);
        // Shows what the call did to its name argument: "" becomes "Depot" in the first-key row
        // and stays empty where the account has no keys.
        QCOMPARE(name, nameAfter);
    } else {
        got = BusinessManager::getOriginalLocationName(first, name);
    }
    QCOMPARE(got, result);
}

QTEST_GUILESS_MAIN(TestAccountLookups)
#include "tst_account_lookups.moc"
