// A supplier server that accepts and never answers: the upload gives up after its 15 s of
// silence, not before, and a wait ended from outside is no success either.
#include "output/uploadtovlo.h"
#include "tests/foundation/peerhelpers.h"
#include "tests/output/uploadtest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

using namespace UploadTest;

class TestUploadTimeout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void timesOut_data();
    void timesOut();
    // Last: once the application is told to exit, no later event loop runs.
    void stoppedWait();

private:
    QString send(const QString& scheme);
    const QString m_peer = QStringLiteral("upload_stall");
};

void TestUploadTimeout::initTestCase()
{
    TestSupport::initApplicationFolders();
    QVERIFY2(Peers::port(m_peer) > 0, "the silent peer is not running");
}

QString TestUploadTimeout::send(const QString& scheme)
{
    resetSettings();
    Utils::settings->setValue(QStringLiteral("ftpPort_i"), Peers::port(m_peer));
    Utils::settings->setValue(QStringLiteral("httpsPort_i"), Peers::port(m_peer));
    SupplierItem record;
    fill(record, scheme, QStringLiteral("127.0.0.1"), QStringLiteral("rw"), Peers::sharedPassword);
    const QString order = exportableOrder();
    UploadToVLO exporter;
    return exporter.send(order, &record, QStringLiteral("C111111"));
}

void TestUploadTimeout::timesOut_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::newRow("ftp") << "ftp";
    QTest::newRow("https") << "https";
}

void TestUploadTimeout::timesOut()
{
    QFETCH(QString, scheme);
    DiagLog log;
    QElapsedTimer clock;
    clock.start();
    const QString result = send(scheme);
    const qint64 elapsed = clock.elapsed();
    log.stop();
    QCOMPARE(result, QStringLiteral("Transfer Timed Out"));
    QVERIFY2(elapsed >= FileTransfer::inactivityTimeout, qPrintable(QString::number(elapsed)));
    QCOMPARE(vloUpload(), previousUpload);

    // Queued, timed out, then reported, in that order.
    QStringList steps;
    const QStringList lines = log.lines();
    for (const QString& line : lines) {
        for (const char* step :
             {"appendUpload", "file timeout", "uploadData error=Transfer Timed Out"}) {
            if (line.contains(QLatin1String(step)))
                steps << QLatin1String(step);
        }
    }
    QCOMPARE(steps,
             QStringList({"appendUpload", "file timeout", "uploadData error=Transfer Timed Out"}));
}

// The window closing quits every loop at once; the unfinished upload must not count as sent.
void TestUploadTimeout::stoppedWait()
{
    QTimer::singleShot(1000, [] { QCoreApplication::exit(0); });
    QElapsedTimer clock;
    clock.start();
    const QString result = send(QStringLiteral("ftp"));
    QVERIFY(clock.elapsed() < FileTransfer::inactivityTimeout);
    QCOMPARE(result, QStringLiteral("UploadTo3rdParty: The upload was stopped before it finished"));
    QCOMPARE(vloUpload(), previousUpload);
}

QTEST_GUILESS_MAIN(TestUploadTimeout)
#include "tst_upload_timeout.moc"
