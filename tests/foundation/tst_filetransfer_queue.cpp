#include "foundation/filetransfer.h"
#include "foundation/utils.h"
#include "tests/foundation/peerhelpers.h"
#include "tests/support/testsupport.h"

#include <QSignalSpy>
#include <QTest>

// Queue handling: order, a single finished(), appends during a transfer, failed uploads.
class TestFileTransferQueue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void missingUploadStopsWithoutConnecting();
    void runsQueuedTransfersInOrder_data();
    void runsQueuedTransfersInOrder();

private:
    int connections() const;
    QStringList startLines(const TestSupport::MessageCapture& messages) const;
    QUrl url(const QString& path) const { return Peers::ftpUrl(m_peer, path); }
    QByteArray remote(const QString& path) const
    {
        return TestSupport::readFile(Peers::dir(m_peer) + QStringLiteral("/root") + path);
    }
    const QString m_peer = QStringLiteral("ftp_queue");
};

void TestFileTransferQueue::initTestCase()
{
    TestSupport::initApplicationFolders();
    QVERIFY2(Peers::port(m_peer) > 0, "the FTP peer is not running");
}

int TestFileTransferQueue::connections() const
{
    const QString log = Peers::dir(m_peer) + QStringLiteral("/connections.log");
    return TestSupport::readFile(log).count('\n');
}

QStringList TestFileTransferQueue::startLines(const TestSupport::MessageCapture& messages) const
{
    QStringList lines;
    for (const QString& m : messages.messages()) {
        if (m.startsWith(QLatin1String("Start transfer"))
            || m == QLatin1String("file transfer complete"))
            lines.append(m);
    }
    return lines;
}

void TestFileTransferQueue::missingUploadStopsWithoutConnecting()
{
    TestSupport::MessageCapture messages;
    const int before = connections();
    FileTransfer transfer;
    QSignalSpy finished(&transfer, &FileTransfer::finished);
    transfer.appendTransfer(url(QStringLiteral("/Orders/none.xml")), xferPut,
                            Utils::appDataFolder + QStringLiteral("/tmp/none.xml"));
    transfer.appendTransfer(url(QStringLiteral("/big.bin")), xferGet, QString());
    QVERIFY(Peers::waitFinished(transfer, 10000));
    QTest::qWait(300);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(transfer.error(), QStringLiteral("No such file or directory"));
    QVERIFY(messages.contains(QStringLiteral("No such file or directory")));
    QVERIFY(!messages.contains(QStringLiteral("transferring")));
    QCOMPARE(transfer.reply(), nullptr);
    QCOMPARE(connections(), before);
}

void TestFileTransferQueue::runsQueuedTransfersInOrder_data()
{
    QTest::addColumn<bool>("appendWhileRunning");
    QTest::newRow("queued together") << false;
    QTest::newRow("second appended during the first") << true;
}

void TestFileTransferQueue::runsQueuedTransfersInOrder()
{
    QFETCH(bool, appendWhileRunning);
    TestSupport::MessageCapture messages;
    FileTransfer transfer;
    QSignalSpy finished(&transfer, &FileTransfer::finished);
    transfer.appendTransfer(url(QStringLiteral("/big.bin")), xferGet, QString());
    if (appendWhileRunning) {
        QTRY_VERIFY_WITH_TIMEOUT(transfer.reply() != nullptr, 5000);
        QVERIFY(transfer.reply()->isRunning());
    }
    transfer.appendTransfer(url(QStringLiteral("/Addresses/C123456.txt")), xferGet, QString());
    QVERIFY(finished.isEmpty());

    QVERIFY(Peers::waitFinished(transfer));
    // Read at once, as callers do before they return to the event loop.
    QCOMPARE(transfer.reply()->readAll(), remote(QStringLiteral("/Addresses/C123456.txt")));
    QTest::qWait(300);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(transfer.error(), QString());
    const QStringList expected{QStringLiteral("Start transfer 2 \"big.bin\""),
                               QStringLiteral("file transfer complete"),
                               QStringLiteral("Start transfer 2 \"C123456.txt\""),
                               QStringLiteral("file transfer complete")};
    QCOMPARE(startLines(messages), expected);
}

QTEST_GUILESS_MAIN(TestFileTransferQueue)
#include "tst_filetransfer_queue.moc"
