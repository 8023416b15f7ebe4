// One order from a fresh device to the supplier: login, a priced item, review, completion and
// sending, through the real screens of the application against the local cloud.
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "tests/e2e/e2eharness.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

// Walks one order through the application and then checks what arrived outside it. The slots build
// on each other and run in the order declared: initTestCase() empties the peer folders and notes
// the device count, loginToHome() turns the fresh device into a logged-in one, and
// orderToSupplier() starts from the Home screen this leaves. Screens are reached by waiting for a
// state and then for an item inside that screen's loader. The final checks compare the FTP folder,
// the mail spool and the "posted/" folder by the order ID read from the footer.
class TestE2eSend : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void loginToHome();
    void orderToSupplier();

private:
    // The store's device number before the login; loginToHome() expects exactly one more
    // afterwards.
    int m_devices = 0;
};

namespace {
// Milliseconds for steps that wait on the network: the login with its fetches, and the whole
// sending chain.
const int kNetwork = 60000;
const QString kDevices = QStringLiteral("demo@vesk.example/nxtdev");

// Gives an empty object when the file is missing or holds no JSON object; callers notice by the
// absent fields.
QJsonObject readJson(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object()
                                       : QJsonObject();
}

// The spooled messages: their fields as name → values, with the attachments' file names.
QList<QMultiMap<QString, QString>> spooledMail()
{
    QList<QMultiMap<QString, QString>> out;
    QDir spool(E2e::mailSpool());
    QStringList names = spool.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The folder names are numbers, and as text "10" would sort before "2".
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    for (const QString& n : names) {
        // A multimap, because one message can carry several fields of the same name, such as two
        // attachments.
        QMultiMap<QString, QString> fields;
        const QJsonArray list =
            readJson(spool.filePath(n) + QStringLiteral("/message.json"))["fields"].toArray();
        for (const QJsonValue& v : list) {
            const QJsonArray pair = v.toArray();
            const QString name = pair.at(0).toString();
            // An attachment's value is an object, of which only the file name is kept; other
            // values are plain text.
            fields.insert(name,
                          pair.at(1).isObject() ? pair.at(1)["name"].toString()
                                                : pair.at(1).toString());
        }
        out << fields;
    }
    return out;
}
}

void TestE2eSend::initTestCase()
{
    QVERIFY(QTest::qWaitForWindowExposed(E2e::window()));
    E2e::window()->resize(1024, 700);
    QVERIFY(!E2e::stackDir().isEmpty());
    // The stack is shared with the fault run: start from an empty supplier folder and spool.
    QVERIFY(E2e::clearPeerFolders());
    m_devices = E2e::storedObject(QStringLiteral("accounts"), kDevices).trimmed().toInt();
    // toInt() gives 0 for an object that is missing or not a number, so this also proves that the
    // store can be read before the login is judged by it.
    QVERIFY(m_devices > 0);
}

void TestE2eSend::loginToHome()
{
    // A fresh device opens the registration screen.
    QTRY_COMPARE(E2e::state(), QStringLiteral("RegisterState"));
    // Searches stay within the screen's loader because names repeat: the customer screen has a
    // "nextButton" too.
    QObject* screen = E2e::find(QStringLiteral("registerLoader"));
    QTRY_VERIFY(E2e::item(QStringLiteral("loginChoice"), screen));
    QVERIFY(E2e::click(QStringLiteral("loginChoice"), screen));
    QVERIFY(E2e::click(QStringLiteral("nextButton"), screen));
    QTRY_VERIFY(E2e::item(QStringLiteral("loginForm"), screen)->isVisible());
    QVERIFY(E2e::type(QStringLiteral("regem_s2"), QStringLiteral("demo@vesk.example"), screen));
    QVERIFY(E2e::type(QStringLiteral("acntpasswd"), QStringLiteral("demo1234"), screen));
    QVERIFY(E2e::click(QStringLiteral("loginButton"), screen));

    QTRY_COMPARE_WITH_TIMEOUT(E2e::state(), QStringLiteral("Home"), kNetwork);
    QCOMPARE(Utils::settings->value(QStringLiteral("regem_s")).toString(),
             QStringLiteral("demo@vesk.example"));
    // The login took one device number.
    QCOMPARE(E2e::storedObject(QStringLiteral("accounts"), kDevices).trimmed().toInt(),
             m_devices + 1);
    // The lead time comes from the login's last fetch, the supplier's stock file.
    QTRY_VERIFY_WITH_TIMEOUT(
        !E2e::find(QStringLiteral("leadTimeLine"))->property("text").toString().isEmpty(),
        kNetwork);
    QQuickItem* notice = E2e::item(QStringLiteral("compLoader"));
    // The loader must hold nothing, so no notice lies over the Home screen when the picture is
    // taken and the next slot clicks.
    QVERIFY(!notice->property("item").value<QObject*>());
    QVERIFY(E2e::item(QStringLiteral("homePage"))->isVisible());
    // VLO_PICTURE_DIR has to be a string literal from the build, since it is joined with the file
    // name at compile time.
    const QString picture = QStringLiteral(VLO_PICTURE_DIR "/home-after-login.png");
    QVERIFY(E2e::savePicture(picture));
    qInfo() << "picture of the home screen after the login:" << picture;
}

// Each step waits for the state it leads to before looking anything up, because a loader fills its
// screen only after the change. A failed check returns at once, so later steps never act on the
// wrong screen.
void TestE2eSend::orderToSupplier()
{
    QVERIFY(E2e::click(QStringLiteral("newOrderButton")));
    QTRY_COMPARE(E2e::state(), QStringLiteral("Customer"));
    QObject* customer = E2e::find(QStringLiteral("customerLoader"));
    QTRY_VERIFY(E2e::item(QStringLiteral("orderRefField"), customer));
    QVERIFY(E2e::type(QStringLiteral("orderRefField"), QStringLiteral("Ref 1"), customer));
    QVERIFY(E2e::click(QStringLiteral("nextButton"), customer));
    QTRY_COMPARE(E2e::state(), QStringLiteral("Capture"));

    // A new order asks for the room first.
    QObject* capture = E2e::find(QStringLiteral("captureLoader"));
    QTRY_VERIFY(E2e::find(QStringLiteral("roomDialog"), capture));
    QObject* rooms = E2e::find(QStringLiteral("roomDialog"), capture);
    // Finding the dialog is not enough: "opened" turns true when its opening has finished, and
    // only then are its controls ready for clicks.
    QTRY_VERIFY(rooms->property("opened").toBool());
    QVERIFY(E2e::choose(QStringLiteral("roomCombo"), QStringLiteral("Hall"), rooms));
    QVERIFY(E2e::clickButton(rooms, QStringLiteral("OK")));
    // A dialog that is still closing can lie over the fields that are typed into next.
    QTRY_VERIFY(!rooms->property("visible").toBool());
    QVERIFY(E2e::type(QStringLiteral("widthField"), QStringLiteral("700"), capture));
    QVERIFY(E2e::type(QStringLiteral("heightField"), QStringLiteral("1200"), capture));
    // The required choices, none of them priced; then the item has no warning left.
    QVERIFY(E2e::choose(QStringLiteral("colourCombo"), QStringLiteral("Pure White"), capture));
    QVERIFY(E2e::choose(QStringLiteral("louvreCombo"), QStringLiteral("63mm"), capture));
    QVERIFY(
        E2e::choose(QStringLiteral("shutterStyleCombo"), QStringLiteral("Full Height"), capture));
    QVERIFY(E2e::choose(QStringLiteral("frameStyleCombo"), QStringLiteral("Classic"), capture));
    QVERIFY(E2e::type(QStringLiteral("panelConfigField"), QStringLiteral("LR"), capture));
    // The price follows from the entries above and is waited for; since the choices carry no price
    // of their own, it is the item's bare price.
    QTRY_COMPARE(E2e::find(QStringLiteral("priceField"), capture)->property("text").toString(),
                 QStringLiteral("253.00"));
    QTRY_COMPARE(E2e::find(QStringLiteral("warningsTipText"), capture)->property("text").toString(),
                 QString());

    // A new order starts confirmed: "Customer quote only" is unticked, as a controller needs
    // it to send.
    QVERIFY(E2e::click(QStringLiteral("reviewButton")));
    QTRY_COMPARE(E2e::state(), QStringLiteral("Review"));
    QObject* review = E2e::find(QStringLiteral("reviewLoader"));
    QTRY_VERIFY(E2e::find(QStringLiteral("reviewScreen"), review)->property("opened").toBool());
    QQuickItem* quote = E2e::item(QStringLiteral("quoteBox"), review);
    // Visible and enabled first, so that the unticked box below is one the user could really have
    // ticked.
    QVERIFY(quote->isVisible() && quote->isEnabled());
    QVERIFY(!quote->property("checked").toBool());

    QVERIFY(E2e::click(QStringLiteral("completeButton")));
    QTRY_COMPARE(E2e::state(), QStringLiteral("Complete"));
    QObject* complete = E2e::find(QStringLiteral("completeLoader"));
    QTRY_VERIFY(E2e::item(QStringLiteral("businessCombo"), complete));
    // Compared as QVariant: a property that does not exist gives an invalid value and fails here,
    // where an empty text could hide it.
    QCOMPARE(E2e::find(QStringLiteral("businessCombo"), complete)->property("currentText"),
             QVariant(QStringLiteral("Demo Shutters Ltd")));
    QVERIFY(E2e::choose(QStringLiteral("optionCombo"), QStringLiteral("Collect"), complete));
    const QString blocking =
        E2e::find(QStringLiteral("completeScreen"), complete)->property("blockingText").toString();
    // The screen's own reason for refusing completion is printed when there is one.
    QVERIFY2(blocking.isEmpty(), qPrintable(blocking));
    QVERIFY(E2e::click(QStringLiteral("sendChoice"), complete));
    QTRY_VERIFY(E2e::item(QStringLiteral("okButton"), complete)->isEnabled());
    // Read before sending, while the footer still shows this order. The checks on the file, the
    // mail and the folder all use it.
    const QString orderID = E2e::find(QStringLiteral("footerOrderID"))->property("text").toString();
    QVERIFY(!orderID.isEmpty());
    // Cleared just before the order is completed, so the empty report awaited below can only come
    // from this run.
    E2e::reports().clear();
    QVERIFY(E2e::click(QStringLiteral("okButton"), complete));
    QObject* confirm = E2e::find(QStringLiteral("completeConfirm"), complete);
    QTRY_VERIFY(confirm->property("opened").toBool());
    QVERIFY(E2e::clickButton(confirm, QStringLiteral("Yes")));

    // The chain runs on the saved-orders screen and ends on an empty report.
    QTRY_COMPARE(E2e::state(), QStringLiteral("SavedOrders"));
    QTRY_VERIFY_WITH_TIMEOUT(E2e::reports().contains(QString()), kNetwork);
    // The wait accepts an empty report anywhere in the list; this makes sure that no failure text
    // followed it.
    QCOMPARE(E2e::reports().last(), QString());
    QObject* saved = E2e::find(QStringLiteral("savedLoader"));
    QTRY_VERIFY(!E2e::item(QStringLiteral("sendProgress"), saved)->isVisible());

    // The supplier's file, named after the account and holding the order's ID.
    const QStringList xml = QDir(E2e::ftpOrders()).entryList(QDir::Files);
    // Exactly one, which holds only because initTestCase() emptied the folder.
    QCOMPARE(xml.size(), 1);
    // The account number is fixed and the digits after it may vary: "Shutter_C123456_17.xml"
    // passes, while the anchors reject a temporary name with something added at either end.
    QVERIFY2(QRegularExpression(QStringLiteral("^Shutter_C123456_\\d+\\.xml$"))
                 .match(xml.first())
                 .hasMatch(),
             qPrintable(xml.first()));
    QFile file(E2e::ftpOrders() + QLatin1Char('/') + xml.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray body = file.readAll();
    QVERIFY2(body.contains(" CustOrderID=\"" + orderID.toUtf8() + '"'), body.constData());

    // The supplier's mail with that file, and the confirmation with the order object.
    const auto mail = spooledMail();
    QCOMPARE(mail.size(), 2);
    int supplier = -1;
    int confirmation = -1;
    // The two messages may lie in the spool in either order, so they are told apart by their
    // attachments and not by position.
    for (int i = 0; i < mail.size(); ++i) {
        const QStringList files = mail.at(i).values(QStringLiteral("attachment"));
        if (files.contains(xml.first()))
            supplier = i;
        if (files.contains(orderID + QStringLiteral(".vlo")))
            confirmation = i;
    }
    QVERIFY2(supplier >= 0, "no supplier mail with the XML");
    // The indexes must differ: a single mail carrying both attachments would not count as two.
    QVERIFY2(confirmation >= 0 && confirmation != supplier, "no confirmation with the order");
    QCOMPARE(mail.at(supplier).value(QStringLiteral("to")),
             QStringLiteral("orders@supplier.example"));

    // The order lies in "posted/", marked sent and received, and nothing is left to post.
    const QString posted = Utils::ordersFolder + QStringLiteral("posted/") + orderID;
    // An unreadable or missing file gives an empty object, so the next check reports the path in
    // place of a missing date.
    const QJsonObject order = readJson(posted);
    QVERIFY2(!order.isEmpty(), qPrintable(posted));
    QVERIFY(!order.value(QStringLiteral("sentDate")).toString().isEmpty());
    QVERIFY(!order.value(QStringLiteral("supplierRcpt")).toString().isEmpty());
    QCOMPARE(QDir(Utils::ordersFolder + QStringLiteral("post/")).entryList(QDir::Files),
             QStringList());
}

int main(int argc, char** argv)
{
    // No device is prepared here, unlike in the fault run: the test needs the registration screen
    // of a fresh start.
    TestE2eSend test;
    return E2e::run(argc, argv, &test);
}

#include "tst_e2e_send.moc"
