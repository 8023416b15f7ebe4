// Passing an order to another user through the real main window and both real screens.
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "tests/app/mainwindowharness.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlProperty>
#include <QRegularExpression>
#include <QTest>

namespace {
// Fills the shared settings and has to run before load(), so that the window starts with this
// account. The recipient in xfer is a full name, while each staff entry pairs a user id with a
// name: "bob:Bob Ray:2:1" is the entry that ties "Bob Ray" to the "bob" expected in the queued
// file.
void seedAccount()
{
    Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("a@b.example"));
    Utils::settings->setValue(QStringLiteral("userName_s"), QStringLiteral("Ann Lee"));
    Utils::settings->setValue(QStringLiteral("userID_s"), QStringLiteral("ann"));
    Utils::settings->setValue(QStringLiteral("xfer"), QStringLiteral("Bob Ray"));
    Utils::iniSettings->setValue(QStringLiteral("rms_sl"), QStringList{QStringLiteral("Lounge")});
    Utils::iniSettings->setValue(QStringLiteral("staff/s0"), QStringLiteral("ann:Ann Lee:1:1"));
    Utils::iniSettings->setValue(QStringLiteral("staff/s1"), QStringLiteral("bob:Bob Ray:2:1"));
}

QString text(MainWindowHarness& h, const char* objectName)
{
    return h.read(QString::fromLatin1(objectName), "text").toString();
}
}

class TestCustomerMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void transferLeavesTheOrderQueuedForTheUser();
};

void TestCustomerMainWindow::transferLeavesTheOrderQueuedForTheUser()
{
    MainWindowHarness h;
    seedAccount();
    QVERIFY(h.load());
    QCOMPARE(h.state(), QStringLiteral("Home"));

    h.order()->newOrder();
    h.order()->set_manOrderID(QStringLiteral("Lowe kitchen"));
    // Kept here because the transfer clears the order's own id, and the file paths checked at the
    // end are built from it.
    const QString id = h.order()->orderID();
    h.setState(QStringLiteral("Customer"));
    MainWindowHarness::settle();

    QObject* send = h.find(QStringLiteral("transferSend"));
    QVERIFY(send);
    QVERIFY(h.read(QStringLiteral("transferRow"), "visible").toBool());
    // Invoking clicked by name does not heed the enabled state, so the test first waits until a
    // user could press the button too.
    QTRY_VERIFY(send->property("enabled").toBool());
    QMetaObject::invokeMethod(send, "clicked");
    QObject* dialog = h.find(QStringLiteral("transferDialog"));
    // Opening may take several turns of the event loop, so this polls instead of testing once.
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(text(h, "transferQuestion"), QStringLiteral("Transfer this order to Bob Ray? "));
    QMetaObject::invokeMethod(dialog, "accept");
    MainWindowHarness::settle();

    QCOMPARE(h.state(), QStringLiteral("SavedOrders"));
    // After the transfer the main window holds no current order; the order lives on in the queued
    // file alone.
    QVERIFY(h.order()->orderID().isEmpty());
    const QString queued = VeskOrder::orderPath(id, VeskOrder::ForTransfer);
    QVERIFY2(QFile::exists(queued), qPrintable(queued));
    const QJsonObject json = QJsonDocument::fromJson(TestSupport::readFile(queued)).object();
    // The file carries the user id, not the name shown in the question: "Bob Ray" has become
    // "bob".
    QCOMPARE(json.value(QStringLiteral("xto")).toString(), QStringLiteral("bob"));
    // The order is moved, not copied: its in-progress path is gone and the orders folder lists no
    // files.
    QVERIFY(!QFile::exists(VeskOrder::orderPath(id, VeskOrder::InProgress)));
    QCOMPARE(QDir(Utils::ordersFolder).entryList(QDir::Files), QStringList());

    // The cloud object is not configured: the screen shows its word and claims nothing.
    const QRegularExpression claim(QStringLiteral("sent|transferred|success"),
                                   QRegularExpression::CaseInsensitiveOption);
    QCOMPARE(text(h, "resultText"), CloudComms::notConfiguredText());
    QVERIFY(!claim.match(text(h, "warningText")).hasMatch());
    // The one queued file must also appear as one row on the screen that is now open.
    QCOMPARE(h.read(QStringLiteral("queuedView"), "count").toInt(), 1);
    QVERIFY(h.warnings().isEmpty());
}

int main(int argc, char* argv[])
{
    // Has to come before the application object, which QTEST_MAIN would create first; hence the
    // separate main().
    prepareProcess();
    QGuiApplication app(argc, argv);
    TestCustomerMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_customer_mainwindow.moc"
