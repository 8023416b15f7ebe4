// A picture of the capture screen in a real window, left in the build tree for a reviewer.
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "tests/app/mainwindowharness.h"
#include "tests/qml/capturefixtures.h"

#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QTest>

class TestCaptureScreenshot : public QObject
{
    Q_OBJECT
private slots:
    void picture();
};

void TestCaptureScreenshot::picture()
{
    MainWindowHarness h;
    Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("a@b.example"));
    Utils::iniSettings->setValue(QStringLiteral("rms_sl"), QStringLiteral("Hall,Lounge,Kitchen"));
    CaptureFixtures::copyCatalogue(Utils::appDataFolder);
    const QString id = QString::fromLatin1(CaptureFixtures::orderID);
    QVERIFY(CaptureFixtures::copyOrder(id));
    QVERIFY(h.load());
    QVERIFY(QTest::qWaitForWindowExposed(h.window()));
    QVERIFY(h.order()->loadOrder(id, VeskOrder::InProgress, false));
    h.setState(QStringLiteral("Capture"));
    QVERIFY(h.find(QStringLiteral("captureScreen")));
    h.window()->resize(1024, 700);
    QTest::qWait(300);

    const QImage picture = h.window()->grabWindow();
    QVERIFY(!picture.isNull());
    const qreal ratio = h.window()->effectiveDevicePixelRatio();
    QCOMPARE(picture.size(), h.window()->size() * ratio);
    const QRgb first = picture.pixel(0, 0);
    bool varied = false;
    for (int y = 0; y < picture.height() && !varied; y += 7) {
        for (int x = 0; x < picture.width() && !varied; x += 7)
            varied = picture.pixel(x, y) != first;
    }
    QVERIFY(varied);
    QCOMPARE(h.read("titleLabel", "text").toString(), QStringLiteral("Lounge #1"));

    const QString file = QStringLiteral(VLO_PICTURE_DIR) + QStringLiteral("/capture-screen.png");
    QVERIFY(picture.save(file));
    qInfo() << "picture of the capture screen:" << file;
}

int main(int argc, char* argv[])
{
    prepareProcess();
    QGuiApplication app(argc, argv);
    TestCaptureScreenshot test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_capture_screenshot.moc"
