// The order writer sizes a text's room in 64 bits: in int, a long text wrapped around to a small
// buffer and the write ran past it.
#include "order/orderjsonwriter.h"

#include <QTest>
#include <limits>

class tst_OrderWriterSizes : public QObject
{
    Q_OBJECT

private slots:
    void stringBytes_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("units");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("fits");
        QTest::newRow("empty") << qint64(0) << qint64(0) << qint64(2) << true;
        QTest::newRow("short") << qint64(100) << qint64(10) << qint64(162) << true;
        QTest::newRow("largest that fits")
            << qint64(0) << qint64(357913930) << qint64(2147483582) << true;
        // 6 * 357913942 + 2 is 2^31 + 6: negative in int.
        QTest::newRow("one text past INT_MAX")
            << qint64(0) << qint64(357913942) << qint64(2147483654) << false;
        QTest::newRow("running total past INT_MAX")
            << qint64(2000000000) << qint64(30000000) << qint64(2180000002) << false;
        QTest::newRow("longest QString")
            << qint64(0) << qint64(std::numeric_limits<int>::max()) << qint64(12884901884) << false;
    }

    void stringBytes()
    {
        QFETCH(qint64, start);
        QFETCH(qint64, units);
        QFETCH(qint64, bytes);
        QFETCH(bool, fits);
        QCOMPARE(OrderJsonWriter::stringBytes(start, units), bytes);
        QCOMPARE(OrderJsonWriter::stringBytes(start, units) <= OrderJsonWriter::maxBytes, fits);
    }
};

QTEST_GUILESS_MAIN(tst_OrderWriterSizes)
#include "tst_order_writer_sizes.moc"
