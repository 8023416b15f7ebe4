// Order files dropped on the window, and the import dialog for an order that already exists.
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "tests/app/mainwindowharness.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QQuickWindow>
#include <QTest>

namespace {
// Builds a small order as JSON. The doubled backslash leaves \n in the file, which JSON reads as a
// line break, so the name is the first address line. The values are not escaped, so they must hold
// no quotes or backslashes. One arg() call fills all three places, so a "%1" inside a value is not
// replaced again.
QByteArray orderFile(const QString& id, const QString& name, const QString& note)
{
    return QStringLiteral("{\"orderID\":\"%1\",\"custAddr\":\"%2\\n1 High Street\\nTown\","
                          "\"notes\":\"%3 - an order file made for the main window tests\"}")
        .arg(id, name, note)
        .toUtf8();
}

QString root()
{
    // If the variable is unset, the drop files would go to "/drops/" at the root of the file
    // system.
    return qEnvironmentVariable("VLO_TEST_ROOT");
}

void seedRegistered()
{
    Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("a@b.example"));
    Utils::iniSettings->setValue(QStringLiteral("rms_sl"), QStringList{"Lounge"});
}

// Drags `urls` onto the middle of the window and drops them; returns whether the drag was
// accepted.
bool dragAndDrop(QQuickWindow* window, const QList<QUrl>& urls, bool* dropped)
{
    // It can live on the stack because sendEvent() returns only after the window has handled the
    // event.
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint at(window->width() / 2, window->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    const bool accepted = enter.isAccepted();
    // Sent even when the enter event was refused, so a drop that got through all the same would
    // show in `dropped`.
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    *dropped = drop.isAccepted();
    return accepted;
}

void openImportDialog(MainWindowHarness& h, const QString& id, const QString& path, int state,
                      const QString& message)
{
    // The function is found by name, and its four arguments must be QVariants to match the QML
    // signature.
    QMetaObject::invokeMethod(h.find(QStringLiteral("mainPage")), "openImportDialog",
                              Q_ARG(QVariant, id), Q_ARG(QVariant, path), Q_ARG(QVariant, state),
                              Q_ARG(QVariant, message));
}

void acceptImportDialog(MainWindowHarness& h, int choice)
{
    QObject* dialog = h.find(QStringLiteral("importDialog"));
    // Waits until the dialog is fully open. A timeout returns from this helper only, so the
    // calling test goes on to its own checks.
    QTRY_VERIFY(dialog->property("opened").toBool());
    // Set before accept(), which acts on the current choice: the tests pass 1 for replace and -1
    // for nothing chosen.
    dialog->setProperty("choice", choice);
    QMetaObject::invokeMethod(dialog, "accept");
    // Gives work queued by accept() time to run before the caller looks at the result.
    QTest::qWait(50);
}
}

class TestDropImport : public QObject
{
    Q_OBJECT
private slots:
    void drop_data();
    void drop();
    void importDialogShowsDataAsText();
    void noChoiceOpensTheDialogAgain();
    void replace_data();
    void replace();
};

void TestDropImport::drop_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("accepted");
    // The space in "a b.vlo" is written as %20 in an encoded URL, so the import works only if the
    // path is decoded.
    QTest::newRow("two order files") << QStringList{"a b.vlo", "x.vlo"} << true;
    // The extension is matched with its case, so "VLO" is refused.
    QTest::newRow("upper-case extension") << QStringList{"a b.VLO"} << false;
    QTest::newRow("text file") << QStringList{"a b.txt"} << false;
    // The first file decides: a text file in front refuses the whole drop, although an order file
    // follows.
    QTest::newRow("order file second") << QStringList{"notes.txt", "x.vlo"} << false;
}

void TestDropImport::drop()
{
    QFETCH(QStringList, names);
    QFETCH(bool, accepted);
    MainWindowHarness h;
    seedRegistered();
    const QString dir = root() + QStringLiteral("/drops/");
    QList<QUrl> urls;
    for (int i = 0; i < names.size(); ++i) {
        // Each file gets its own order id, DROP-1, DROP-2 and so on, so the orders folder shows
        // which of them was imported.
        const QString id = QStringLiteral("DROP-%1").arg(i + 1);
        QVERIFY(TestSupport::writeFile(dir + names[i], orderFile(id, "Ann Smith", names[i])));
        urls.append(QUrl::fromLocalFile(dir + names[i]));
    }
    QVERIFY(h.load());
    // Starting on Review makes both results visible: an import moves to Customer, and a refused
    // drop must leave the screen alone.
    h.setState(QStringLiteral("Review"));

    bool dropped = false;
    QCOMPARE(dragAndDrop(h.window(), urls, &dropped), accepted);
    QCOMPARE(dropped, accepted);
    // An imported order opens on the customer screen (closeOrder, then openOrder).
    QCOMPARE(h.state(), accepted ? QStringLiteral("Customer") : QStringLiteral("Review"));

    if (!accepted)
        return;
    // Only the first file, found through its decoded path, is imported.
    QVERIFY(QFile::exists(Utils::ordersFolder + QStringLiteral("DROP-1")));
    // For rows with a single file this holds anyway; it matters for the row with two order files.
    QVERIFY(!QFile::exists(Utils::ordersFolder + QStringLiteral("DROP-2")));
}

void TestDropImport::importDialogShowsDataAsText()
{
    MainWindowHarness h;
    seedRegistered();
    QVERIFY(h.load());
    // The path need not exist, because the dialog is only looked at and then dismissed. The id and
    // the message carry tags to show that neither is rendered as markup.
    openImportDialog(h, QStringLiteral("<b>X</b>"), QStringLiteral("/tmp/x.vlo"), 2,
                     QStringLiteral("This order for customer: <b>&lt;img src=x&gt;</b>"));
    QObject* dialog = h.find(QStringLiteral("importDialog"));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(dialog->property("modal").toBool(), true);
    QObject* title = h.find(QStringLiteral("importTitle"));
    QCOMPARE(title->property("text").toString(), QStringLiteral("Import order ref <b>X</b>"));
    QCOMPARE(title->property("textFormat").toInt(), 0); // Text.PlainText
    QCOMPARE(h.read("importOpen", "text").toString(), QStringLiteral("Open the existing order"));
    QCOMPARE(h.read("importReplace", "text").toString(),
             QStringLiteral("Replace the existing order"));
    QCOMPARE(h.read("importCopy", "text").toString(),
             QStringLiteral("Make a copy with a new Order Ref"));
    // Escape closes the dialog without accepting it, so nothing is imported.
    QTest::keyClick(h.window(), Qt::Key_Escape);
    QTRY_VERIFY(!dialog->property("visible").toBool());
}

void TestDropImport::noChoiceOpensTheDialogAgain()
{
    MainWindowHarness h;
    seedRegistered();
    QVERIFY(h.load());
    openImportDialog(h, QStringLiteral("N-1"), QStringLiteral("/tmp/n.vlo"), 2,
                     QStringLiteral("?"));
    // Accepting with nothing chosen must neither open nor import an order, so the dialog has to
    // come back and the screen stays on Home.
    acceptImportDialog(h, -1);
    QObject* dialog = h.find(QStringLiteral("importDialog"));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(h.state(), QStringLiteral("Home"));
}

void TestDropImport::replace_data()
{
    QTest::addColumn<bool>("vanished");
    QTest::newRow("import file present") << false;
    QTest::newRow("import file vanished") << true;
}

// Accepts the import of an order whose id is already stored, once with the import file in place
// and once after it has gone. The two versions differ in customer name and note, so the content of
// a file tells which one it holds.
void TestDropImport::replace()
{
    QFETCH(bool, vanished);
    MainWindowHarness h;
    seedRegistered();
    QVERIFY(h.load());

    // A stored order is a file named after its id, with no extension.
    const QString existing = Utils::ordersFolder + QStringLiteral("R-1");
    const QByteArray before = orderFile("R-1", "Ann Smith", "the order on this device");
    QVERIFY(TestSupport::writeFile(existing, before));
    const QString import = root() + QStringLiteral("/drops/r.vlo");
    const QByteArray imported = orderFile("R-1", "Bob Jones", "the order passed on");
    QVERIFY(TestSupport::writeFile(import, imported));
    // The store logs the failed load of a vanished file at critical level, in its own words.
    if (vanished)
        h.allowWarning(QStringLiteral("Couldn't read order. \"%1\" \"No such file or directory\"")
                           .arg(import));

    // R-1 is already stored, so this brings up the import dialog. In the vanished row the file is
    // removed only after this call, so that it disappears while the dialog is waiting for an
    // answer.
    QMetaObject::invokeMethod(h.order(), "incomingOrderFile", Q_ARG(QString, import));
    if (vanished)
        QVERIFY(QFile::remove(import));
    // Choice 1 replaces the stored order.
    acceptImportDialog(h, 1);

    if (vanished) {
        // A failed import must leave the stored order byte for byte as it was, and must not leave
        // Home.
        QCOMPARE(TestSupport::readFile(existing), before);
        QCOMPARE(h.state(), QStringLiteral("Home"));
        return;
    }
    QCOMPARE(h.state(), QStringLiteral("Customer"));
    // The customer screen may already have saved the loaded import over its stored copy.
    QVERIFY(TestSupport::readFile(existing).contains("Bob Jones"));
    // Replaced orders are kept in the "b" folder below the orders folder.
    QDir backups(Utils::ordersFolder + QStringLiteral("b"));
    // The test does not rely on the name of the backup: one file whose bytes equal the old order
    // is enough.
    bool backedUp = false;
    for (const QString& name : backups.entryList(QDir::Files))
        backedUp = backedUp || TestSupport::readFile(backups.filePath(name)) == before;
    QVERIFY(backedUp);
}

int main(int argc, char* argv[])
{
    // The application object may be made only after this set-up.
    prepareProcess();
    QGuiApplication app(argc, argv);
    TestDropImport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dropimport.moc"
