// A picture of the capture screen in a real window, left in the build tree for a reviewer.
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "tests/app/mainwindowharness.h"
#include "tests/qml/capturefixtures.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

// Each test builds its own MainWindowHarness, then writes the settings and fixture files, and only
// then calls load(), so the main window comes up with its data already in place. The pictures go
// to different file names, so neither test overwrites the other's.
class TestCaptureScreenshot : public QObject
{
    Q_OBJECT
private slots:
    void picture();
    void textsStayInside();
};

namespace {

// The part of an item's text that is painted, in window coordinates, cut by the clipping
// items above it; empty when none of it shows.
QRectF paintedRect(QQuickItem* item)
{
    // The text type is private to Qt Quick, so its values are read by property name. The content
    // size is that of the laid-out text and can be smaller or larger than the item.
    const qreal w = item->property("contentWidth").toReal();
    const qreal h = item->property("contentHeight").toReal();
    qreal x = 0;
    // For a text 120 wide in an item 200 wide, x is 40 when centred and 80 when right-aligned;
    // other alignments keep 0. A centred text 240 wide gives -20, so an overflow to the left is
    // kept for the caller to see.
    const int align = item->property("horizontalAlignment").toInt();
    if (align & Qt::AlignHCenter)
        x = (item->width() - w) / 2;
    else if (align & Qt::AlignRight)
        x = item->width() - w;
    QRectF rect = item->mapRectToScene(QRectF(x, 0, w, h));
    // Each clipping ancestor can only shrink the rectangle. Once one of them does not overlap it
    // at all, the result is empty and stays empty.
    for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
        if (p->clip())
            rect &= p->mapRectToScene(p->boundingRect());
    }
    return rect;
}

// Opacity is not inherited as a value: a child of a fully transparent item still reports its own
// 1. That is why every ancestor is asked.
bool shown(QQuickItem* item)
{
    for (QQuickItem* p = item; p; p = p->parentItem()) {
        if (!p->isVisible() || p->opacity() == 0)
            return false;
    }
    return true;
}

// Walks depth first and drops a whole subtree at its first invisible item. Transparent items still
// get in, which is why the caller also asks shown().
void collectTexts(QQuickItem* item, QList<QQuickItem*>& out)
{
    if (!item->isVisible())
        return;
    // Matching by class name needs no private header and also accepts types derived from Text,
    // such as Label.
    if (item->inherits("QQuickText") && !item->property("text").toString().isEmpty())
        out.append(item);
    const auto kids = item->childItems();
    for (QQuickItem* kid : kids)
        collectTexts(kid, out);
}

}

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
    // The resize is handled by the event loop, so the layout needs this time before the picture is
    // taken.
    QTest::qWait(300);

    const QImage picture = h.window()->grabWindow();
    QVERIFY(!picture.isNull());
    // The picture is measured in device pixels: at a ratio of 2, a window of 1024x700 must give
    // 2048x1400.
    const qreal ratio = h.window()->effectiveDevicePixelRatio();
    QCOMPARE(picture.size(), h.window()->size() * ratio);
    // A frame in which nothing was drawn has a single colour. Sampling every seventh pixel both
    // ways costs at most 147 x 100 reads at ratio 1, and the loops stop at the first difference.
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

// At the window's first size, a long room name, a long warning and a long help text: no text
// runs off the window, none overflows its own box, and a word is never broken inside.
void TestCaptureScreenshot::textsStayInside()
{
    MainWindowHarness h;
    Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("a@b.example"));
    Utils::iniSettings->setValue(QStringLiteral("rms_sl"), QStringLiteral("Hall,Lounge,Kitchen"));
    CaptureFixtures::copyCatalogue(Utils::appDataFolder);
    const QString id = QString::fromLatin1(CaptureFixtures::orderID);
    QVERIFY(CaptureFixtures::copyOrder(id));
    QVERIFY(h.load());
    h.window()->resize(1024, 600);
    QVERIFY(QTest::qWaitForWindowExposed(h.window()));
    QVERIFY(h.order()->loadOrder(id, VeskOrder::InProgress, false));
    const QString room = QStringLiteral("Master Bedroom Ensuite Left Hand Bay Window Over Stairs");
    // The rename comes before the switch to the capture screen, so the screen is entered with the
    // long name; the title check below proves that it arrived.
    h.order()->changeRoomName(QStringLiteral("Lounge"), room);
    h.setState(QStringLiteral("Capture"));
    QObject* screen = h.find(QStringLiteral("captureScreen"));
    QVERIFY(screen);
    QCOMPARE(screen->property("title").toString(), room + QStringLiteral(" #1"));
    const QString warning = QStringLiteral(
        "Width is greater than maximum in price band (2400mm). The shutter will need a second "
        "panel or a T-post, and the frame style chosen cannot be made at this width in one piece.");
    screen->setProperty("warningText", warning + QLatin1Char('\n') + warning);
    screen->setProperty("warningCount", 2);
    QTest::qWait(100);
    // The tips are opened through their property, not by hovering, so that their texts are part of
    // both the picture and the measurements below.
    h.find(QStringLiteral("warningsTip"))->setProperty("visible", true);
    // The panel configuration's help: many lines, some wider than the box.
    QObject* help = h.find(QStringLiteral("panelConfigHelp"));
    QVERIFY(help);
    help->findChild<QObject*>(QStringLiteral("helpTip"))->setProperty("visible", true);
    QTest::qWait(400);
    const QImage picture = h.window()->grabWindow();
    QVERIFY(
        picture.save(QStringLiteral(VLO_PICTURE_DIR) + QStringLiteral("/capture-1024x600.png")));

    QList<QQuickItem*> texts;
    collectTexts(h.window()->contentItem(), texts);
    const QRectF window(QPointF(0, 0), QSizeF(h.window()->size()));
    bool sawRoom = false;
    bool sawWarning = false;
    for (QQuickItem* t : qAsConst(texts)) {
        if (!shown(t))
            continue;
        const QString text = t->property("text").toString();
        const QRectF painted = paintedRect(t);
        if (painted.isEmpty())
            continue;
        // These flags keep the loop from passing without having met the long texts. Only the first
        // 20 characters are compared, because the title adds " #1" to the room and the warning
        // appears twice in one text. They are set after the empty check, so a text that is clipped
        // away does not count.
        sawRoom = sawRoom || text.startsWith(room.left(20));
        sawWarning = sawWarning || text.startsWith(warning.left(20));
        // Allows half a pixel of rounding on each side: a text starting at x = -0.4 passes as 0.1,
        // one at -0.6 fails as -0.1.
        const QRectF inside = painted.adjusted(0.5, 0.5, -0.5, -0.5);
        QVERIFY2(window.contains(inside),
                 qPrintable(QStringLiteral("off the window: \"%1\" at %2,%3 %4x%5")
                                .arg(text.left(40))
                                .arg(painted.x())
                                .arg(painted.y())
                                .arg(painted.width())
                                .arg(painted.height())));
        if (t->property("wrapMode").toInt() == 0 && t->property("elide").toInt() == 0)
            continue;
        QVERIFY2(t->property("contentWidth").toReal() <= t->width() + 0.5,
                 qPrintable(QStringLiteral("wider than its box: \"%1\"").arg(text.left(40))));
        // A wrapping text must have room for each of its words.
        const QFontMetricsF metrics(t->property("font").value<QFont>());
        // Splits at white space and at markup tags, so that tags are not measured as words:
        // "<b>Wide</b> panel" gives "Wide" and "panel".
        const QStringList words =
            text.split(QRegularExpression(QStringLiteral("\\s+|<[^>]*>")), Qt::SkipEmptyParts);
        for (const QString& word : words) {
            // A single word wider than the item cannot be wrapped whole, so it would be split or
            // run over the edge.
            QVERIFY2(metrics.horizontalAdvance(word) <= t->width() + 0.5,
                     qPrintable(
                         QStringLiteral("word broken: \"%1\" in \"%2\"").arg(word, text.left(40))));
        }
    }
    QVERIFY(sawRoom);
    QVERIFY(sawWarning);
}

int main(int argc, char* argv[])
{
    prepareProcess();
    QGuiApplication app(argc, argv);
    TestCaptureScreenshot test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_capture_screenshot.moc"
