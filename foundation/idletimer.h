#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Fires timeout() once `interval` ms pass without activity, and again every interval after
// that until stopped. Activity only notes the time: restarting a timer on every progress signal
// of a large transfer cost more than the transfer's own bookkeeping.
class IdleTimer : public QObject
{
    Q_OBJECT
public:
    explicit IdleTimer(int interval, QObject* parent = nullptr);

    // Counted against the last activity from the next time the timer is due.
    void setInterval(int interval) { m_interval = interval; }
    bool isActive() const { return m_timer.isActive(); }

    // Arms the timer; the wait counts from now.
    void start();
    // Activity: an armed timer counts from now, a stopped one starts.
    void touch()
    {
        if (m_timer.isActive())
            m_since.start();
        else
            start();
    }
    void stop() { m_timer.stop(); }

signals:
    void timeout();

private:
    void _due();

    QTimer m_timer;
    QElapsedTimer m_since;
    int m_interval;
};
