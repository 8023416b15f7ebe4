// Messages from a second instance hand an order file to the import.
#include "order/veskorder.h"
#include "tests/support/testsupport.h"

#include <QSignalSpy>
#include <QTest>

class TestReceivedMessage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::initApplicationFolders(); }
    void messageNamesTheFile_data();
    void messageNamesTheFile();
};

// Each row runs messageNamesTheFile() once. With whole set, the message is the file's path
// followed by tail; otherwise it is the single byte "x".
void TestReceivedMessage::messageNamesTheFile_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("opened");
    QTest::newRow("path only") << QByteArray() << true << true;
    // The length of 5 is needed because the literal starts with a zero byte: without it QByteArray
    // would stop there and the tail would be empty.
    QTest::newRow("text after a zero byte") << QByteArray("\0junk", 5) << true << true;
    QTest::newRow("one byte") << QByteArray() << false << false;
}

void TestReceivedMessage::messageNamesTheFile()
{
    QFETCH(QByteArray, tail);
    QFETCH(bool, whole);
    QFETCH(bool, opened);
    const QString path = qEnvironmentVariable("VLO_TEST_ROOT") + QStringLiteral("/IM1.vlo");
    QVERIFY(TestSupport::writeFile(
        path,
        QByteArrayLiteral("{\"orderID\":\"IM1\",\"custAddr\":\"Ida Import\\n1 High Street\","
                          "\"orderNotes\":\"an order file passed on by another instance\"}")));
    VeskOrder order;
    QSignalSpy open(&order, &VeskOrder::openOrder);
    const QByteArray message = whole ? path.toUtf8() + tail : QByteArray("x");
    order.receivedMessage(2, message);
    // One openOrder signal is expected for a usable path, and none for the one-byte message.
    QCOMPARE(open.count(), opened ? 1 : 0);
    if (opened) {
        QCOMPARE(order.orderID(), QStringLiteral("IM1"));
        // Removes the imported order, so that the next row can import the same id IM1 into a clean
        // folder.
        QVERIFY(order.deleteOrder(QStringLiteral("IM1"), VeskOrder::InProgress));
    }
}

// Creates a QCoreApplication, which is enough because the test opens no window.
QTEST_GUILESS_MAIN(TestReceivedMessage)
#include "tst_received_message.moc"
