// The delivery-address page in the real main window, opened from the settings screen.
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "tests/app/mainwindowharness.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {
// Makes a controller account with two delivery addresses. The account number has to be the same in
// currSuppAccnt and in the busItems and busNames keys, and the first field of each address is the
// name the settings screen lists. The business name goes to the other store, iniSettings.
void seedController()
{
    appSettings* n = Utils::settings;
    n->setValue(QStringLiteral("regem_s"), QStringLiteral("admin@shop.example"));
    n->setValue(QStringLiteral("userID_s"), QStringLiteral("Admin"));
    n->setValue(QStringLiteral("controller"), true);
    n->setValue(QStringLiteral("currSuppAccnt"), QStringLiteral("C123456"));
    n->setValue(QStringLiteral("busItems/C123456/0"),
                QStringLiteral("Site 0|Acme Ltd|1 Road|AB1 2CD|GB|L0"));
    n->setValue(QStringLiteral("busItems/C123456/1"),
                QStringLiteral("Site 1|Acme Ltd|2 Road|AB1 2CE|GB|L1"));
    Utils::iniSettings->setValue(QStringLiteral("busNames/C123456"), QStringLiteral("Acme Ltd"));
}

// The first item named `name` under `item`, through the visual tree: list rows have no
// object parent to search.
QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    // Null is accepted, so the result of a failed lookup or cast can be passed straight in.
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    // Searches a child's whole subtree before its next sibling, which decides the match when
    // several rows hold items of the same name.
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

// A real mouse click in the middle of the item, scrolled into the settings screen's view
// first; false when it was not clickable.
bool click(MainWindowHarness& h, QObject* object)
{
    QQuickWindow* window = h.window();
    auto* target = qobject_cast<QQuickItem*>(object);
    if (!target || !target->isVisible() || !target->isEnabled())
        return false;
    // Rendering a frame brings the layout up to date, so the positions read below are current.
    window->grabWindow();
    auto* flick = qobject_cast<QQuickItem*>(h.find(QStringLiteral("settingsFlick")));
    if (flick && flick->isAncestorOf(target)) {
        auto* content = flick->property("contentItem").value<QQuickItem*>();
        // Measured within the scrolled content, so the current scroll position does not matter.
        const qreal top = target->mapToItem(content, QPointF(0, 0)).y();
        const qreal maxY = qMax(0.0, flick->property("contentHeight").toReal() - flick->height());
        // Leaves 40 pixels above the target where possible. With a content height of 1500 and a
        // view of 600, maxY is 900: a top of 700 scrolls to 660, 1200 stops at 900 and 20 stays at
        // 0. The qMax above keeps the upper bound from going negative when the content is shorter
        // than the view.
        flick->setProperty("contentY", qBound(0.0, top - 40, maxY));
    }
    // Taken after the scroll, which moves the item within the window.
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    // The spy listens before the click is sent. If another item covers the target and takes the
    // click, nothing is counted and the result is false.
    QSignalSpy clicked(target, SIGNAL(clicked()));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return !clicked.isEmpty();
}
}

class TestBusinessFormWindow : public QObject
{
    Q_OBJECT
private slots:
    void renameShowsOnTheSettingsScreen();
};

void TestBusinessFormWindow::renameShowsOnTheSettingsScreen()
{
    MainWindowHarness h;
    // Seeded before load(), so the window starts with the account already stored.
    seedController();
    QVERIFY(h.load());
    if (h.state() != QLatin1String("SettingStateVLO"))
        h.setState(QStringLiteral("SettingStateVLO"));
    MainWindowHarness::settle();
    QCOMPARE(h.read(QStringLiteral("deliveryNames"), "text").toString(),
             QStringLiteral("Site 0\nSite 1"));

    QObject* details = h.find(QStringLiteral("businessDetailsButton"));
    QVERIFY(details);
    QVERIFY(click(h, details));
    // The form may appear only after some turns of the event loop, so this polls instead of
    // checking once.
    QTRY_VERIFY(h.find(QStringLiteral("businessForm")));
    MainWindowHarness::settle();
    QCOMPARE(h.read(QStringLiteral("businessHeader"), "text").toString(),
             QStringLiteral("Delivery Addresses for  C123456 : \nAcme Ltd"));

    QQuickItem* row = findItem(qobject_cast<QQuickItem*>(h.find(QStringLiteral("businessList"))),
                               QStringLiteral("businessRow0"));
    QVERIFY(row);
    QVERIFY(click(h, findItem(row, QStringLiteral("rowEdit"))));
    QObject* dialog = h.find(QStringLiteral("businessEditDlg"));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QObject* field = h.find(QStringLiteral("deliveryName_e"));
    QVERIFY(field);
    // The expected focus depends on the device: with VLO_FORM_FACTOR set to touch the field must
    // open without it, otherwise the field must already have it.
    QCOMPARE(field->property("activeFocus").toBool(),
             qEnvironmentVariable("VLO_FORM_FACTOR") != QLatin1String("touch"));
    field->setProperty("text", QStringLiteral("Front shop"));
    QVERIFY(click(h, h.find(QStringLiteral("businessEditSave"))));
    // Waits until the dialog is really gone, because the next click goes to a button of the form
    // behind it.
    QTRY_VERIFY(!dialog->property("visible").toBool());

    QVERIFY(click(h, h.find(QStringLiteral("businessFormBack"))));
    // An empty loader shows that the form was unloaded and not merely hidden; the lookup after it
    // confirms this by name.
    QTRY_VERIFY(!h.read(QStringLiteral("settingsFormLoader"), "item").value<QObject*>());
    QVERIFY(!h.find(QStringLiteral("businessForm")));
    // Only the first name may differ from the list checked at the start, and the settings screen
    // must show it without being opened again.
    QCOMPARE(h.read(QStringLiteral("deliveryNames"), "text").toString(),
             QStringLiteral("Front shop\nSite 1"));
    // Checked last, so that it covers warnings from the whole run, including the closing of the
    // form.
    QVERIFY2(h.warnings().isEmpty(), qPrintable(h.warnings().join(QLatin1Char('\n'))));
}

int main(int argc, char* argv[])
{
    prepareProcess();
    QGuiApplication app(argc, argv);
    TestBusinessFormWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_business_form_window.moc"
