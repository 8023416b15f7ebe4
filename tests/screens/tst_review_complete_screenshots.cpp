// Pictures of the review and completion screens, the address dialog and the real document
// view in the real main window, left in the build tree for a reviewer.
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "tests/app/mainwindowharness.h"
#include "tests/support/testsupport.h"

#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QTest>

class TestReviewCompleteScreenshots : public QObject
{
    Q_OBJECT
private slots:
    void pictures();
};

namespace {

// The values here have to agree with the settings written in pictures(): "Beta Ltd" is the name of
// C222222, "North" is in that business's list, "Deliver" is one of the list1_sl choices, and
// Lounge and Hall are the stored rooms. The orderID equals the file name the order is saved under.
// The second item carries a warning, so the pictures are taken with one plain and one flagged
// item.
const char* const kOrder =
    "{\"orderID\":\"260101-PIC-1\",\"confirm\":true,\"manOrderID\":\"Ref 7\","
    "\"custName\":\"Ann Smith\",\"custAddr\":\"Ann Smith\\n12 High Street\\nLeeds\","
    "\"items\":["
    "{\"room\":\"Lounge\",\"width\":1000,\"drop\":1200,\"product\":\"Varlo Classic\","
    "\"item_price\":\"300.00\",\"extras_price\":\"100.00\","
    "\"calc\":{\"rrp\":300,\"custDiscPcnt\":5},"
    "\"options\":[{\"group\":\"Louvre Size\",\"description\":\"64mm\",\"price\":\"100.00\"}]},"
    "{\"room\":\"Hall\",\"width\":900,\"drop\":1200,\"product\":\"Varlo Classic\","
    "\"item_price\":\"500.00\",\"extras_price\":\"100.00\",\"warnings\":[\"Too wide\"]}],"
    "\"props\":{\"AccountName\":\"Beta Ltd\",\"list1sel_s\":\"Deliver\",\"delAddr\":\"North\","
    "\"da_used\":true,\"da_name\":\"Bob\",\"da_street\":\"High Street\",\"da_city\":\"London\","
    "\"da_postcode\":\"W1 1AA\",\"da_phone\":\"07123456789\",\"da_country\":\"GBR\"}}";

// The picture has the window's size and is not all one colour; it is saved as `name`.
void savePicture(QQuickWindow* window, const QString& name)
{
    // Keeps the event loop running for 300 ms, which gives bindings, layout and transitions time
    // to finish before the grab.
    QTest::qWait(300);
    const QImage picture = window->grabWindow();
    QVERIFY(!picture.isNull());
    // The grab is in device pixels: a window of 1024 by 700 at a ratio of 2 gives a picture of
    // 2048 by 1400.
    QCOMPARE(picture.size(), window->size() * window->effectiveDevicePixelRatio());
    const QRgb first = picture.pixel(0, 0);
    bool varied = false;
    // Samples every seventh pixel in both directions and stops at the first that differs from the
    // top left corner. At 1024 by 700 that is at most 147 by 100, or 14700 pixels, for a picture
    // of one colour.
    for (int y = 0; y < picture.height() && !varied; y += 7) {
        for (int x = 0; x < picture.width() && !varied; x += 7)
            varied = picture.pixel(x, y) != first;
    }
    QVERIFY(varied);
    // VLO_PICTURE_DIR must be defined by the build as a string literal, because it is joined to
    // "/" at compile time.
    const QString file = QStringLiteral(VLO_PICTURE_DIR "/") + name;
    QVERIFY(picture.save(file));
    qInfo() << "picture:" << file;
}

}

void TestReviewCompleteScreenshots::pictures()
{
    MainWindowHarness h;
    h.stubWebViews(false);
    Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("a@b.example"));
    Utils::settings->setValue(QStringLiteral("showPrices_b"), true);
    Utils::settings->setValue(QStringLiteral("revDet_b"), true);
    Utils::settings->setValue(QStringLiteral("controller"), true);
    Utils::settings->setValue(QStringLiteral("list1_sl"), QStringLiteral("Collect,Deliver"));
    Utils::iniSettings->setValue(QStringLiteral("rms_sl"), QStringList{"Lounge", "Hall"});
    Utils::iniSettings->setValue(QStringLiteral("busNames/C111111"), QStringLiteral("Alpha Ltd"));
    Utils::iniSettings->setValue(QStringLiteral("busNames/C222222"), QStringLiteral("Beta Ltd"));
    Utils::iniSettings->setValue(QStringLiteral("buslist/C222222"), QStringList{"North", "South"});
    const QString id = QStringLiteral("260101-PIC-1");
    // The file name is the order id, which is how loadOrder() finds it further down.
    QVERIFY(TestSupport::writeFile(Utils::ordersFolder + id, QByteArray(kOrder)));
    QVERIFY(h.load());
    h.window()->resize(1024, 700);
    // A window that is not yet exposed may not have rendered, so the grabs wait for this.
    QVERIFY(QTest::qWaitForWindowExposed(h.window()));
    QVERIFY(h.order()->loadOrder(id, VeskOrder::InProgress, false));

    h.setState(QStringLiteral("Review"));
    QVERIFY(h.find(QStringLiteral("reviewScreen")));
    savePicture(h.window(), QStringLiteral("review-screen.png"));

    h.setState(QStringLiteral("Complete"));
    QObject* screen = h.find(QStringLiteral("completeScreen"));
    QVERIFY(screen);
    QVERIFY(h.read("businessCombo", "visible").toBool());
    QVERIFY(h.read("dropBox", "checked").toBool());
    savePicture(h.window(), QStringLiteral("complete-form.png"));

    QVERIFY(QMetaObject::invokeMethod(screen, "openAddressDialog"));
    QObject* dialog = screen->property("addressDialog").value<QObject*>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    savePicture(h.window(), QStringLiteral("complete-dialog.png"));
    QVERIFY(QMetaObject::invokeMethod(dialog, "reject"));
    // Waits until the screen has let go of the dialog, so that the viewer does not open while the
    // dialog is still closing.
    QTRY_VERIFY(!screen->property("addressDialog").value<QObject*>());

    QVERIFY(QMetaObject::invokeMethod(screen, "viewOrder"));
    QObject* view = h.find(QStringLiteral("orderWebView"));
    QVERIFY(view);
    // Both conditions are needed, since loading is also false before a load has begun; progress of
    // 100 shows that one has finished. The limit is 30 seconds because starting a web view and
    // loading a page can outlast the default wait of 5 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!view->property("loading").toBool()
                                 && view->property("loadProgress").toInt() == 100,
                             30000);
    QVERIFY(!view->property("title").toString().isEmpty());
    // The form's panel has to be hidden while the document is shown, or the picture would mix the
    // two.
    QVERIFY(!h.read("choicesPanel", "visible").toBool());
    savePicture(h.window(), QStringLiteral("complete-viewer.png"));
    QVERIFY(h.warnings().isEmpty());
}

int main(int argc, char* argv[])
{
    // Runs ahead of QGuiApplication, so that what it prepares is in place when Qt starts up.
    prepareProcess();
    QGuiApplication app(argc, argv);
    TestReviewCompleteScreenshots test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_review_complete_screenshots.moc"
