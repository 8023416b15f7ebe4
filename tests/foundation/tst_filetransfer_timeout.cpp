#include "foundation/filetransfer.h"
#include "tests/foundation/peerhelpers.h"
#include "tests/support/testsupport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>

// The 15 s inactivity rule: a silent peer is aborted, a slow but steady one is not.
class TestFileTransferTimeout : public QObject
{
    Q_OBJECT
private slots:
    void abortsSilentPeerOnly();
};

void TestFileTransferTimeout::abortsSilentPeerOnly()
{
    TestSupport::MessageCapture messages;
    // Both run at once, so the test lasts as long as the slow download alone.
    FileTransfer silent;
    FileTransfer slow;
    QSignalSpy silentFinished(&silent, &FileTransfer::finished);
    QSignalSpy slowFinished(&slow, &FileTransfer::finished);
    qint64 silentAt = -1;
    qint64 slowAt = -1;
    QString silentErrorAtFinish;
    QByteArray slowData;
    QElapsedTimer clock;
    QEventLoop loop;
    connect(&silent, &FileTransfer::finished, &loop, [&] {
        silentAt = clock.elapsed();
        silentErrorAtFinish = silent.error();
        if (slowAt >= 0)
            loop.quit();
    });
    connect(&slow, &FileTransfer::finished, &loop, [&] {
        slowAt = clock.elapsed();
        if (slow.reply())
            slowData = slow.reply()->readAll();
        if (silentAt >= 0)
            loop.quit();
    });
    clock.start();
    silent.appendTransfer(Peers::ftpUrl(QStringLiteral("stall"), QStringLiteral("/C1.txt")),
                          xferGet, QString());
    slow.appendTransfer(Peers::ftpUrl(QStringLiteral("ftp_slow"), QStringLiteral("/big.bin")),
                        xferGet, QString());
    QTimer::singleShot(90000, &loop, &QEventLoop::quit);
    loop.exec();
    QTest::qWait(500); // a second finished() would show here

    QCOMPARE(silentFinished.count(), 1);
    QCOMPARE(silent.error(), QStringLiteral("Transfer Timed Out"));
    QVERIFY2(silentAt >= FileTransfer::inactivityTimeout, qPrintable(QString::number(silentAt)));
    QVERIFY2(silentAt < FileTransfer::inactivityTimeout + 5000,
             qPrintable(QString::number(silentAt)));
    QCOMPARE(silentErrorAtFinish, QStringLiteral("Transfer Timed Out"));
    QVERIFY(messages.contains(QStringLiteral("file timeout")));

    QCOMPARE(slowFinished.count(), 1);
    QCOMPARE(slow.error(), QString());
    QVERIFY2(slowAt > FileTransfer::inactivityTimeout, qPrintable(QString::number(slowAt)));
    const QString remote = Peers::dir(QStringLiteral("ftp_slow")) + QStringLiteral("/root/big.bin");
    QCOMPARE(slowData, TestSupport::readFile(remote));
    QCOMPARE(slowData.size(), 20 * 1024);
}

QTEST_GUILESS_MAIN(TestFileTransferTimeout)
#include "tst_filetransfer_timeout.moc"
