// The hostile order's document in the real web view: shown as text, no script run, and
// "Open for printing" hands over a file with the shown text.
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "tests/app/mainwindowharness.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QUrl>
#include <QtTest>

// Runs the document once from order file to printed file, in a window of the harness.
class TestDocumentWebView : public QObject
{
    Q_OBJECT

private slots:
    void hostileDocument();
};

void TestDocumentWebView::hostileDocument()
{
    const QString id = QStringLiteral("240305-HOS-1");
    MainWindowHarness h;
    // Has to come before load(), which creates the views.
    h.stubWebViews(false);
    // An account name with markup and quotes, stored before documentHTML() builds the text.
    Utils::iniSettings->setValue(QStringLiteral("busNames/C333333"),
                                 QStringLiteral("<b>Evil</b> & \"Co\""));
    QVERIFY(TestSupport::copyFixture(QStringLiteral("orders/") + id, Utils::ordersFolder + id));
    QVERIFY(
        h.load(QUrl::fromLocalFile(qEnvironmentVariable("VLO_SOURCE_DIR")
                                   + QStringLiteral("/tests/output/qml/document_view_host.qml"))));
    QVERIFY(h.order()->loadOrder(id, VeskOrder::InProgress, false));
    const QString html = h.order()->documentHTML(2);
    // html is a string of its own, so the view can show it with no order loaded.
    h.order()->clear();

    QObject* host = h.find(QStringLiteral("documentHost"));
    QObject* view = h.find(QStringLiteral("documentView"));
    QVERIFY(host && view);
    // The ID comes back in the name of the print file checked at the end.
    view->setProperty("orderID", id);
    view->setProperty("orderOrWs", 0);
    view->setProperty("html", html);
    // A limit for a slow machine, not a timing check.
    QTRY_VERIFY_WITH_TIMEOUT(
        host->property("loadSucceeded").toBool() || host->property("loadFailed").toBool(), 30000);
    // The wait ends on either outcome, so a failed load is reported here without using up the 30
    // seconds.
    QVERIFY(host->property("loadSucceeded").toBool());

    QVERIFY(QMetaObject::invokeMethod(host, "readBody"));
    // The body text is delivered later, so the test waits until it is no longer empty.
    QTRY_VERIFY_WITH_TIMEOUT(!host->property("bodyText").toString().isEmpty(), 30000);
    const QString body = host->property("bodyText").toString();
    QVERIFY2(body.contains(QStringLiteral("Order ID: ") + id), qPrintable(body));
    // A tag that shows up in the visible text was escaped. Had it been parsed as an element, it
    // would be missing here.
    QVERIFY2(body.contains(QStringLiteral("<img src=x onerror=")), qPrintable(body));
    QVERIFY2(body.contains(QStringLiteral("<b>m</b> & \"q\"")), qPrintable(body));
    QObject* web = h.find(QStringLiteral("orderWebView"));
    QVERIFY(web);
    // This title would mean that a script had run.
    QVERIFY(web->property("title").toString() != QLatin1String("owned"));

    const QImage picture = h.window()->grabWindow();
    QVERIFY(!picture.isNull());
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    // Searches for a pixel unlike the top left one and stops at the first. A blank page would pass
    // the text checks but not this one.
    bool varied = false;
    for (int y = 0; y < rgb.height() && !varied; ++y) {
        for (int x = 0; x < rgb.width() && !varied; ++x)
            varied = rgb.pixel(x, y) != rgb.pixel(0, 0);
    }
    const QString file = QStringLiteral(VLO_PICTURE_DIR "/document-webview-hostile.png");
    QVERIFY(picture.save(file));
    qInfo() << "picture of the document:" << file;
    // Checked after saving, so the picture exists for a failed run too.
    QVERIFY2(varied, "the window shows one colour");

    QObject* button = h.find(QStringLiteral("openForPrinting"));
    QVERIFY(button && button->property("visible").toBool());
    // Called by name and not by a click, hence the check that the button is visible.
    QVERIFY(QMetaObject::invokeMethod(view, "openForPrinting"));
    const auto& calls = h.services().calls;
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().first, QStringLiteral("openUrl"));
    const QUrl url(calls.first().second);
    QVERIFY(url.isLocalFile());
    QCOMPARE(url.toLocalFile(),
             Utils::appDataFolder + QStringLiteral("/print/Order_") + id + QStringLiteral(".html"));
    // The file has to match the HTML given to the view byte for byte, in UTF-8.
    QCOMPARE(TestSupport::readFile(url.toLocalFile()), html.toUtf8());
}

int main(int argc, char* argv[])
{
    // Must run before the application object exists, which is why main() is written out here.
    prepareProcess();
    QGuiApplication app(argc, argv);
    TestDocumentWebView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_document_webview.moc"
