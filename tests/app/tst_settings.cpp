// The settings screen in the real main window, on seeded stores.
#include "foundation/appsettings.h"
#include "foundation/deploymentconfig.h"
#include "foundation/simplecrypt.h"
#include "foundation/utils.h"
#include "tests/app/mainwindowharness.h"
#include "tests/support/testsupport.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVariantMap>

namespace {
// The account address in every seeded store. It is also the expected default for emailconf_s and
// the argument that the forgotten-password call must carry.
const QString kRegem = QStringLiteral("admin@shop.example");
const QString kNotConnected = QStringLiteral("Not connected to the online services.");
// Expected wherever a test lets the real cloud object answer instead of a scripted result: in the
// password dialog and on the log-sending button.
const QString kNotConfigured =
    QStringLiteral("The online services are not configured on this device.");
// Five parts, where the valid business records below have six. The screen must log it and leave it
// out of the delivery names.
const QString kBrokenRecord = QStringLiteral("Five|fields|only|here|GB");

// Both stores as a controller or another device of the account would hold them.
void seed(bool controller, const QString& fullName = QStringLiteral("Alice Admin"))
{
    // The tests call this after constructing Screen and before open(), so the values are in place
    // when the page first reads them.
    appSettings* n = Utils::settings;
    n->setValue(QStringLiteral("regem_s"), kRegem);
    n->setValue(QStringLiteral("userID_s"), QStringLiteral("Admin"));
    n->setValue(QStringLiteral("controller"), controller);
    // The ids stand in text order, where "10" sorts before "2", and the delivery names are
    // expected in that same order. One arg() fills both markers, so id "10" gives "Site
    // 10|...|L10".
    for (const char* id : {"0", "1", "10", "2"})
        n->setValue(QStringLiteral("busItems/C123456/") + id,
                    QStringLiteral("Site %1|Shop Ltd|1 Road|AB1 2CD|GB|L%1").arg(id));
    // The bad record shares its account with a good one, so choosing C234567 must still show
    // "Depot" and nothing else.
    n->setValue(QStringLiteral("busItems/C234567/0"), kBrokenRecord);
    n->setValue(QStringLiteral("busItems/C234567/1"),
                QStringLiteral("Depot|Other Ltd|2 Lane|ZZ9 9ZZ|GB|D1"));
    // The account that is selected when the screen opens. Tests that switch accounts start from
    // here.
    n->setValue(QStringLiteral("currSuppAccnt"), QStringLiteral("C123456"));

    appSettings* s = Utils::iniSettings;
    // Only C123456 gets a business name. chooseAccount() looks for it in bus_s after returning to
    // this account.
    s->setValue(QStringLiteral("busNames/C123456"), QStringLiteral("Shop Ltd"));
    // The first part equals userID_s above, which ties the record to the current user, and
    // fullName becomes the name shown in the heading. The valid staff ids are 1, 2 and 10 and the
    // expected list is Admin,Bob,Cat; ordering the ids as text would put Cat before Bob.
    s->setValue(QStringLiteral("staff/1"), QStringLiteral("Admin:%1:1234:100").arg(fullName));
    s->setValue(QStringLiteral("staff/2"), QStringLiteral("Bob:Bob Surveyor:5678:100"));
    s->setValue(QStringLiteral("staff/10"), QStringLiteral("Cat:Cat Fitter:9012:100"));
    // Three parts instead of four, so this entry must cause one staff warning and stay out of the
    // staff list.
    s->setValue(QStringLiteral("staff/3"), QStringLiteral("Dan:three:parts"));
}

// Runs after seed(), so a row's values replace the seeded ones under the same key. An empty map
// changes nothing.
void seedValues(appSettings* store, const QVariantMap& values)
{
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        store->setValue(it.key(), it.value());
}

// A stored value as text; a list joined by "|".
QString stored(appSettings* store, const QString& key)
{
    // The qualified call takes QSettings' own value(), so the test sees what is stored without
    // anything appSettings may add under that name.
    const QVariant v = store->QSettings::value(key);
    // QVariant::toString() yields an empty string for a list of several entries, so lists need
    // their own branch. The list Hall, Study is returned as "Hall|Study", and a boolean as "true"
    // or "false".
    return v.type() == QVariant::StringList ? v.toStringList().join(QLatin1Char('|'))
                                            : v.toString();
}

// Keys go to the window, which hands them to the item with active focus, so focus must be set
// first. toLatin1() returns 0 for characters outside Latin-1, so the test strings have to stay
// within that set.
void typeKeys(QWindow* window, const QString& keys)
{
    for (const QChar c : keys)
        QTest::keyClick(window, c.toLatin1());
}

// The screen in the window, driven by real key presses and mouse clicks.
class Screen
{
public:
    MainWindowHarness h;
    // Null until open() has succeeded. The object belongs to the loader and disappears when the
    // screen is left, so don't use it after an exit.
    QObject* page = nullptr;

    // seed() plants one broken business record and one broken staff record in every test, so these
    // messages are expected each time the screen loads.
    Screen()
    {
        h.allowWarning(QStringLiteral("fault in business entries"));
        h.allowWarning(kBrokenRecord);
        h.allowWarning(QStringLiteral("fault in staff entries"));
    }

    // Loads the main window, switches to the settings state unless it is already there, and
    // fetches the page from its loader. The state is read again at the end, so a switch that did
    // not hold counts as a failure. Nothing else in this class works before this has returned
    // true.
    bool open()
    {
        if (!h.load())
            return false;
        if (h.state() != QLatin1String("SettingStateVLO"))
            h.setState(QStringLiteral("SettingStateVLO"));
        page = h.find(QStringLiteral("settingsLoader"))->property("item").value<QObject*>();
        return page && h.state() == QLatin1String("SettingStateVLO");
    }

    // The cast gives null for a missing object and also for one that is not a visual item. Popups
    // fall in the second group, so their properties are read through read() by name.
    QQuickItem* item(const QString& name) const { return qobject_cast<QQuickItem*>(h.find(name)); }
    QVariant read(const QString& name, const char* property) const
    {
        return h.read(name, property);
    }
    QString text(const QString& name) const { return read(name, "text").toString(); }

    // Scrolls the page so that the item shows, then clicks its middle.
    bool click(const QString& name)
    {
        // A hidden or disabled target returns false without a click. Several tests rely on this
        // and use !click() as proof that a button is out of action.
        QQuickItem* target = item(name);
        if (!target || !target->isVisible() || !target->isEnabled())
            return false;
        // Rendering a frame runs the pending layout work, so positions are current.
        h.window()->grabWindow();
        // Only items inside the scrolling page need moving. Buttons in dialogs or in the toolbar
        // have another parent chain and are clicked where they are.
        QQuickItem* flick = item(QStringLiteral("settingsFlick"));
        if (flick && flick->isAncestorOf(target)) {
            auto* content = flick->property("contentItem").value<QQuickItem*>();
            // Measured against the content item, not the window, so the value does not depend on
            // how far the page is scrolled at the moment.
            const qreal top = target->mapToItem(content, QPointF(0, 0)).y();
            // The furthest the page can scroll, or zero when the content is shorter than the view.
            const qreal maxY =
                qMax(0.0, flick->property("contentHeight").toReal() - flick->height());
            // Leaves 40 pixels above the item but never scrolls past either end. With a content
            // height of 900 and a view of 600, maxY is 300: an item at 500 asks for 460 and gets
            // 300, and an item at 20 asks for -20 and gets 0.
            flick->setProperty("contentY", qBound(0.0, top - 40, maxY));
        }
        // Has to be computed after the scrolling, which moves the item within the window.
        const QPointF centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        // The spy turns "the mouse was pressed there" into "the control reacted". If something
        // else covers the point, the target emits nothing and the result is false. The signal is
        // named as a string because the type comes from QML. The handlers have run by the time
        // mouseClick() returns.
        QSignalSpy clicked(target, SIGNAL(clicked()));
        QTest::mouseClick(h.window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        return !clicked.isEmpty();
    }

    // Reads the focus back instead of assuming it was granted. Focusing another item also ends the
    // editing of the previous field, which save() uses before it presses the button.
    bool focus(const QString& name)
    {
        QQuickItem* target = item(name);
        if (!target)
            return false;
        target->forceActiveFocus();
        return target->hasActiveFocus();
    }

    // Empties the field, then types into it.
    bool type(const QString& name, const QString& keys)
    {
        // The old text is replaced through the property, so only the new keys pass through the
        // field's input rules. The result stays true when the field refuses some characters, so
        // callers must compare the text themselves. Empty keys just leave the field empty.
        QObject* field = h.find(name);
        if (!field || !focus(name))
            return false;
        field->setProperty("text", QString());
        typeKeys(h.window(), keys);
        return true;
    }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(h.window(), key, modifiers);
    }

    // Qt Quick sets "opened" only when the popup is visible and no enter or exit transition is
    // running. That is why callers usually poll with QTRY_VERIFY after opening or closing one.
    bool popupOpen(const QString& name) const { return read(name, "opened").toBool(); }
};
}

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table whose rows
// are fed one by one to its namesake through QFETCH. Every test builds its own Screen and seeds it
// anew, so none depends on what another left on the page. Q_OBJECT in a .cpp file is the reason
// for the moc include at the end.
class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void roles_data();
    void roles();

    void save_data();
    void save();
    void showPricesClick();

    void typing_data();
    void typing();
    void retentionNotStored_data();
    void retentionNotStored();
    void roomEditor();

    void passwordOkEnabled_data();
    void passwordOkEnabled();
    void passwordEnterInCurrentField_data();
    void passwordEnterInCurrentField();
    void passwordResult_data();
    void passwordResult();
    void forgottenPassword();

    void accountsLoad();
    void chooseAccount();
    void testMode_data();
    void testMode();
    void enterAccount_data();
    void enterAccount();
    void leaveDuringFetch();

    void logout();
    void sendLogs_data();
    void sendLogs();
    void formFactor_data();
    void formFactor();
    void externalLinks_data();
    void externalLinks();
    void editorsArePlaceholders_data();
    void editorsArePlaceholders();
};

void TestSettings::roles_data()
{
    QTest::addColumn<bool>("controller");
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("shownName");
    QTest::newRow("other device") << false << "Alice Admin"
                                  << "\uf060 Exit"
                                  << "Alice Admin";
    // The heading is rich text with the name inside an <i> element, so markup in a name must
    // arrive escaped. The plain fact line below it shows the same name unescaped.
    QTest::newRow("controller, markup in the name") << true << "<b>x</b>"
                                                    << "\uf060 Save and Exit"
                                                    << "&lt;b&gt;x&lt;/b&gt;";
}

// Checks what each kind of device sees on opening, then leaves through the button and checks what
// was written on the way out.
void TestSettings::roles()
{
    QFETCH(bool, controller);
    QFETCH(QString, fullName);
    QFETCH(QString, button);
    QFETCH(QString, shownName);

    Screen s;
    seed(controller, fullName);
    QVERIFY(s.open());
    QCOMPARE(s.read("controllerGroup", "visible").toBool(), controller);
    QCOMPARE(s.text("saveButton"), button);
    QCOMPARE(s.text("settingsHeading"), "Varlo Shutters Settings for user: <i>" + shownName);
    QCOMPARE(s.text("userNameFact"), fullName + " (ID=Admin)");
    // The password dialog can only be reached on a controller, which is why the password tests
    // seed with true.
    QCOMPARE(s.read("changePasswordLink", "visible").toBool(), controller);
    if (controller) {
        QCOMPARE(s.text("deliveryNames"), QStringLiteral("Site 0\nSite 1\nSite 10\nSite 2"));
        QCOMPARE(s.text("staffField"), QStringLiteral("Admin,Bob,Cat"));
        // deliveryNames wraps its real text area in a property. On a controller that inner area
        // has the focus when the screen opens.
        auto* names = s.item("deliveryNames")->property("textarea").value<QQuickItem*>();
        QVERIFY(names && names->hasActiveFocus());
    }

    // Created before the click, because the click leaves the screen and the signal would be gone
    // by the time a later spy could listen.
    QSignalSpy accepted(s.page, SIGNAL(accepted()));
    QVERIFY(s.click("saveButton"));
    QCOMPARE(accepted.count(), 1);
    // seed() writes none of these keys, and both rows expect all of them, so leaving the screen
    // fills in the shared defaults on the other device too.
    for (const char* key : {"vat_rate", "markup_d", "tradeDiscount_d", "rms_sl", "cuo_s", "d2r_i"})
        QVERIFY2(Utils::iniSettings->contains(QLatin1String(key)), key);
    // The default for a retention that was never set.
    QCOMPARE(stored(Utils::iniSettings, "d2r_i"), QStringLiteral("180"));
    QCOMPARE(s.h.state(), QStringLiteral("Home"));
}

// "shared" is written to Utils::iniSettings and "native" to Utils::settings, and the two expected
// maps are checked in the same stores. "typed" maps a field's object name to the text to enter.
// Expected values are compared as text in the form stored() returns.
void TestSettings::save_data()
{
    QTest::addColumn<QVariantMap>("shared");
    QTest::addColumn<QVariantMap>("native");
    QTest::addColumn<QVariantMap>("typed");
    QTest::addColumn<QVariantMap>("expectShared");
    QTest::addColumn<QVariantMap>("expectNative");

    const QVariantMap none;
    // The prefix that review links must start with, plus the flag used together with it. Rows that
    // need the prefix check seed both.
    const QVariantMap review{{"cuo_pre", "https://reviews.example/"}, {"cuo_b", true}};
    // Splitting " Kitchen , Hall,,Study" at the commas gives four parts. The blanks around the
    // names go, and so does the empty third part, which leaves three rooms.
    QTest::newRow("rooms trimmed, empty part dropped")
        << QVariantMap{{"rms_sl", " Kitchen , Hall,,Study"}} << none << none
        << QVariantMap{{"rms_sl", "Kitchen|Hall|Study"}} << none;
    // "Study" occurs twice in the expected list, so duplicates in the defaults are stored as they
    // are.
    QTest::newRow("default rooms")
        << none << none << none
        << QVariantMap{{"rms_sl",
                        "Living Room|Conservatory|Dining Room|Kitchen|Bedroom1|"
                        "Bedroom2|Bedroom3|Bedroom4|Study|Hall|Bathroom|Bathroom2|"
                        "Cloakroom|Study"}}
        << none;
    // A link that does not begin with the prefix is not kept: the save writes an empty string over
    // it.
    QTest::newRow("review link without the prefix")
        << QVariantMap{{"cuo_s", "https://elsewhere.example/shop"}} << review << none
        << QVariantMap{{"cuo_s", ""}} << none;
    // The prefix comparison respects letter case, so the same address in capitals counts as not
    // matching.
    QTest::newRow("review link in other letter case")
        << QVariantMap{{"cuo_s", "HTTPS://REVIEWS.EXAMPLE/shop"}} << review << none
        << QVariantMap{{"cuo_s", ""}} << none;
    QTest::newRow("review link typed with the prefix")
        << none << review << QVariantMap{{"cuoField", "https://reviews.example/shop"}}
        << QVariantMap{{"cuo_s", "https://reviews.example/shop"}} << none;
    QTest::newRow("absent retention")
        << none << none << none << QVariantMap{{"d2r_i", "180"}} << none;
    QTest::newRow("retention typed")
        << QVariantMap{{"d2r_i", "200"}} << none << QVariantMap{{"retentionField", "90"}}
        << QVariantMap{{"d2r_i", "90"}} << none;
    QTest::newRow("default markup")
        << none << none << none << QVariantMap{{"markup_d", "100"}} << none;
    // An emptied field means 0. It neither falls back to the default of 100 nor keeps the earlier
    // 250.
    QTest::newRow("empty markup") << QVariantMap{{"markup_d", "250"}} << none
                                  << QVariantMap{{"markupField", ""}}
                                  << QVariantMap{{"markup_d", "0"}} << none;
    QTest::newRow("trade discount with a point")
        << none << none << QVariantMap{{"discountField", "12.5"}}
        << QVariantMap{{"tradeDiscount_d", "12.5"}} << none;
    // A shared rate of 0 opens the screen with VAT off. Saving keeps the 0 and records the choice
    // as vr_b in the native store.
    QTest::newRow("VAT no") << QVariantMap{{"vat_rate", "0"}} << none << none
                            << QVariantMap{{"vat_rate", "0"}} << QVariantMap{{"vr_b", "false"}};
    // Any rate other than 0 only means "yes" here. The amount saved comes from the native vr_d, or
    // 20 when that is absent, so the 17.5 is replaced by 20.
    QTest::newRow("VAT yes stores the native rate")
        << QVariantMap{{"vat_rate", "17.5"}} << none << none << QVariantMap{{"vat_rate", "20"}}
        << QVariantMap{{"vr_b", "true"}};
    // With no shared rate VAT counts as on, and the seeded vr_d of 5 is used instead of 20.
    QTest::newRow("VAT yes, own native rate")
        << none << QVariantMap{{"vr_d", "5"}} << none << QVariantMap{{"vat_rate", "5"}}
        << QVariantMap{{"vr_b", "true"}};
    // Text that does not convert to a number ends up as 0 in the store.
    QTest::newRow("VAT rate not a number") << QVariantMap{{"vat_rate", "abc"}} << none << none
                                           << QVariantMap{{"vat_rate", "0"}} << none;
    // These four fields belong to the device, so they are expected in the native store and not in
    // the shared one.
    QTest::newRow("numbering and e-mail") << none << none
                                          << QVariantMap{{"prefixField", "AB"},
                                                         {"orderNumberField", "42"},
                                                         {"suffixField", "-X"},
                                                         {"emailField", "orders@shop.example"}}
                                          << none
                                          << QVariantMap{{"ordpre", "AB"},
                                                         {"ordnum", "42"},
                                                         {"orderpost", "-X"},
                                                         {"emailconf_s", "orders@shop.example"}};
    QTest::newRow("e-mail defaults to the account")
        << none << none << none << none << QVariantMap{{"emailconf_s", kRegem}};
    // The address pattern does not block saving: whatever was typed is stored unchanged.
    QTest::newRow("e-mail not matching the pattern is kept")
        << none << none << QVariantMap{{"emailField", "not an address"}} << none
        << QVariantMap{{"emailconf_s", "not an address"}};
    // With prices shown and no stored choice, the review details count as switched on, and saving
    // makes that explicit.
    QTest::newRow("review details default") << none << QVariantMap{{"showPrices_b", true}} << none
                                            << none << QVariantMap{{"revDet_b", "true"}};
}

// Runs one row through the whole round trip: seed the stores, open the screen, type, save, then
// compare the stores. The row's values go in after seed() so that they win over the common ones.
void TestSettings::save()
{
    QFETCH(QVariantMap, shared);
    QFETCH(QVariantMap, native);
    QFETCH(QVariantMap, typed);
    QFETCH(QVariantMap, expectShared);
    QFETCH(QVariantMap, expectNative);

    Screen s;
    seed(true);
    seedValues(Utils::iniSettings, shared);
    seedValues(Utils::settings, native);
    QVERIFY(s.open());

    // Clicked only when the numbering fields are hidden, so that a row which already shows them is
    // left alone.
    if (!s.read("numberingRow", "visible").toBool())
        QVERIFY(s.click("numberingButton"));
    // The price fields show only while this box is checked. A click toggles it, so the row that
    // seeds showPrices_b as true must not be clicked again.
    if (!s.read("showPricesCheck", "checked").toBool())
        QVERIFY(s.click("showPricesCheck"));
    // QVariantMap iterates in key order, so the fields are filled alphabetically by name, not in
    // the order the row lists them.
    for (auto it = typed.constBegin(); it != typed.constEnd(); ++it) {
        // The text is compared straight after typing, so a refused character fails here under the
        // field's name and not later as a wrong stored value.
        QVERIFY2(s.type(it.key(), it.value().toString()), qPrintable(it.key()));
        QCOMPARE(s.text(it.key()), it.value().toString());
    }
    // The editing of the last field ends before the button is pressed.
    QVERIFY(s.focus("saveButton"));

    // An arbitrary non-zero value, so that the 0 expected after saving can only come from the save
    // itself.
    s.h.window()->setProperty("prevSync", 12345);
    QSignalSpy accepted(s.page, SIGNAL(accepted()));
    QVERIFY(s.click("saveButton"));
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(s.h.window()->property("prevSync").toInt(), 0);

    for (auto it = expectShared.constBegin(); it != expectShared.constEnd(); ++it)
        QCOMPARE(stored(Utils::iniSettings, it.key()), it.value().toString());
    for (auto it = expectNative.constBegin(); it != expectNative.constEnd(); ++it)
        QCOMPARE(stored(Utils::settings, it.key()), it.value().toString());
}

// The check boxes write to the native store as soon as they are clicked; the save button is never
// pressed here. The test also covers how the price box governs the review box and the price group.
void TestSettings::showPricesClick()
{
    Screen s;
    seed(true);
    Utils::settings->setValue("showPrices_b", true);
    QVERIFY(s.open());
    QVERIFY(s.read("reviewDetailsCheck", "checked").toBool());
    QVERIFY(s.read("priceGroup", "visible").toBool());

    // Switching prices off hides the dependent controls and also clears the review box, not merely
    // its visibility.
    QVERIFY(s.click("showPricesCheck"));
    QVERIFY(!s.h.window()->property("showPrices").toBool());
    QCOMPARE(stored(Utils::settings, "showPrices_b"), QStringLiteral("false"));
    QVERIFY(!s.read("reviewDetailsCheck", "visible").toBool());
    QVERIFY(!s.read("reviewDetailsCheck", "checked").toBool());
    QVERIFY(!s.read("priceGroup", "visible").toBool());

    QVERIFY(s.click("showPricesCheck"));
    QVERIFY(s.h.window()->property("showPrices").toBool());
    // The review box comes back unchecked after prices are shown again, so a single click turns it
    // on.
    QVERIFY(s.click("reviewDetailsCheck"));
    QCOMPARE(stored(Utils::settings, "revDet_b"), QStringLiteral("true"));
    // One click each flips the box from its default: back_b and stilesOnlyOpt_b start off and
    // become true, while incExtras_b and margins_b start on and become false.
    for (const char* box : {"backupCheck", "incExtrasCheck", "marginsCheck", "betaCheck"})
        QVERIFY2(s.click(box), box);
    QCOMPARE(stored(Utils::settings, "back_b"), QStringLiteral("true"));
    QCOMPARE(stored(Utils::settings, "incExtras_b"), QStringLiteral("false"));
    QCOMPARE(stored(Utils::settings, "margins_b"), QStringLiteral("false"));
    QCOMPARE(stored(Utils::settings, "stilesOnlyOpt_b"), QStringLiteral("true"));
}

// The keys are pressed one at a time. A refused character is dropped and the following ones are
// still tried, so "expected" is what remains of "keys".
void TestSettings::typing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");
    QTest::newRow("prefix refuses a slash") << "prefixField"
                                            << "/"
                                            << "";
    QTest::newRow("prefix refuses a point") << "prefixField"
                                            << "."
                                            << "";
    QTest::newRow("prefix refuses a parent folder") << "prefixField"
                                                    << "../"
                                                    << "";
    // The C++ literal stands for four keys: A, a backslash, a colon and B. The middle two are
    // refused.
    QTest::newRow("prefix refuses a backslash and colon") << "prefixField"
                                                          << "A\\:B"
                                                          << "AB";
    QTest::newRow("prefix takes letters, digits, blank, minus, underscore") << "prefixField"
                                                                            << "AB-2 _x"
                                                                            << "AB-2 _x";
    QTest::newRow("prefix at most 8") << "prefixField"
                                      << "ABCDEFGHI"
                                      << "ABCDEFGH";
    QTest::newRow("suffix refuses a slash") << "suffixField"
                                            << "x/y"
                                            << "xy";
    QTest::newRow("suffix takes the same set") << "suffixField"
                                               << "-Z_1"
                                               << "-Z_1";
    QTest::newRow("order number refuses letters") << "orderNumberField"
                                                  << "12ab3"
                                                  << "123";
    QTest::newRow("order number at most 12 digits") << "orderNumberField"
                                                    << "1234567890123"
                                                    << "123456789012";
    // 4 and 40 are accepted, while 400 would exceed the upper limit of 365, so the last digit is
    // dropped. Values under 60 are let through while typing, since 200 also starts with a 2;
    // retentionNotStored() covers them.
    QTest::newRow("retention third digit over the top") << "retentionField"
                                                        << "400"
                                                        << "40";
    // 9 and 95 pass, 950 is over 900, so the final 0 is refused.
    QTest::newRow("markup at most 900") << "markupField"
                                        << "950"
                                        << "95";
    // 9 passes, 91 is over 90, so the 1 is refused.
    QTest::newRow("discount at most 90") << "discountField"
                                         << "91"
                                         << "9";
    QTest::newRow("discount two decimals") << "discountField"
                                           << "12.345"
                                           << "12.34";
    // Only the comma is lost. The 5 after it is still taken, so "1,5" becomes 15 and not 1.5.
    QTest::newRow("discount refuses a comma") << "discountField"
                                              << "1,5"
                                              << "15";
}

void TestSettings::typing()
{
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QString, expected);

    Screen s;
    seed(true);
    // The markup and discount fields are in the group that shows only while prices are shown.
    Utils::settings->setValue("showPrices_b", true);
    QVERIFY(s.open());
    QVERIFY(s.click("numberingButton"));
    QVERIFY(s.type(field, keys));
    QCOMPARE(s.text(field), expected);
}

// The stored value is 200 before each row. A value outside the range shows the hint and leaves 200
// in place; the limits 60 and 365 themselves are accepted.
void TestSettings::retentionNotStored_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("expected");
    const QString rule = QStringLiteral("Days to keep must be from 60 to 365.");
    QTest::newRow("too small") << "40" << rule << "200";
    QTest::newRow("emptied") << "" << rule << "200";
    QTest::newRow("lowest") << "60"
                            << ""
                            << "60";
    QTest::newRow("highest") << "365"
                             << ""
                             << "365";
}

void TestSettings::retentionNotStored()
{
    QFETCH(QString, keys);
    QFETCH(QString, hint);
    QFETCH(QString, expected);

    Screen s;
    seed(true);
    Utils::iniSettings->setValue("d2r_i", "200");
    QVERIFY(s.open());
    QCOMPARE(s.text("retentionField"), QStringLiteral("200"));
    QCOMPARE(s.text("retentionHint"), QString());
    // The hint has to follow the typing directly, before anything is saved.
    QVERIFY(s.type("retentionField", keys));
    QCOMPARE(s.text("retentionHint"), hint);
    // The button still works with a bad value in the field. Only the storing of that value is
    // skipped.
    QVERIFY(s.click("saveButton"));
    QCOMPARE(stored(Utils::iniSettings, "d2r_i"), expected);
}

// The same list has three forms: entries in the store, commas in the field and one room per line
// in the dialog. The test follows it through all three, first with Cancel and then with OK.
void TestSettings::roomEditor()
{
    Screen s;
    seed(true);
    Utils::iniSettings->setValue("rms_sl", QStringList{"Lounge", "Kitchen"});
    QVERIFY(s.open());
    QCOMPARE(s.text("roomsField"), QStringLiteral("Lounge,Kitchen"));

    QVERIFY(s.click("roomsEditButton"));
    QTRY_VERIFY(s.popupOpen("roomsDialog"));
    QCOMPARE(s.text("roomsEdit"), QStringLiteral("Lounge\nKitchen"));
    // 0 is Popup.NoAutoClose, so neither Escape nor a click outside closes the dialog. Its buttons
    // decide what happens to the text.
    QCOMPARE(s.read("roomsDialog", "closePolicy").toInt(), 0);
    QVERIFY(s.read("roomsDialog", "modal").toBool());

    // Cancel keeps the field.
    QVERIFY(s.type("roomsEdit", "Attic"));
    QVERIFY(s.click("roomsCancel"));
    QTRY_VERIFY(!s.popupOpen("roomsDialog"));
    QCOMPARE(s.text("roomsField"), QStringLiteral("Lounge,Kitchen"));

    QVERIFY(s.click("roomsEditButton"));
    QTRY_VERIFY(s.popupOpen("roomsDialog"));
    // The editor now holds " Hall ", an empty line and "Study". The raw text stays as typed in the
    // dialog, and OK trims it and drops the empty line, giving "Hall,Study" in the field.
    QVERIFY(s.type("roomsEdit", " Hall "));
    // In this multi-line editor Return adds a line and does not confirm the dialog.
    s.key(Qt::Key_Return);
    s.key(Qt::Key_Return);
    typeKeys(s.h.window(), "Study");
    QCOMPARE(s.text("roomsEdit"), QStringLiteral(" Hall \n\nStudy"));
    QVERIFY(s.click("roomsOk"));
    QTRY_VERIFY(!s.popupOpen("roomsDialog"));
    QCOMPARE(s.text("roomsField"), QStringLiteral("Hall,Study"));
    // Only Save stores the list.
    QCOMPARE(stored(Utils::iniSettings, "rms_sl"), QStringLiteral("Lounge|Kitchen"));
    QVERIFY(s.click("saveButton"));
    QCOMPARE(stored(Utils::iniSettings, "rms_sl"), QStringLiteral("Hall|Study"));
}

namespace {
// Waits until the dialog is fully open, since keys typed during the opening transition might not
// reach its fields. The result is false if the link cannot be clicked, as on a device that is not
// a controller.
bool openPasswordDialog(Screen& s)
{
    if (!s.click("changePasswordLink"))
        return false;
    return QTest::qWaitFor([&] { return s.popupOpen("passwordDialog"); });
}
}

// The button needs a current password and two equal entries of the new one. The second row's
// re-entry is one character short, so a matching beginning is not enough.
void TestSettings::passwordOkEnabled_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("again");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("nothing entered") << ""
                                     << ""
                                     << "" << false;
    QTest::newRow("re-entry differs") << "old"
                                      << "Newpass12"
                                      << "Newpass1" << false;
    QTest::newRow("re-entry missing") << "old"
                                      << "Newpass12"
                                      << "" << false;
    QTest::newRow("no current password") << ""
                                         << "Newpass12"
                                         << "Newpass12" << false;
    QTest::newRow("all given and equal") << "old"
                                         << "Newpass12"
                                         << "Newpass12" << true;
}

void TestSettings::passwordOkEnabled()
{
    QFETCH(QString, current);
    QFETCH(QString, fresh);
    QFETCH(QString, again);
    QFETCH(bool, enabled);

    Screen s;
    seed(true);
    QVERIFY(s.open());
    QVERIFY(openPasswordDialog(s));
    QCOMPARE(s.read("passwordDialog", "title").toString(),
             QStringLiteral("Change your Varlo Shutters Password"));
    QCOMPARE(s.read("passwordDialog", "closePolicy").toInt(), 0);
    QVERIFY(s.type("currentPassword", current));
    QVERIFY(s.type("newPassword", fresh));
    QVERIFY(s.type("reenterPassword", again));
    QCOMPARE(s.read("passwordOk", "enabled").toBool(), enabled);
    // The colour depends only on whether the two entries are equal, so two empty fields count as a
    // match even though the button stays disabled.
    QCOMPARE(s.read("reenterPassword", "color").value<QColor>() == QColor("#62aa46"),
             again == fresh);
}

// Return must obey the same matching rule as the button. "calls" lists exactly what may reach the
// cloud object; an empty list means nothing was sent.
void TestSettings::passwordEnterInCurrentField_data()
{
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("again");
    QTest::addColumn<QString>("weak");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("re-entry differs: nothing sent") << "Newpass12"
                                                    << "Newpass13"
                                                    << "" << QStringList();
    QTest::newRow("strong and confirmed")
        << "Newpass12"
        << "Newpass12"
        << "" << QStringList{"resetPassword(old,Newpass12,false)"};
    // The strength hint only informs: a weak password that is confirmed correctly is still sent.
    QTest::newRow("weak still sent") << "abcdefgh"
                                     << "abcdefgh"
                                     << "weak" << QStringList{"resetPassword(old,abcdefgh,false)"};
}

void TestSettings::passwordEnterInCurrentField()
{
    QFETCH(QString, fresh);
    QFETCH(QString, again);
    QFETCH(QString, weak);
    QFETCH(QStringList, calls);

    Screen s;
    seed(true);
    QVERIFY(s.open());
    // A non-empty answer stands for a refusal, so nothing is changed by the call that Return
    // triggers.
    s.h.cloud()->scriptedReset = QStringLiteral("Password is wrong");
    QVERIFY(openPasswordDialog(s));
    QVERIFY(s.type("newPassword", fresh));
    QCOMPARE(s.text("weakHint"), weak);
    QCOMPARE(s.read("newPassword", "color").value<QColor>() == QColor("#62aa46"), weak.isEmpty());
    QVERIFY(s.type("reenterPassword", again));
    // Entered last on purpose, so that this field has the focus when Return is pressed.
    QVERIFY(s.type("currentPassword", "old"));
    // Cleared immediately before the key press, so calls made while opening the screen or the
    // dialog are not counted.
    recordedCalls().clear();
    s.key(Qt::Key_Return);
    QCOMPARE(recordedCalls(), calls);
}

// The three results differ in kind. Text is a refusal with its reason, a valid QVariant holding an
// empty string is success, and an invalid QVariant() leaves the answer to the real object, which
// reports that it is not configured.
void TestSettings::passwordResult_data()
{
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("staysOpen");
    QTest::newRow("refused") << QVariant(QStringLiteral("<b>Wrong</b> password"))
                             << "<b>Wrong</b> password" << true;
    QTest::newRow("changed") << QVariant(QString()) << "" << false;
    QTest::newRow("real object") << QVariant() << kNotConfigured << true;
}

void TestSettings::passwordResult()
{
    QFETCH(QVariant, result);
    QFETCH(QString, message);
    QFETCH(bool, staysOpen);

    Screen s;
    seed(true);
    QVERIFY(s.open());
    s.h.cloud()->scriptedReset = result;
    QVERIFY(openPasswordDialog(s));
    QVERIFY(s.type("currentPassword", "old"));
    QVERIFY(s.type("newPassword", "Newpass12"));
    QVERIFY(s.type("reenterPassword", "Newpass12"));
    recordedCalls().clear();
    QVERIFY(s.click("passwordOk"));
    QCOMPARE(recordedCalls(), QStringList{"resetPassword(old,Newpass12,false)"});
    // Polled, because a closing dialog goes through its exit transition first.
    QTRY_COMPARE(s.popupOpen("passwordDialog"), staysOpen);
    if (staysOpen) {
        QCOMPARE(s.text("passwordMessage"), message);
        // The message can come from outside the program, so it is shown as plain text and "<b>"
        // appears literally instead of being rendered.
        QCOMPARE(s.read("passwordMessage", "textFormat").toInt(), int(Qt::PlainText));
        // After a refusal the entries remain valid, so the user can try again at once.
        QVERIFY(s.read("passwordOk", "enabled").toBool());
    }

    // Opening again starts afresh.
    if (staysOpen) {
        QVERIFY(s.click("passwordCancel"));
        QTRY_VERIFY(!s.popupOpen("passwordDialog"));
    }
    // Reopening must clear the fields and the message, whether the last attempt succeeded or was
    // refused and cancelled.
    QVERIFY(openPasswordDialog(s));
    for (const char* field :
         {"currentPassword", "newPassword", "reenterPassword", "passwordMessage"})
        QVERIFY2(s.text(field).isEmpty(), field);
}

void TestSettings::forgottenPassword()
{
    Screen s;
    seed(true);
    QVERIFY(s.open());
    QVERIFY(openPasswordDialog(s));
    recordedCalls().clear();
    QVERIFY(s.click("forgotPassword"));
    // After one request the button no longer accepts a click, so the list below contains a single
    // call.
    QVERIFY(!s.click("forgotPassword"));
    QCOMPARE(recordedCalls(), QStringList{"forgotPassword(" + kRegem + ")"});
    QCOMPARE(s.text("passwordMessage"), kNotConfigured);
    // The call has already returned here, so the busy indicator must have stopped even though the
    // request failed.
    QVERIFY(!s.read("forgotBusy", "running").toBool());
    QVERIFY(s.popupOpen("passwordDialog"));
}

// Opening the screen gathers the account numbers from the busItems groups and stores them in the
// shared list. Each broken record must be reported exactly once, and its valid neighbours must
// still be shown.
void TestSettings::accountsLoad()
{
    Screen s;
    seed(true);
    QVERIFY(s.open());
    QCOMPARE(stored(Utils::iniSettings, "suppAccnts_sl"), QStringLiteral("C123456|C234567"));
    QCOMPARE(s.read("accountCombo", "currentText").toString(), QStringLiteral("C123456"));
    QCOMPARE(s.read("accountCombo", "count").toInt(), 2);
    QCOMPARE(s.text("deliveryNames"), QStringLiteral("Site 0\nSite 1\nSite 10\nSite 2"));
    const QStringList log = s.h.warnings();
    QCOMPARE(log.filter(QStringLiteral("fault in business entries")).size(), 1);
    QVERIFY(log.filter(QStringLiteral("fault in business entries")).first().contains("parts=  5"));
    QCOMPARE(log.filter(kBrokenRecord).size(), 1);
    QCOMPARE(log.filter(QStringLiteral("fault in staff entries")).size(), 1);
    QCOMPARE(s.text("staffField"), QStringLiteral("Admin,Bob,Cat"));
}

void TestSettings::chooseAccount()
{
    Screen s;
    seed(true);
    QVERIFY(s.open());
    // With the focus on the closed combo box the arrow keys change the selection directly, so no
    // popup is involved.
    QVERIFY(s.focus("accountCombo"));
    s.key(Qt::Key_Down);
    QCOMPARE(s.read("accountCombo", "currentText").toString(), QStringLiteral("C234567"));
    QCOMPARE(s.text("deliveryNames"), QStringLiteral("Depot"));
    // The choice is stored as soon as it is made, without the save button.
    QCOMPARE(stored(Utils::settings, "currSuppAccnt"), QStringLiteral("C234567"));
    s.key(Qt::Key_Up);
    QCOMPARE(s.text("deliveryNames"), QStringLiteral("Site 0\nSite 1\nSite 10\nSite 2"));
    // Taken from busNames/C123456, so going back to the account also refreshes the stored business
    // name.
    QCOMPARE(stored(Utils::settings, "bus_s"), QStringLiteral("Shop Ltd"));
}

// The shortcut toggles the mode on a controller. On another device the outcome is "disabled"
// whatever was asked, so test mode cannot be switched on there.
void TestSettings::testMode_data()
{
    QTest::addColumn<bool>("controller");
    QTest::addColumn<bool>("storedBefore");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("editable");
    QTest::newRow("controller enables") << true << false << "Test mode enabled" << true;
    QTest::newRow("controller disables") << true << true << "Test mode disabled" << false;
    QTest::newRow("other device never enables") << false << false << "Test mode disabled" << false;
}

void TestSettings::testMode()
{
    QFETCH(bool, controller);
    QFETCH(bool, storedBefore);
    QFETCH(QString, message);
    QFETCH(bool, editable);

    Screen s;
    seed(controller);
    Utils::settings->setValue("multCustNums_b", storedBefore);
    QVERIFY(s.open());
    // The stored flag already decides on opening whether a number may be typed into the account
    // box.
    QCOMPARE(s.read("accountCombo", "editable").toBool(), storedBefore);
    // Layouts that need Shift for "*" send it along.
    s.key(Qt::Key_Asterisk, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(s.popupOpen("settingsMessage"));
    QCOMPARE(s.text("settingsMessageText"), message);
    QCOMPARE(s.read("settingsMessageText", "color").value<QColor>(), QColor("red"));
    QCOMPARE(stored(Utils::settings, "multCustNums_b"), QString(editable ? "true" : "false"));
    QCOMPARE(s.read("accountCombo", "editable").toBool(), editable);
}

// A number that is already listed is just selected. An unknown one needs connection data, and
// without it the box returns to the account chosen before.
void TestSettings::enterAccount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("names");
    const QString site = QStringLiteral("Site 0\nSite 1\nSite 10\nSite 2");
    QTest::newRow("new number, no connection data")
        << "C999999"
        << "Failed to get valid connection data. Contact support."
        << "C123456" << site;
    QTest::newRow("number already listed") << "C234567"
                                           << ""
                                           << "C234567"
                                           << "Depot";
}

void TestSettings::enterAccount()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, account);
    QFETCH(QString, names);

    Screen s;
    seed(true);
    Utils::settings->setValue("multCustNums_b", true);
    QVERIFY(s.open());
    QVERIFY(s.read("accountCombo", "editable").toBool());
    // The editable part is an inner item of the combo box, reached through contentItem, so
    // Screen::type() cannot address it by name and its steps are repeated here.
    auto* editor = s.item("accountCombo")->property("contentItem").value<QQuickItem*>();
    QVERIFY(editor);
    editor->forceActiveFocus();
    QVERIFY(editor->hasActiveFocus());
    editor->setProperty("text", QString());
    typeKeys(s.h.window(), typed);
    QCOMPARE(s.read("accountCombo", "editText").toString(), typed);
    s.key(Qt::Key_Return);
    if (message.isEmpty()) {
        QVERIFY(!s.popupOpen("settingsMessage"));
    } else {
        QTRY_VERIFY(s.popupOpen("settingsMessage"));
        QCOMPARE(s.text("settingsMessageText"), message);
    }
    // After a failure neither the editor nor the selection may keep the rejected number, and the
    // stored account must not change either.
    QCOMPARE(s.read("accountCombo", "editText").toString(), account);
    QCOMPARE(s.read("accountCombo", "currentText").toString(), account);
    QCOMPARE(s.text("deliveryNames"), names);
    QCOMPARE(stored(Utils::settings, "currSuppAccnt"), account);
}

// The supplier's server holds the fetch for 15 s; meanwhile the screen takes no input and
// outlives any attempt to leave it.
void TestSettings::leaveDuringFetch()
{
    // Return starts a fetch that keeps the key press from returning, so everything to be observed
    // meanwhile has to come from a timer started beforehand.
    Screen s;
    s.h.allowWarning(QStringLiteral("file timeout"));
    s.h.allowWarning(QStringLiteral("File transfer Failed"));
    s.h.allowWarning(QStringLiteral("File transfer Error"));
    seed(true);
    Utils::settings->setValue("multCustNums_b", true);
    // The stalling server is set up outside this test and leaves its port number in a file in the
    // VLO_PEERS folder.
    const QString stall = qEnvironmentVariable("VLO_PEERS") + QStringLiteral("/settings_stall");
    Utils::settings->setValue("ftpPort_i",
                              TestSupport::readFile(stall + "/port").trimmed().toInt());
    // The same key goes into the deployment file and encrypts the password below. With different
    // keys the screen could not decrypt what edi.cfg contains.
    const quint64 key = 0x0123456789ABCDEFULL;
    const QString deployment = Utils::appDataFolder + QStringLiteral("/deployment-fetch.ini");
    QVERIFY(TestSupport::writeFile(deployment, "[General]\ncipherKey=" + QByteArray::number(key)));
    qputenv("VLO_DEPLOYMENT", deployment.toLocal8Bit());
    // Called after the variable is set, so that the configuration is read from the new file and
    // not kept from before.
    DeploymentConfig::reset();
    SimpleCrypt crypt(key);
    crypt.setIntegrity(SimpleCrypt::Sha1Check);
    QVERIFY(TestSupport::writeFile(Utils::cfgFolder + QStringLiteral("/edi.cfg"),
                                   "ediAddress=127.0.0.1\nediUserName=edi\nediUserPass="
                                       + crypt.encryptToByteArray(QByteArray("pw")).toBase64()));
    QVERIFY(s.open());
    auto* editor = s.item("accountCombo")->property("contentItem").value<QQuickItem*>();
    QVERIFY(editor);
    editor->forceActiveFocus();
    editor->setProperty("text", QString());
    typeKeys(s.h.window(), QStringLiteral("C999999"));

    bool busy = false;
    bool exitRefused = false;
    bool toolbarRefused = false;
    // Fires one second into the fetch, from the event loop that runs while the key press is still
    // being handled. The captured locals are alive then, because this function is waiting inside
    // s.key().
    QTimer::singleShot(1000, [&] {
        busy = s.read("fetchBusy", "running").toBool();
        // click() returns false for a disabled button, so this records that the exit was blocked.
        exitRefused = !s.click("saveButton");
        toolbarRefused = !s.item("homeButton")->isEnabled();
        // Whatever else asks to leave, the screen stays until the fetch returns.
        s.h.setState(QStringLiteral("Home"));
    });
    // Started right before the key press, so the time covers the whole fetch. The limit of 14 s
    // leaves one second of slack below the 15 s that the server waits.
    QElapsedTimer waited;
    waited.start();
    s.key(Qt::Key_Return);
    QVERIFY2(waited.elapsed() >= 14000, "the fetch did not wait for the server");
    QVERIFY(busy);
    QVERIFY(exitRefused);
    QVERIFY(toolbarRefused);
    // The request for Home made during the fetch is honoured afterwards: the loader drops the page
    // and the state changes.
    QTRY_VERIFY(!s.h.find("settingsLoader")->property("item").value<QObject*>());
    QCOMPARE(s.h.state(), QStringLiteral("Home"));
    // The variable applies to the whole process, so it is removed and the configuration reset
    // before the next tests run.
    qunsetenv("VLO_DEPLOYMENT");
    DeploymentConfig::reset();
}

// Seeded as a device that is not a controller, which may log out as well. Accepting the dialog
// must lead to exactly one unregister call.
void TestSettings::logout()
{
    Screen s;
    seed(false);
    QVERIFY(s.open());
    QVERIFY(s.click("logoutButton"));
    QTRY_VERIFY(s.popupOpen("logoutDialog"));
    QCOMPARE(s.read("logoutDialog", "labelwidth").toInt(), 350);
    QCOMPARE(s.text("confirmQuestion"),
             QStringLiteral("Logout from Varlo Shutters for this user?\nThe app will close and you "
                            "will need to login or create a new account on re-starting."));
    recordedCalls().clear();
    // Invokes the dialog's own accept method by name, so the test does not depend on how its
    // buttons are built.
    QMetaObject::invokeMethod(s.h.find("logoutDialog"), "accept");
    QCOMPARE(recordedCalls(), QStringList{"unregister(true)"});
}

// An invalid QVariant lets the real object answer, while true stands for a successful send. After
// a failure the button stays enabled for another try; after success it is disabled so the logs are
// not sent twice.
void TestSettings::sendLogs_data()
{
    QTest::addColumn<bool>("logFile");
    QTest::addColumn<QVariant>("scripted");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabledAfter");
    QTest::newRow("real, log present")
        << true << QVariant() << "Send logs to Vesk Support failed: " + kNotConfigured << true;
    QTest::newRow("real, no log") << false << QVariant()
                                  << "Send logs to Vesk Support failed: No logs to send" << true;
    QTest::newRow("accepted by the mail service")
        << true << QVariant(true) << "Logs sent OK" << false;
}

void TestSettings::sendLogs()
{
    QFETCH(bool, logFile);
    QFETCH(QVariant, scripted);
    QFETCH(QString, text);
    QFETCH(bool, enabledAfter);

    Screen s;
    seed(false);
    QVERIFY(s.open());
    const QString diag = Utils::appDataFolder + QStringLiteral("/logs/diag1.txt");
    // Removed first, so that the row without a log does not find a file left by something else.
    QFile::remove(diag);
    if (logFile)
        QVERIFY(TestSupport::writeFile(diag, "a log line\n"));
    s.h.cloud()->scriptedSendLogs = scripted;
    // Neither button may act while the post waits.
    QVariantList during;
    // Runs in the middle of the send call and captures the state of both buttons at that moment.
    // It refers to locals, so it is taken off again after the click.
    s.h.cloud()->duringSendLogs = [&] {
        during = {s.read("sendLogsButton", "enabled"), s.read("saveButton", "enabled")};
    };
    QCOMPARE(s.text("sendLogsButton"),
             QStringLiteral("Send diagnostic logs if requested by Support"));
    QVERIFY(s.click("sendLogsButton"));
    s.h.cloud()->duringSendLogs = nullptr;
    // This also proves that the hook ran, since the list would otherwise still be empty.
    QCOMPARE(during, (QVariantList{false, false}));
    QCOMPARE(s.text("sendLogsButton"), text);
    QCOMPARE(s.read("sendLogsButton", "enabled").toBool(), enabledAfter);
    QVERIFY(s.read("saveButton", "enabled").toBool());
}

void TestSettings::formFactor_data()
{
    QTest::addColumn<QByteArray>("formFactor");
    QTest::addColumn<QString>("label");
    QTest::newRow("desktop") << QByteArray() << "Days to keep sent orders on this PC";
    QTest::newRow("touch") << QByteArray("touch")
                           << "Days to keep sent orders on this tablet/phone";
}

void TestSettings::formFactor()
{
    QFETCH(QByteArray, formFactor);
    QFETCH(QString, label);

    // Set before the harness is built and kept until the window has loaded, so that the form
    // factor is known throughout the start.
    if (!formFactor.isEmpty())
        qputenv("VLO_FORM_FACTOR", formFactor);
    Screen s;
    seed(true);
    const bool opened = s.open();
    // Removed before the result is checked, because a failing QVERIFY leaves the function at once
    // and the variable would carry over into later tests.
    qunsetenv("VLO_FORM_FACTOR");
    QVERIFY(opened);
    QCOMPARE(s.text("retentionLabel"), label);
    // Opening the log folder is offered only on the desktop, where the click must cause one
    // revealFolder call with the right path.
    QCOMPARE(s.read("openLogsLink", "visible").toBool(), formFactor.isEmpty());
    if (formFactor.isEmpty()) {
        QVERIFY(s.click("openLogsLink"));
        const QString logs = Utils::appDataFolder + QStringLiteral("/logs");
        QCOMPARE(s.h.services().calls,
                 (QList<QPair<QString, QString>>{{QStringLiteral("revealFolder"), logs}}));
    }
}

// An empty "opened" means no service may be called. An empty "message" means the refusal is not
// shown to the user.
void TestSettings::externalLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QVariantMap>("shared");
    QTest::addColumn<QVariantMap>("native");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("message");
    QTest::newRow("terms over https")
        << "termsLink" << QVariantMap() << QVariantMap{{"termsurl", "https://shop.example/terms"}}
        << "https://shop.example/terms"
        << "";
    // Only the scheme differs from the row above: a file address is refused silently.
    QTest::newRow("terms as a local file")
        << "termsLink" << QVariantMap() << QVariantMap{{"termsurl", "file:///etc/passwd"}} << ""
        << "";
    QTest::newRow("review link test")
        << "cuoTestButton" << QVariantMap{{"cuo_s", "https://reviews.example/shop"}}
        << QVariantMap{{"cuo_b", true}, {"cuo_pre", "https://reviews.example/"}}
        << "https://reviews.example/shop"
        << "";
    // Without a prefix there is nothing to compare with, so the link is refused at opening, with
    // no message. In the next row the prefix check comes first and tells the user what is
    // expected.
    QTest::newRow("review link script, no prefix set")
        << "cuoTestButton" << QVariantMap{{"cuo_s", "javascript:x"}} << QVariantMap{{"cuo_b", true}}
        << ""
        << "";
    QTest::newRow("review link script, prefix set")
        << "cuoTestButton" << QVariantMap{{"cuo_s", "javascript:x"}}
        << QVariantMap{{"cuo_b", true}, {"cuo_pre", "https://"}} << ""
        << "The link should start with: https://";
}

void TestSettings::externalLinks()
{
    QFETCH(QString, link);
    QFETCH(QVariantMap, shared);
    QFETCH(QVariantMap, native);
    QFETCH(QString, opened);
    QFETCH(QString, message);

    Screen s;
    s.h.allowWarning(QStringLiteral("Refused to open a link"));
    seed(true);
    seedValues(Utils::iniSettings, shared);
    seedValues(Utils::settings, native);
    QVERIFY(s.open());
    QVERIFY(s.click(link));
    // The whole call list is compared, so a second or different service call fails the test too.
    if (opened.isEmpty())
        QVERIFY(s.h.services().calls.isEmpty());
    else
        QCOMPARE(s.h.services().calls,
                 (QList<QPair<QString, QString>>{{QStringLiteral("openUrl"), opened}}));
    QCOMPARE(s.popupOpen("settingsMessage"), !message.isEmpty());
    if (!message.isEmpty())
        QCOMPARE(s.text("settingsMessageText"), message);
}

// "rereads" tells whether the settings page loads its values again once the editor closes: it does
// after the delivery addresses and does not after the staff list.
void TestSettings::editorsArePlaceholders_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("textItem");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("back");
    QTest::addColumn<bool>("rereads");
    QTest::newRow("delivery addresses") << "businessDetailsButton"
                                        << "businessForm"
                                        << "businessHeader"
                                        << "Delivery Addresses for  C123456 : \nShop Ltd"
                                        << "businessFormBack" << true;
    QTest::newRow("staff") << "staffEditButton"
                           << "staffForm"
                           << "staffTitle"
                           << "Varlo Shutters Surveyors"
                           << "staffBackButton" << false;
}

void TestSettings::editorsArePlaceholders()
{
    QFETCH(QString, button);
    QFETCH(QString, form);
    QFETCH(QString, textItem);
    QFETCH(QString, text);
    QFETCH(QString, back);
    QFETCH(bool, rereads);

    Screen s;
    seed(true);
    QVERIFY(s.open());
    QVERIFY(s.click(button));
    QVERIFY(s.h.find(form));
    QCOMPARE(s.text(textItem), text);
    // Values changed behind the screen show only after the address editor.
    Utils::iniSettings->setValue("markup_d", "300");
    Utils::settings->setValue("showPrices_b", true);
    QVERIFY(s.click(back));
    // The editor sits in a loader of its own, and its item becoming null shows that the settings
    // page is back.
    QTRY_VERIFY(!s.read("settingsFormLoader", "item").value<QObject*>());
    // 100 is the default the page took on when it opened. It turns into 300 only if the page read
    // the store again on return.
    QCOMPARE(s.text("markupField"), QString(rereads ? "300" : "100"));
}

// prepareProcess() comes before QGuiApplication, whose constructor already reads the environment,
// so later changes there would not reach it.
int main(int argc, char* argv[])
{
    prepareProcess();
    QGuiApplication app(argc, argv);
    TestSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings.moc"
