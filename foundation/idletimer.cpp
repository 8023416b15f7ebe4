#include "foundation/idletimer.h"

IdleTimer::IdleTimer(int interval, QObject* parent) : QObject(parent), m_interval(interval)
{
    m_timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the check below would only wait again, but a
    // precise one fires once per quiet spell.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &IdleTimer::_due);
}

void IdleTimer::start()
{
    m_since.start();
    m_timer.start(m_interval);
}

void IdleTimer::_due()
{
    const qint64 left = m_interval - m_since.elapsed();
    if (left > 0) {
        m_timer.start(int(left));
        return;
    }
    // Counted afresh, so a handler that leaves the timer running hears again an interval on.
    start();
    emit timeout();
}
