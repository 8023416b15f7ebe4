// The staff screen reached from the settings screen of the real main window.
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "tests/app/mainwindowharness.h"
#include "tests/support/testsupport.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {
// The keys go to the window, which passes them to the item with active focus, so the caller must
// set the focus first. Stops at the terminating zero.
void typeKeys(QWindow* window, const char* keys)
{
    for (const char* c = keys; *c; ++c)
        QTest::keyClick(window, *c);
}
}

class TestStaffFormWindow : public QObject
{
    Q_OBJECT
private slots:
    void addFromTheSettingsScreen();

private:
    bool click(MainWindowHarness& h, const QString& name);
};

// Clicks the middle of a named item with a real mouse event and tells whether the item emitted
// clicked. A missing, hidden or disabled item gives false without a click, and so does a click
// that something lying on top takes.
bool TestStaffFormWindow::click(MainWindowHarness& h, const QString& name)
{
    auto* target = qobject_cast<QQuickItem*>(h.find(name));
    if (!target || !target->isVisible() || !target->isEnabled())
        return false;
    // The picture is thrown away; grabbing renders a frame, which brings pending layout up to date
    // before the position is read.
    h.window()->grabWindow();
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    // The string form of the signal is needed because QQuickItem itself declares no clicked(); it
    // is looked up on the actual item at run time.
    QSignalSpy clicked(target, SIGNAL(clicked()));
    QTest::mouseClick(h.window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return !clicked.isEmpty();
}

void TestStaffFormWindow::addFromTheSettingsScreen()
{
    MainWindowHarness h;
    // The broken record below raises this warning, so it has to be allowed before load() reads the
    // settings.
    h.allowWarning(QStringLiteral("fault in staff entries"));
    Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("shop@example.com"));
    Utils::settings->setValue(QStringLiteral("userID_s"), QStringLiteral("Admin"));
    Utils::settings->setValue(QStringLiteral("controller"), true);
    Utils::iniSettings->setValue(QStringLiteral("staff/1"),
                                 QStringLiteral("Admin:Administrator::"));
    Utils::iniSettings->setValue(QStringLiteral("staff/2"), QStringLiteral("FT:Fitter Three::"));
    // Two fields instead of four: the entry is expected to be left out of the staff field, which
    // shows "Admin,FT".
    Utils::iniSettings->setValue(QStringLiteral("staff/3"), QStringLiteral("Broken:record"));
    QVERIFY(h.load());
    if (h.state() != QLatin1String("SettingStateVLO"))
        h.setState(QStringLiteral("SettingStateVLO"));
    QTRY_COMPARE(h.read("staffField", "text").toString(), QStringLiteral("Admin,FT"));

    // "Edit..." sits low on the settings page; its click is what the test is about, not the
    // scrolling to it.
    QObject* edit = h.find(QStringLiteral("staffEditButton"));
    QVERIFY(edit);
    QMetaObject::invokeMethod(edit, "clicked");
    QTRY_VERIFY(h.find(QStringLiteral("staffForm")));
    MainWindowHarness::settle();

    QVERIFY(click(h, QStringLiteral("addSurveyorButton")));
    QTRY_VERIFY(h.read(QStringLiteral("staffEditDlg"), "opened").toBool());
    auto* user = qobject_cast<QQuickItem*>(h.find(QStringLiteral("userIdField")));
    QVERIFY(user);
    user->forceActiveFocus();
    typeKeys(h.window(), "KL");
    auto* full = qobject_cast<QQuickItem*>(h.find(QStringLiteral("fullNameField")));
    full->forceActiveFocus();
    typeKeys(h.window(), "Kay Lee");
    QVERIFY(click(h, QStringLiteral("staffSaveButton")));
    // The dialog must be gone before the next click, or it could catch the click meant for the
    // Back button.
    QTRY_VERIFY(!h.read(QStringLiteral("staffEditDlg"), "visible").toBool());

    QVERIFY(click(h, QStringLiteral("staffBackButton")));
    QTRY_VERIFY(!h.find(QStringLiteral("staffForm")));
    QCOMPARE(h.read("staffField", "text").toString(), QStringLiteral("Admin,FT,KL"));
    // Saving numbers the valid entries in order: Admin is 1, FT is 2, and KL takes 3, replacing
    // the broken record. The QSettings:: qualifier reads the stored text through the base class.
    QCOMPARE(Utils::iniSettings->QSettings::value(QStringLiteral("staff/3")).toString(),
             QStringLiteral("KL:Kay Lee::"));
    // The harness fails on any other warning as it comes; the stored broken record gave one.
    QCOMPARE(h.warnings(), QStringList{QStringLiteral("fault in staff entries")});
}

int main(int argc, char* argv[])
{
    // Comes before QGuiApplication for the same reason the test has its own main(): the
    // preparation must precede Qt's start.
    prepareProcess();
    QGuiApplication app(argc, argv);
    TestStaffFormWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_staff_form_window.moc"
