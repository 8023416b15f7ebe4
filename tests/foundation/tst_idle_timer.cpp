#include "foundation/idletimer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

// Quiet spells fire, activity holds the timer off, and it repeats until stopped.
class TestIdleTimer : public QObject
{
    Q_OBJECT
private slots:
    void activityHoldsOff();
    void firesAfterQuietSpellAndRepeats();
    void stopAndTouchWhenStopped();
};

namespace {
constexpr int interval = 200;

// A timer of `interval`, its timeouts and a clock from the start of the case.
struct Watched
{
    Watched() { clock.start(); }
    IdleTimer timer{interval};
    QSignalSpy fired{&timer, &IdleTimer::timeout};
    QElapsedTimer clock;
};
}

void TestIdleTimer::activityHoldsOff()
{
    Watched w;
    auto& [timer, fired, clock] = w;
    timer.start();
    // Activity every 50 ms for three intervals: never quiet for long enough.
    while (clock.elapsed() < 3 * interval) {
        QTest::qWait(50);
        QVERIFY2(fired.isEmpty(), qPrintable(QString::number(clock.elapsed())));
        timer.touch();
    }
    const qint64 lastTouch = clock.elapsed();
    QVERIFY(fired.wait(5 * interval));
    // Counted from the last activity, never early.
    QVERIFY2(clock.elapsed() - lastTouch >= interval,
             qPrintable(QString::number(clock.elapsed() - lastTouch)));
}

void TestIdleTimer::firesAfterQuietSpellAndRepeats()
{
    Watched w;
    auto& [timer, fired, clock] = w;
    timer.start();
    QVERIFY(fired.wait(5 * interval));
    const qint64 first = clock.elapsed();
    QVERIFY2(first >= interval, qPrintable(QString::number(first)));
    QVERIFY(timer.isActive());
    QVERIFY(fired.wait(5 * interval));
    QVERIFY2(clock.elapsed() - first >= interval,
             qPrintable(QString::number(clock.elapsed() - first)));
}

void TestIdleTimer::stopAndTouchWhenStopped()
{
    Watched w;
    IdleTimer& timer = w.timer;
    QSignalSpy& fired = w.fired;
    timer.start();
    timer.stop();
    QVERIFY(!timer.isActive());
    QTest::qWait(2 * interval);
    QCOMPARE(fired.count(), 0);
    // Activity on a stopped timer starts it, as a restart did.
    timer.touch();
    QVERIFY(timer.isActive());
    QVERIFY(fired.wait(5 * interval));
}

QTEST_GUILESS_MAIN(TestIdleTimer)
#include "tst_idle_timer.moc"
